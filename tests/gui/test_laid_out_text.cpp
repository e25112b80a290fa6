/*
 * Checks the cached text layouts of LaidOutTexts against plain QPainter drawing. One test paints
 * the same string twice, once with drawText and once with LaidOutTexts::draw using a layout from
 * get(), and requires identical pixels across several alignments and sizes. The other test checks
 * when get() elides a string to fit a given width, and that repeated requests give the same
 * result.
 */
#include "gui/theme/theme.h"
#include "gui/widgets/laid_out_text.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// `box` painted black on white, its text drawn by `draw`.
template <class Draw> QImage painted(const QRect& box, const QFont& font, Draw draw) {
    // The image reaches 20 pixels past the box on the right and bottom, so text drawn anywhere in
    // the box stays inside it.
    QImage image(box.right() + 20, box.bottom() + 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    draw(painter);
    return image;
}

} // namespace

class TestLaidOutText final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Theme::apply(*qApp); }
    void drawsWhereDrawTextDoes_data();
    void drawsWhereDrawTextDoes();
    void cutsOnlyWhatDoesNotFit();
};

void TestLaidOutText::drawsWhereDrawTextDoes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("pixelSize");
    const int left = int(Qt::AlignLeft);
    const int right = int(Qt::AlignRight);
    // Each row pairs a string with an alignment and a pixel size, covering left, right, centred,
    // top and bottom placement.
    QTest::newRow("left") << QStringLiteral("Gula Pasir 1kg") << (left | int(Qt::AlignVCenter))
                          << 14;
    QTest::newRow("right") << QStringLiteral("Rp 1.250.000") << (right | int(Qt::AlignVCenter))
                           << 14;
    QTest::newRow("centre") << QStringLiteral("P000010 · ") << int(Qt::AlignCenter) << 12;
    QTest::newRow("top") << QStringLiteral("Stok: 7") << (left | int(Qt::AlignTop)) << 11;
    QTest::newRow("bottom") << QStringLiteral("HABIS") << (right | int(Qt::AlignBottom)) << 11;
}

void TestLaidOutText::drawsWhereDrawTextDoes() {
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(int, pixelSize);
    const QFont font = Theme::font(pixelSize, QFont::DemiBold);
    // The box is offset from the image origin, so a drawing that ignored the box position would
    // not match.
    const QRect box(7, 5, 180, 31);
    LaidOutTexts texts;
    const QStaticText laidOut = texts.get(text, font);
    const QImage expected =
        painted(box, font, [&](QPainter& painter) { painter.drawText(box, alignment, text); });
    const QImage drawn = painted(box, font, [&](QPainter& painter) {
        LaidOutTexts::draw(painter, box, Qt::Alignment(alignment), laidOut);
    });
    // Guards against a vacuous pass: the expected image must differ from a blank one, proving some
    // text was really drawn.
    QVERIFY(expected != painted(box, font, [](QPainter&) {}));
    QCOMPARE(drawn, expected);
}

void TestLaidOutText::cutsOnlyWhatDoesNotFit() {
    const QFont font = Theme::font(14, QFont::DemiBold);
    const QString name = QStringLiteral("Semen Portland Tiga Roda 50kg");
    const int whole = QFontMetrics(font).horizontalAdvance(name);
    LaidOutTexts texts;
    // With one pixel to spare, or with no width given, the whole name comes back.
    QCOMPARE(texts.get(name, font, whole + 1).text(), name);
    QCOMPARE(texts.get(name, font).text(), name);
    // Half the width forces a cut. The result must end in an ellipsis, keep a prefix of the name,
    // and fit within the limit.
    const QString cut = texts.get(name, font, whole / 2).text();
    QVERIFY(cut.endsWith(QChar(0x2026)));
    QVERIFY(name.startsWith(cut.chopped(1)));
    QVERIFY(QFontMetrics(font).horizontalAdvance(cut) <= whole / 2);
    // Asked again, the same layouts come back.
    QCOMPARE(texts.get(name, font, whole / 2).text(), cut);
    QCOMPARE(texts.get(name, font, whole + 1).text(), name);
}

QTEST_MAIN(TestLaidOutText)
#include "test_laid_out_text.moc"
