#pragma once

#include <QDate>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// The sync window: from the first day of the month two months back to today, as "yyyy-MM-dd".
struct SyncWindow {
    QString dari;
    QString sampai;

    static SyncWindow of(const QDate& today);
};

// What a window replacement wrote and left out.
struct PullSummary {
    int penjualan = 0;
    int pembelian = 0;
    int pengeluaran = 0;
    int penjualanReturn = 0;
    // Rows left out because this till still has an unsynced row under that id, or removed the
    // sale itself.
    int keptLocal = 0;
    int removedHere = 0;
    // Rows skipped for bad data, with the first few reasons.
    int failed = 0;
    QStringList errors;
};

class ReplyRows;

namespace pull_window {

// The server's rows of each kind (a member of the reply's "data": "penjualan", ...), as a pull
// reads them.
struct PulledRows {
    // Whether the reply has the kind at all.
    std::function<bool(const QString& kind)> has;
    // Hands each row of the kind to `row`, in order.
    std::function<void(const QString& kind, const std::function<void(const QJsonValue&)>& row)>
        forEach;
};
// The rows of a decoded "data" object, or of a reply read row by row (which must outlive them).
PulledRows rowsOf(const QJsonObject& data);
PulledRows rowsOf(const ReplyRows& reply);

// Replaces the transactions of the window [dari, sampai] by the server's copy `data` ("penjualan",
// "pembelian", "pengeluaran" and, when given, "penjualan_return"), in one transaction on `db`. Rows
// this till has not pushed yet stay, with their lines, and a server row under one of their ids
// waits for a later pull; sales removed here stay removed; purchases keep their local payment
// status. A bad server row is skipped. Throws when the replacement as a whole fails, which leaves
// the window as it was.
PullSummary replace(const QSqlDatabase& db, const QJsonObject& data, const QString& dari,
                    const QString& sampai);
PullSummary replace(const QSqlDatabase& db, const PulledRows& rows, const QString& dari,
                    const QString& sampai);

// The server's sale money repaired as a sale is written: "bayar" and "diterima" exchanged when
// the server sent them the wrong way round, "bayar" filled from "diterima" when it is 0, and
// "kembalian" worked out unless the server gave one. Throws AppError for a negative "bayar" and
// for amounts whose differences are beyond a 64-bit amount.
void repairMoney(QJsonObject& sale);

} // namespace pull_window
