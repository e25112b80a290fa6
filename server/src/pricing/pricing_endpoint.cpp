/*
 * Serves cart pricing for the caller's own store. The route handler checks the bearer token, reads
 * the body as a JSON object and parses it into a cart, then loads that store's settings and the
 * cart's products from the catalogue. It hands these, with the current time in the store's zone,
 * to PaymentCalculator. Any ApiError from parsing or pricing becomes the error response; otherwise
 * the result goes under "data".
 */
#include "pricing/pricing_endpoint.h"

#include "catalog/store_catalog.h"
#include "common/clock.h"
#include "http/cloud_server.h"
#include "http/json_http.h"
#include "pricing/payment_calculator.h"

#include <QTimeZone>

namespace tarvo::cloud {

namespace {

// Promotion dates and hours count in the store's own time zone; WIB when it names none known.
QDateTime storeTime(const QDateTime& utc, const QString& zone) {
    // The zone name is read as an IANA id. An unrecognised name yields an invalid zone, and the
    // fixed offset 7 * 3600 = 25200 seconds (UTC+07:00) is used instead.
    const QTimeZone timeZone(zone.toUtf8());
    return utc.toTimeZone(timeZone.isValid() ? timeZone : QTimeZone(7 * 3600));
}

} // namespace

void PricingEndpoint::install(CloudServer& server, StoreCatalog& catalog, const Clock& clock) {
    server.addRoute(QStringLiteral("/api/v1/sync/calculate-payment"), HttpRequest::Method::Post,
                    [&server, &catalog, &clock](const HttpRequest& request) {
                        return handle(server, catalog, clock, request);
                    });
}

HttpResponse PricingEndpoint::handle(CloudServer& server, StoreCatalog& catalog, const Clock& clock,
                                     const HttpRequest& request) {
    const Authentication auth = server.authenticate(request);
    if (!auth.account)
        return errorResponse(auth.error);

    const std::optional<QJsonObject> body = readJsonObject(request);
    if (!body)
        return errorResponse(ApiError::invalidJson());
    const auto parsed = PricingRequest::fromJson(*body);
    if (const auto* refusal = std::get_if<ApiError>(&parsed))
        return errorResponse(*refusal);
    const PricingRequest& cart = std::get<PricingRequest>(parsed);

    // The store comes from the authenticated account, never from the body, so a cart is only
    // priced against the caller's own catalogue.
    const qint64 storeId = auth.account->store.id;
    QList<qint64> ids;
    for (const PricingItem& item : cart.items)
        ids.append(item.idProduk);
    const StoreSettings settings = catalog.settings(storeId);
    const auto priced =
        PaymentCalculator::calculate(cart, settings, catalog.findProducts(storeId, ids),
                                     storeTime(clock.now(), settings.zonaWaktu));
    if (const auto* refusal = std::get_if<ApiError>(&priced))
        return errorResponse(*refusal);
    return jsonResponse(QJsonObject{
        {QStringLiteral("status"), QStringLiteral("success")},
        {QStringLiteral("data"), std::get<PricingResult>(priced).toJson()},
    });
}

} // namespace tarvo::cloud
