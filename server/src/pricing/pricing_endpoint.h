#pragma once

#include "http/http_request.h"
#include "http/http_response.h"

namespace tarvo::cloud {

class Clock;
class CloudServer;
class StoreCatalog;

// POST /api/v1/sync/calculate-payment: prices a cart by the caller's store settings and
// catalogue. Behind the bearer-token check; refusals are 400 (not a JSON object) or 422 (a
// cart that cannot be priced), each with "status": "error" and a message for the cashier.
class PricingEndpoint final {
public:
    static void install(CloudServer& server, StoreCatalog& catalog, const Clock& clock);
    static HttpResponse handle(CloudServer& server, StoreCatalog& catalog, const Clock& clock,
                               const HttpRequest& request);
};

} // namespace tarvo::cloud
