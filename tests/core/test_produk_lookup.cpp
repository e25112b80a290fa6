/*
 * Checks that ProdukLookup gives the same answers whether it reads each product's name, barcode
 * and code in order or goes through the index made by buildIndex. Each test loads products with
 * rebuild, and only one of the two lookups then builds its index. Suggestions take a query that is
 * already trimmed and lower-cased, and return list positions in list order up to a limit; find
 * takes the text as typed. Further tests bound the size of the text block after prepareSearch, and
 * check when an index is kept, taken or dropped as the list changes.
 */
#include "core/kasir/produk_lookup.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Sets only the three searched texts. An absent optional and an empty QString are two different
// ways of having no text, and the fixture uses both.
Produk item(const QString& nama, std::optional<QString> barcode, std::optional<QString> kode) {
    Produk p;
    p.nama_produk = nama;
    p.barcode = std::move(barcode);
    p.kode_produk = std::move(kode);
    return p;
}

// Names, barcodes and codes whose three-byte runs mislead: runs repeated within a text, texts
// beyond ASCII, a product without barcode or code, and more matches for "gula" than a list shows.
QList<Produk> fixture() {
    // Tests expect these positions: KABEL NYM is 3, Kabel Listrik is 4, Susu is 8, and Gula Batu 1
    // to 9 are 9 to 17.
    QList<Produk> list{
        item("Kopi Susu", "899100", "P000001"),
        item(QStringLiteral("Éclair Cokelat"), std::nullopt, "P000002"),
        item("Ananas Ananas", "1212121", "P000003"),
        item("KABEL NYM 2x1.5", "8991200", "KBL-01"),
        item("Kabel Listrik", QString(), std::nullopt),
        item("Gula Pasir 1 kg", "8991234567890", "P000006"),
        item(QStringLiteral("Teh ÑANDÚ"), "8991234", "P000007"),
        item(QStringLiteral("Café Crème"), "77", "P000008"),
        item("Susu", "P000002", "S-1"),
    };
    // Together with Gula Pasir, ten names hold gula, two more than a limit of eight returns.
    for (int i = 1; i <= 9; ++i)
        list.append(item(QStringLiteral("Gula Batu %1").arg(i), std::nullopt, std::nullopt));
    return list;
}

// The same list searched by reading the texts in order and through the index.
struct Lookups {
    // Both lookups get identical texts, so any difference in their answers can only come from the
    // index.
    explicit Lookups(const QList<Produk>& list) {
        scan.rebuild(list);
        indexed.rebuild(list);
        indexed.buildIndex();
    }
    ProdukLookup scan;
    ProdukLookup indexed;
};

} // namespace

