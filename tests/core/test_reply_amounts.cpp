// Amounts in the cloud service's replies at the edges of 64 bits: a reply whose figures cannot be
// worked with is refused (or its row skipped) instead of overflowing.

#include "core/exceptions/app_exceptions.h"
#include "core/kasir/payment_figures.h"
#include "core/sync/pull_window.h"
#include "core/sync/setting_row.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// An empty object results when the bytes do not hold a JSON object.
QJsonObject object(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

// The AppError text `work` throws, or "<none>".
template <class Work> QString thrown(Work work) {
    // Only AppError is caught; any other exception leaves the test slot.
    try {
        work();
    } catch (const AppError& error) {
        return error.message();
    }
    return QStringLiteral("<none>");
}

} // namespace

class TestReplyAmounts final : public QObject {
    Q_OBJECT
private slots:
    void pricingChange_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qint64>("uangBayar");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("kembalian");
        const QString badTotal = "Nilai \"total_bayar\" pada balasan server tidak valid";
        QTest::newRow("change worked out") << QByteArray(R"({"total_bayar":85000})")
                                           << qint64(100000) << "<none>" << qint64(15000);
        // 50000 − (−9223372036854775807) passes the largest qint64, so the reply is refused rather
        // than wrapping.
        QTest::newRow("total far below the money: refused")
            << QByteArray(R"({"total_bayar":-9223372036854775807})") << qint64(50000) << badTotal
            << qint64(0);
        // −9223372036854775807 − 9223372036854775807 passes the smallest qint64.
        QTest::newRow("total far above the money: refused")
            << QByteArray(R"({"total_bayar":9223372036854775807})")
            << qint64(-9223372036854775807LL) << badTotal << qint64(0);
        // A kembalian from the server is used as given, so the absurd total is never subtracted
        // and nothing is refused.
        QTest::newRow("the server's own change is taken as it is")
            << QByteArray(R"({"total_bayar":-9223372036854775807,"kembalian":7})") << qint64(50000)
            << "<none>" << qint64(7);
        // 0 − (−9223372036854775807) is exactly the largest qint64, which still fits.
        QTest::newRow("largest change that fits")
            << QByteArray(R"({"total_bayar":-9223372036854775807})") << qint64(0) << "<none>"
            << qint64(9223372036854775807LL);
    }
    void pricingChange() {
        QFETCH(QByteArray, data);
        QFETCH(qint64, uangBayar);
        QFETCH(QString, error);
        QFETCH(qint64, kembalian);
        PaymentFigures figures;
        QCOMPARE(
            thrown([&] { figures = PaymentFigures::fromReply(object(data), 0, 0, uangBayar); }),
            error);
        if (error == "<none>")
            QCOMPARE(figures.serverKembalian, kembalian);
    }

    void settingWholeNumbers_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QVariant>("kuota");
        // 7.9 is cut toward zero to 7.
        QTest::newRow("fraction dropped")
            << QByteArray(R"({"promo_kuota":7.9})") << true << QVariant(qint64(7));
        // 2^63 − 1024 is the largest double below 2^63, so its negative converts exactly.
        QTest::newRow("largest real below 2^63")
            << QByteArray(R"({"promo_kuota":-9223372036854774784.0})") << true
            << QVariant(qint64(-9223372036854774784LL));
        // A value beyond 64 bits drops the whole row, giving no map at all, rather than dropping
        // just the field.
        QTest::newRow("1e300 leaves the settings")
            << QByteArray(R"({"promo_kuota":1e300})") << false << QVariant();
        // The same refusal holds for another field, promo_min_belanja.
        QTest::newRow("-1e19 leaves the settings")
            << QByteArray(R"({"promo_min_belanja":-1e19})") << false << QVariant();
    }
    void settingWholeNumbers() {
        QFETCH(QByteArray, data);
        QFETCH(bool, taken);
        QFETCH(QVariant, kuota);
        const std::optional<QVariantMap> row = setting_row::fromServer(object(data));
        QCOMPARE(row.has_value(), taken);
        if (taken)
            QCOMPARE(row->value("promo_kuota").toLongLong(), kuota.toLongLong());
    }

    void pulledSaleMoney_data() {
        QTest::addColumn<QByteArray>("sale");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("kembalian");
        const QString outOfRange = "Nilai uang di luar batas";
        // Change is bayar minus diterima: 10000 − 8000 = 2000.
        QTest::newRow("ordinary sale")
            << QByteArray(R"({"total_harga":9000,"diskon":1000,"bayar":10000,"diterima":8000})")
            << "<none>" << qint64(2000);
        // The amount due, total_harga − diskon, is −9223372036854775807 − 9223372036854775807,
        // which overflows.
        QTest::newRow("amount due overflows")
            << QByteArray(R"({"total_harga":-9223372036854775807,"diskon":9223372036854775807,)"
                          R"("bayar":0,"diterima":5})")
            << outOfRange << qint64(0);
        // 9223372036854775807 − (−9223372036854775807) overflows the change.
        QTest::newRow("change overflows")
            << QByteArray(R"({"total_harga":1,"bayar":9223372036854775807,)"
                          R"("diterima":-9223372036854775807})")
            << outOfRange << qint64(0);
        // 9223372036854775807 − 0 fits exactly. Subtracting total_harga as well would have given
        // one less.
        QTest::newRow("largest bayar with nothing received")
            << QByteArray(R"({"total_harga":1,"bayar":9223372036854775807,"diterima":0})")
            << "<none>" << qint64(9223372036854775807LL);
    }
    void pulledSaleMoney() {
        QFETCH(QByteArray, sale);
        QFETCH(QString, error);
        QFETCH(qint64, kembalian);
        QJsonObject repaired = object(sale);
        // repairMoney edits the object in place and writes kembalian into it.
        QCOMPARE(thrown([&] { pull_window::repairMoney(repaired); }), error);
        if (error == "<none>")
            QCOMPARE(repaired.value("kembalian").toInteger(), kembalian);
    }
};

QTEST_GUILESS_MAIN(TestReplyAmounts)
#include "test_reply_amounts.moc"
