// The body of POST /api/v1/sync/calculate-payment as the cloud service reads it.
#include "fuzz_cloud.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::CloudShop shop;
    fuzz::serve(shop, fuzz::jsonRequest(tarvo::cloud::HttpRequest::Method::Post,
                                        "/api/v1/sync/calculate-payment", fuzz::bytes(data, size)));
    return 0;
}
