// Bytes as a client sends them to the cloud service, for any endpoint: the request reader takes
// them in pieces (the first byte picks the piece size), and every whole request it hands on goes
// to the endpoint's own checks. The reader never takes more than it was given, and a request it
// completes has a valid address.
#include "fuzz_cloud.h"
#include "fuzz_support.h"
#include "http/request_reader.h"

using namespace tarvo::cloud;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::CloudShop shop;
    if (size == 0)
        return 0;
    const qsizetype piece = data[0] % 64 + 1;
    const QByteArray bytes = fuzz::bytes(data + 1, size - 1);
    HttpLimits limits;
    limits.maxHeadBytes = 2048;
    limits.maxHeaderLines = 20;
    limits.maxBodyBytes = 4096;
    RequestReader reader(limits);
    qsizetype at = 0;
    int stalls = 0;
    while (at < bytes.size() && reader.state() != RequestReader::State::Failed) {
        const QByteArrayView offered =
            QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at));
        const qsizetype taken = reader.consume(offered);
        fuzz::expect(taken >= 0 && taken <= offered.size(), "reader took more than offered");
        at += taken;
        if (reader.state() == RequestReader::State::Complete) {
            const HttpRequest request = reader.takeRequest();
            fuzz::expect(request.url.isValid(), "complete request with an invalid address");
            fuzz::serve(shop, request);
            stalls = 0;
        } else if (taken == 0 && ++stalls > 2) {
            fuzz::fail("reader stopped taking bytes without finishing or failing");
        }
    }
    return 0;
}
