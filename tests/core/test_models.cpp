/*
 * Checks how the model records convert between row maps and values. One table-driven test feeds a
 * map to a record's fromMap and expects it either to succeed or to throw RecordError. A Builder
 * wraps each record type so that all types share one data column. The rows show the type rules:
 * integer fields accept only qint64 and refuse reals, digit strings and bools, text fields refuse
 * numbers, and some fields read NULL as a default while required ones refuse NULL or a missing
 * key. The focused tests that follow check the values produced from NULL, the exact refusal text,
 * the keys toMap writes, and Setting's defaults.
 */
#include "core/exceptions/app_exceptions.h"
#include "core/models/kategori.h"
#include "core/models/member.h"
#include "core/models/pembelian.h"
#include "core/models/pembelian_detail.h"
#include "core/models/pengeluaran.h"
#include "core/models/produk.h"
#include "core/models/setting.h"
#include "core/models/supplier.h"

#include <QTest>

#include <functional>

// Without this declaration a std::function could not be stored as a QTest data column.
Q_DECLARE_METATYPE(std::function<void(const QVariantMap&)>)

namespace {

using Builder = std::function<void(const QVariantMap&)>;

// A default-constructed QVariant, for which isNull() is true. Optional fields accept it, and
// required fields refuse it.
const QVariant kNull; // SQL NULL as a row map carries it

// A complete, valid Produk row with twelve keys, including created_at and a NULL barcode. Every
// integer is written as a qint64 literal because fromMap refuses other numeric types.
QVariantMap produkRow() {
    return {{"id_produk", 7LL},           {"id_kategori", 2LL},
            {"kode_produk", "P000007"},   {"barcode", kNull},
            {"nama_produk", "Teh Botol"}, {"merk", "Sosro"},
            {"harga_beli", 3000LL},       {"diskon", 0LL},
            {"harga_jual", 5000LL},       {"stok", 12LL},
            {"is_synced", 1LL},           {"created_at", "2024-03-05T10:00:00.000000"}};
}

// Takes the map by value, so the shared base row is copied and stays unchanged for the other data
// rows.
QVariantMap with(QVariantMap map, const QString& key, const QVariant& value) {
    map.insert(key, value);
    return map;
}

// Also works on a copy. Removing a key, unlike setting it to kNull, tests the case where the key
// is absent.
QVariantMap without(QVariantMap map, const QString& key) {
    map.remove(key);
    return map;
}

// The record built by fromMap is discarded, because the table test only checks whether fromMap
// throws.
template <class Record> Builder builder() {
    return [](const QVariantMap& map) { (void)Record::fromMap(map); };
}

} // namespace

