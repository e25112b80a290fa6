#pragma once

#include "shop_plan.h"

#include <QDateTime>
#include <QString>

// tarvo-cloud's database for a full-size generated shop: one store whose owner can log in, and
// every category, supplier, sale, purchase, expense and product of the shop, stored through the
// service's own sync reading and storage as "/sync/push-all" stores a till's batches. Made on
// first use (about a minute and a half) and kept in the benchmark data folder.
namespace cloud_shop {

inline const QString storeName = QStringLiteral("Toko Tahunan");
inline const QString ownerEmail = QStringLiteral("pemilik@toko.test");
inline const QString ownerPassword = QStringLiteral("rahasia-pemilik");
// The till that pushed the shop's rows: a till with this installation id is the shop's own.
inline const QString installation = QStringLiteral("6f1c2b3a-0d4e-4f5a-9b8c-7d6e5f4a3b2c");

// Noon of the shop's last day in Jakarta, the service's "now" while the file is made.
QDateTime lastDayNoon();

// The file for the full-size shop of `style`; throws std::runtime_error when it cannot be made.
QString databaseFile(ShopStyle style = ShopStyle::Kelontong);

} // namespace cloud_shop