class TestProdukLookup : public QObject {
    Q_OBJECT

private slots:
    void suggestionsAreTheSameThroughTheIndex_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qsizetype>>("expected");
        using L = QList<qsizetype>;
        QTest::newRow("three letters") << "kop" << L{0};
        QTest::newRow("upper case input") << "KABEL" << L{3, 4};
        QTest::newRow("letters beyond ASCII") << QStringLiteral("ÉCLAIR") << L{1};
        // Two letters but four UTF-8 bytes, so a single three-byte run cuts through a letter.
        QTest::newRow("two letters of two bytes each") << QStringLiteral("éc") << L{1};
        QTest::newRow("one letter of two bytes") << QStringLiteral("ñ") << L{6};
        QTest::newRow("beyond ASCII mid-name") << QStringLiteral("ñandú") << L{6};
        // Crosses the space inside Café Crème.
        QTest::newRow("across a space") << QStringLiteral("é cr") << L{7};
        // The runs ana and nan each occur more than once, both in the query and in Ananas Ananas.
        QTest::newRow("repeated runs") << "anas ananas" << L{2};
        // Each three-letter run of nanan (nan, ana) occurs in ananas ananas but the whole text
        // does not, so candidates found through the index must still be checked against the text.
        QTest::newRow("every run present, the text not") << "nanan" << L{};
        QTest::newRow("repeated runs in a barcode") << "21212" << L{2};
        QTest::newRow("inside barcodes") << "99123" << L{5, 6};
        QTest::newRow("inside a code") << "kbl-0" << L{3};
        // P000002 is the code of product 1 and the barcode of product 8, so one query matches two
        // different fields.
        QTest::newRow("one product's code is another's barcode") << "p000002" << L{1, 8};
        QTest::newRow("longer than any name") << "gula pasir 1 kg curah" << L{};
        QTest::newRow("a run no text holds") << "kabel x" << L{};
        // The query would match only if Kopi Susu and its barcode 899100 were read as one text.
        // The empty answer shows that each text is searched on its own.
        QTest::newRow("not from a name into its barcode") << "susu899" << L{};
        QTest::newRow("not from a barcode into its code") << "100p0" << L{};
        QTest::newRow("not from a code into the next name") << QStringLiteral("p000001éc") << L{};
        // trik ends Kabel Listrik, whose barcode is empty and code absent, and gula starts the
        // next name. No match may bridge the empty texts.
        QTest::newRow("not across empty texts") << "trikgula" << L{};
        // Of the ten names holding gula, the first eight in list order are returned.
        QTest::newRow("limited to eight") << "gula" << L{5, 9, 10, 11, 12, 13, 14, 15};
        QTest::newRow("two letters, read in order") << "gu" << L{5, 9, 10, 11, 12, 13, 14, 15};
        QTest::newRow("two letters, none") << "zq" << L{};
        QTest::newRow("surrounding spaces") << "  batu 9 " << L{17};
        // The NUL stays inside the six-unit query. Had it cut the text short to kab, positions 3
        // and 4 would match.
        QTest::newRow("a NUL") << QString::fromUtf8("kab\0el", 6) << L{};
        QTest::newRow("empty") << "" << L{};
    }
    void suggestionsAreTheSameThroughTheIndex() {
        QFETCH(QString, query);
        QFETCH(QList<qsizetype>, expected);
        Lookups lookups(fixture());
        QVERIFY(lookups.indexed.hasIndex());
        QVERIFY(!lookups.scan.hasIndex());
        // As the till asks: trimmed and in lower case.
        const QString asked = query.trimmed().toLower();
        // Both paths get the same lower-cased query and must give the expected positions in the
        // same order.
        QCOMPARE(lookups.scan.suggestions(asked, 8), expected);
        QCOMPARE(lookups.indexed.suggestions(asked, 8), expected);
    }

    void findByNameIsTheSameThroughTheIndex_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("expected");
        // find gets the text as typed, so it must fold case itself.
        QTest::newRow("a name in upper case") << "KABEL" << qsizetype(3);
        // susu lies in both Kopi Susu and Susu. Expecting 0 shows that a name is matched by
        // containment and the earliest position wins.
        QTest::newRow("the first of two names") << "susu" << qsizetype(0);
        // 8991234 is also the start of Gula Pasir's barcode at 5, yet only the product whose
        // barcode equals it exactly is found.
        QTest::newRow("an exact barcode") << "8991234" << qsizetype(6);
        QTest::newRow("inside a barcode only") << "99123" << qsizetype(-1);
        QTest::newRow("inside a code only") << "KBL-0" << qsizetype(-1);
        QTest::newRow("every run present, the text not") << "nanan" << qsizetype(-1);
        QTest::newRow("beyond ASCII") << QStringLiteral("CAFÉ CR") << qsizetype(7);
    }
    void findByNameIsTheSameThroughTheIndex() {
        QFETCH(QString, text);
        QFETCH(qsizetype, expected);
        Lookups lookups(fixture());
        QCOMPARE(lookups.scan.find(text).value_or(-1), expected);
        QCOMPARE(lookups.indexed.find(text).value_or(-1), expected);
    }

    // Many short names over a few letters, so that runs repeat in most products, searched for
    // pieces of them and for texts that are not there.
    void manyProductsGiveTheSameAnswers() {
        const QStringList letters{
            "a", "b", "n", " ", "1", QStringLiteral("é"), QStringLiteral("Ñ")};
        // A fixed seed makes a failing run repeat with the same products and queries.
        QRandomGenerator random(20261216);
        auto randomText = [&](int length) {
            QString text;
            for (int i = 0; i < length; ++i)
                text += letters.at(random.bounded(letters.size()));
            return text;
        };
        QList<Produk> list;
        // 2000 products with names of 1 to 12 letters and barcodes of 0 to 4 letters, which may be
        // empty. Products whose position is divisible by 7 have no code.
        for (int i = 0; i < 2000; ++i)
            list.append(item(randomText(1 + random.bounded(12)), randomText(random.bounded(5)),
                             i % 7 == 0 ? std::nullopt : std::optional<QString>(randomText(3))));
        Lookups lookups(list);
        for (int i = 0; i < 400; ++i) {
            const Produk& from = list.at(random.bounded(list.size()));
            // Every third query is random and mostly absent. The others are up to 8 letters of a
            // name starting at 0 to 3, which is empty when the start lies past a short name.
            const QString query =
                i % 3 == 0 ? randomText(1 + random.bounded(7))
                           : from.nama_produk.mid(random.bounded(4), 1 + random.bounded(8));
            const QString asked = query.toLower();
            // 100000 exceeds the 2000 products, so the second limit compares every match rather
            // than only the first eight.
            for (const qsizetype limit : {qsizetype(8), qsizetype(100000)})
                QCOMPARE(lookups.indexed.suggestions(asked, limit),
                         lookups.scan.suggestions(asked, limit));
            // find is compared on the query before lower-casing.
            QCOMPARE(lookups.indexed.find(query).value_or(-1),
                     lookups.scan.find(query).value_or(-1));
        }
    }

    // Letters beyond ASCII take more bytes in UTF-8 than units in a QString; the block of texts
    // is sized for the bytes, not grown (which doubled it) half-way through.
    void textsBeyondAsciiAreHeldInTheirSize() {
        QList<Produk> list;
        std::size_t bytes = 0;
        for (int i = 0; i < 1000; ++i) {
            list.append(item(QStringLiteral("Amplas 2×1,5 mm² %1").arg(i), "8991234567890",
                             QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'))));
            // For i = 0 the name has 18 UTF-16 units but 20 UTF-8 bytes, since × and ² take two
            // bytes each. With the 13-digit barcode, the 7-letter code and 3 more, that gives 43
            // bytes.
            bytes += std::size_t(list.last().nama_produk.toUtf8().size()) + 13 + 7 + 3;
        }
        ProdukLookup lookup;
        lookup.rebuild(list);
        lookup.prepareSearch();
        // One quint32 start for each of the three texts per product: 1000 × 3 × 4 = 12000 bytes.
        const std::size_t starts = std::size_t(list.size()) * 3 * sizeof(quint32);
        // Allows a sixteenth above the bytes counted, far below what doubling the block would
        // take.
        QVERIFY2(lookup.textMemoryBytes() <= bytes + bytes / 16 + starts,
                 qPrintable(QString::number(lookup.textMemoryBytes())));
        // Only product 999 ends with mm² 999, so this searches across the two-byte ² in the
        // prepared block.
        QCOMPARE(lookup.suggestions(QStringLiteral("mm² 999"), 8), QList<qsizetype>{999});
    }

    void indexServesOnlyTheTextsItWasMadeFrom() {
        ProdukLookup lookup;
        lookup.rebuild(fixture());
        // The work is made while the full fixture is loaded but run only after rebuild with a list
        // one shorter, so its index describes texts the lookup no longer holds.
        const auto work = lookup.indexWork();
        QList<Produk> other = fixture();
        other.removeFirst();
        lookup.rebuild(other);
        lookup.takeIndex(work());
        QVERIFY(!lookup.hasIndex());
        // Without the index the scan still answers, with every position moved down by one.
        QCOMPARE(lookup.suggestions("kabel", 8), (QList<qsizetype>{2, 3}));

        // New stock for the same products keeps it; a list of another length does not.
        lookup.buildIndex();
        QVERIFY(lookup.hasIndex());
        other[2].stok = 7;
        // Same length: the stock is copied and the index stays.
        lookup.takeStok(other);
        QVERIFY(lookup.hasIndex());
        QCOMPARE(lookup.list().at(2).stok, 7);
        QCOMPARE(lookup.suggestions("kabel", 8), (QList<qsizetype>{2, 3}));
        other.removeFirst();
        // A shorter list replaces the held list and drops the index. The kabel matches move to 1
        // and 2.
        lookup.takeStok(other);
        QVERIFY(!lookup.hasIndex());
        QCOMPARE(lookup.suggestions("kabel", 8), (QList<qsizetype>{1, 2}));
    }
};

QTEST_GUILESS_MAIN(TestProdukLookup)
#include "test_produk_lookup.moc"
