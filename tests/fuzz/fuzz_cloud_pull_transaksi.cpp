// The query of GET /api/v1/sync/pull-transaksi as the cloud service reads it: the input is
// everything after the "?".
#include "fuzz_cloud.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::CloudShop shop;
    const QByteArray target = "/api/v1/sync/pull-transaksi?" + fuzz::bytes(data, size);
    fuzz::serve(shop, fuzz::jsonRequest(tarvo::cloud::HttpRequest::Method::Get, target, {}));
    return 0;
}