class TestModels final : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a builder, an input map, and whether fromMap should accept it.
    void fromMapAcceptsOrRefuses_data() {
        QTest::addColumn<Builder>("build");
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<bool>("accepted");

        const QVariantMap produk = produkRow();
        QTest::newRow("produk complete") << builder<Produk>() << produk << true;
        QTest::newRow("produk diskon NULL")
            << builder<Produk>() << with(produk, "diskon", kNull) << true;
        QTest::newRow("produk harga_jual NULL")
            << builder<Produk>() << with(produk, "harga_jual", kNull) << false;
        QTest::newRow("produk harga_jual missing")
            << builder<Produk>() << without(produk, "harga_jual") << false;
        QTest::newRow("produk stok real")
            << builder<Produk>() << with(produk, "stok", 5.0) << false;
        // The text "5" is refused, so text is never converted to a number.
        QTest::newRow("produk stok digit text")
            << builder<Produk>() << with(produk, "stok", "5") << false;
        QTest::newRow("produk nama number")
            << builder<Produk>() << with(produk, "nama_produk", 5LL) << false;
        // A missing id is accepted while a missing harga_jual is not, so ids are optional and
        // prices are required.
        QTest::newRow("produk id missing")
            << builder<Produk>() << without(produk, "id_produk") << true;
        QTest::newRow("produk barcode number")
            << builder<Produk>() << with(produk, "barcode", 899LL) << false;
        // true is refused as is_synced even though QVariant could convert it to 1.
        QTest::newRow("produk is_synced bool")
            << builder<Produk>() << with(produk, "is_synced", true) << false;

        QTest::newRow("kategori ok")
            << builder<Kategori>()
            << QVariantMap{{"id_kategori", 1LL}, {"nama_kategori", "Minuman"}} << true;
        QTest::newRow("kategori no name")
            << builder<Kategori>() << QVariantMap{{"id_kategori", 1LL}} << false;
        QTest::newRow("kategori is_synced text")
            << builder<Kategori>() << QVariantMap{{"nama_kategori", "A"}, {"is_synced", "1"}}
            << false;

        QTest::newRow("member ok")
            << builder<Member>() << QVariantMap{{"nama", "Ani"}, {"telepon", kNull}} << true;
        QTest::newRow("member nama NULL")
            << builder<Member>() << QVariantMap{{"nama", kNull}} << false;
        QTest::newRow("member id real")
            << builder<Member>() << QVariantMap{{"id_member", 1.5}, {"nama", "Ani"}} << false;

        QTest::newRow("supplier ok")
            << builder<Supplier>() << QVariantMap{{"id_supplier", 3LL}, {"nama", "PT Maju"}}
            << true;
        QTest::newRow("supplier telepon number")
            << builder<Supplier>() << QVariantMap{{"nama", "PT Maju"}, {"telepon", 812LL}} << false;

        // The joined column nama_supplier is accepted alongside the table's own columns.
        // total_item and diskon may be NULL.
        const QVariantMap pembelian{{"id_pembelian", 1LL}, {"id_supplier", 2LL},
                                    {"total_item", kNull}, {"diskon", kNull},
                                    {"bayar", 5000LL},     {"nama_supplier", "PT Maju"}};
        QTest::newRow("pembelian ok") << builder<Pembelian>() << pembelian << true;
        QTest::newRow("pembelian no supplier")
            << builder<Pembelian>() << without(pembelian, "id_supplier") << false;
        QTest::newRow("pembelian bayar real")
            << builder<Pembelian>() << with(pembelian, "bayar", 1.5) << false;

        const QVariantMap detail{{"id_pembelian", 1LL},
                                 {"id_produk", 2LL},
                                 {"harga_beli", 3000LL},
                                 {"jumlah", 4LL},
                                 {"subtotal", 12000LL}};
        QTest::newRow("detail ok") << builder<PembelianDetail>() << detail << true;
        QTest::newRow("detail no id_pembelian")
            << builder<PembelianDetail>() << without(detail, "id_pembelian") << false;
        QTest::newRow("detail no id_produk")
            << builder<PembelianDetail>() << without(detail, "id_produk") << false;
        QTest::newRow("detail kode_produk number")
            << builder<PembelianDetail>() << with(detail, "kode_produk", 1LL) << false;

        QTest::newRow("pengeluaran ok")
            << builder<Pengeluaran>()
            << QVariantMap{{"deskripsi", "Listrik"}, {"nominal", 250000LL}} << true;
        QTest::newRow("pengeluaran nominal real")
            << builder<Pengeluaran>()
            << QVariantMap{{"deskripsi", "Listrik"}, {"nominal", 250000.0}} << false;

        // An empty map is accepted because every Setting field has a default.
        QTest::newRow("setting empty") << builder<Setting>() << QVariantMap{} << true;
        QTest::newRow("setting tipe_nota text")
            << builder<Setting>() << QVariantMap{{"tipe_nota", "1"}} << false;
    }

    // Only RecordError is caught. Any other exception escapes and fails the test row instead of
    // counting as a refusal.
    void fromMapAcceptsOrRefuses() {
        QFETCH(Builder, build);
        QFETCH(QVariantMap, map);
        QFETCH(bool, accepted);
        bool threw = false;
        try {
            build(map);
        } catch (const RecordError&) {
            threw = true;
        }
        QCOMPARE(!threw, accepted);
    }

    // A NULL diskon reads as 0, a NULL barcode reads as nullopt, and the other fields keep their
    // values.
    void produkNullDiscountReadsAsZero() {
        const Produk p = Produk::fromMap(with(produkRow(), "diskon", kNull));
        QCOMPARE(p.diskon, 0);
        QCOMPARE(p.nama_produk, QStringLiteral("Teh Botol"));
        QCOMPARE(p.barcode, std::nullopt);
        QCOMPARE(p.is_synced, 1);
    }

    // The exact message names the record type, quotes the key and gives the reason.
    void refusalNamesTheRecordAndTheKey() {
        try {
            Produk::fromMap(with(produkRow(), "stok", 5.0));
            QFAIL("expected a refusal");
        } catch (const RecordError& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Data Produk tidak valid: \"stok\" harus bilangan bulat"));
        }
    }

    // With the id reset, toMap still writes id_produk, as a null value. It has 11 keys because
    // created_at is left out. Feeding that map back to fromMap is accepted and keeps harga_jual
    // and kode_produk.
    void produkToMapKeepsANullIdAndRoundTrips() {
        Produk p = Produk::fromMap(produkRow());
        p.id_produk.reset();
        const QVariantMap map = p.toMap();
        QCOMPARE(map.size(), 11);
        QVERIFY(map.contains("id_produk"));
        QVERIFY(map.value("id_produk").isNull());
        QVERIFY(!map.contains("created_at"));
        QCOMPARE(map.value("merk").toString(), QStringLiteral("Sosro"));
        const Produk back = Produk::fromMap(map);
        QCOMPARE(back.harga_jual, 5000);
        QCOMPARE(back.kode_produk, std::optional<QString>("P000007"));
    }

    // QVariantMap keeps its keys sorted, so the expected lists are in alphabetical order, not in
    // field order. A null id stays in the map as a null entry.
    void memberAndSupplierToMapHaveTheirKeys() {
        const QVariantMap member =
            Member{std::nullopt, QString("MBR-20240305-0001"), "Ani", std::nullopt, "0812", 0}
                .toMap();
        QCOMPARE(QStringList(member.keys()), (QStringList{"alamat", "id_member", "is_synced",
                                                          "kode_member", "nama", "telepon"}));
        QVERIFY(member.value("id_member").isNull());
        const QVariantMap supplier = Supplier{4, "PT Maju", std::nullopt, std::nullopt, 1}.toMap();
        QCOMPARE(QStringList(supplier.keys()),
                 (QStringList{"alamat", "id_supplier", "is_synced", "nama", "telepon"}));
        QCOMPARE(supplier.value("id_supplier").toLongLong(), 4);
    }

    // created_at is read into the record but never written by toMap.
    void pengeluaranToMapNeverHasCreatedAt() {
        const Pengeluaran p = Pengeluaran::fromMap({{"id_pengeluaran", 2LL},
                                                    {"deskripsi", "Listrik"},
                                                    {"nominal", 250000LL},
                                                    {"created_at", "2024-03-05T10:00:00.000000"}});
        QCOMPARE(p.created_at, std::optional<QString>("2024-03-05T10:00:00.000000"));
        QCOMPARE(QStringList(p.toMap().keys()),
                 (QStringList{"deskripsi", "id_pengeluaran", "is_synced", "nominal"}));
    }

    // fromMap({}) equals a default-constructed Setting, so the defaults in fromMap and in the
    // struct agree. Explicit NULLs for the company name and tipe_nota fall back to those same
    // defaults.
    void settingDefaults() {
        const Setting s = Setting::fromMap({});
        QCOMPARE(s.nama_perusahaan, QStringLiteral("Tarvo POS"));
        QCOMPARE(s.tipe_nota, 1);
        QVERIFY(!s.id_setting && !s.alamat && !s.telepon && !s.path_logo);
        QCOMPARE(s, Setting{});
        const Setting fromNulls =
            Setting::fromMap({{"nama_perusahaan", kNull}, {"tipe_nota", kNull}});
        QCOMPARE(fromNulls.nama_perusahaan, QStringLiteral("Tarvo POS"));
        QCOMPARE(fromNulls.tipe_nota, 1);
        QCOMPARE(QStringList(s.toMap().keys()),
                 (QStringList{"alamat", "id_setting", "nama_perusahaan", "path_logo", "telepon",
                              "tipe_nota"}));
    }

    // A NULL total_item reads as 0, the joined nama_supplier is kept as an optional, and a missing
    // id stays unset.
    void pembelianKeepsOnlyItsFields() {
        const Pembelian p = Pembelian::fromMap(
            {{"id_supplier", 2LL}, {"total_item", kNull}, {"nama_supplier", "PT Maju"}});
        QCOMPARE(p.total_item, 0);
        QCOMPARE(p.nama_supplier, std::optional<QString>("PT Maju"));
        QVERIFY(!p.id_pembelian);
    }
};

// Provides a main that runs the test class without a GUI application.
QTEST_GUILESS_MAIN(TestModels)
#include "test_models.moc"
