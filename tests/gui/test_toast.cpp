/*
 * Tests the toasts that AppSnackbar shows on a 900x600 host window. It covers each Notifier kind's
 * colour, duration, icon and close control, and the replacement of one toast by the next. It also
 * checks the slide-in, the resting place and the reflow on resize, and how toasts stay clear of
 * controls registered with keepInSight. Timed, swiped and programmatic dismissal and titled toasts
 * are tested too. Only visible children named "appToast" count as shown, since a replaced toast
 * can linger hidden until it is deleted.
 */
#include "gui/theme/theme.h"
#include "gui/widgets/snackbar_helper.h"
#include "gui/widgets/toast_widget.h"
#include "test_output.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using Kind = Notifier::Kind;
// Registers Kind as a metatype so it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Notifier::Kind)

class TestToast final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachKindHasItsLook_data();
    void eachKindHasItsLook();
    void newToastReplacesTheOldAtOnce();
    void closeControlClosesTheToast();
    void slidesInFromBelowAndRestsClearOfTheEdges();
    void followsTheWindowWhenItIsResized();
    void restsBesideControlsKeptInSight();
    void dismissesItselfAfterItsDuration();
    void swipeAway_data();
    void swipeAway();
    void closeCurrentSlidesItAway();
    void titledToast_data();
    void titledToast();
    void screenshots();

private:
    QList<ToastWidget*> visibleToasts() const;

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<AppSnackbar> m_snackbar;
};

void TestToast::initTestCase() {
    Theme::apply(*qApp);
}

void TestToast::init() {
    m_window = std::make_unique<QWidget>();
    m_window->resize(900, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_snackbar = std::make_unique<AppSnackbar>();
    // The window is shown and exposed before it becomes the host. visibleToasts relies on toasts
    // being children of this window.
    m_snackbar->setHost(m_window.get());
}

void TestToast::cleanup() {
    // The snackbar goes first, while the host it was given still exists.
    m_snackbar.reset();
    m_window.reset();
}

QList<ToastWidget*> TestToast::visibleToasts() const {
    QList<ToastWidget*> result;
    const auto toasts = m_window->findChildren<ToastWidget*>(QStringLiteral("appToast"));
    for (ToastWidget* toast : toasts) {
        // Hidden toasts are skipped, because a replaced toast may still exist hidden until it is
        // deleted.
        if (toast->isVisible())
            result << toast;
    }
    return result;
}

void TestToast::eachKindHasItsLook_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("duration");

    // Error toasts stay 4000 ms, and every other kind stays 3000 ms.
    QTest::newRow("sukses") << Kind::Sukses << QColor(0x1E, 0x84, 0x49) << 3000;
    QTest::newRow("error") << Kind::Error << QColor(0xC0, 0x39, 0x2B) << 4000;
    QTest::newRow("info") << Kind::Info << QColor(0x1A, 0x6F, 0xA8) << 3000;
    QTest::newRow("peringatan") << Kind::Peringatan << QColor(0xD6, 0x89, 0x10) << 3000;
}

void TestToast::eachKindHasItsLook() {
    QFETCH(Kind, kind);
    QFETCH(QColor, color);
    QFETCH(int, duration);

    // With no slide, the toast rests at once and is already counting down right after show.
    m_snackbar->setSlideDuration(0);
    m_snackbar->show(kind, QStringLiteral("Pesan uji"));
    const auto toasts = visibleToasts();
    QCOMPARE(toasts.size(), 1);
    ToastWidget* toast = toasts.first();
    QCOMPARE(toast, m_snackbar->currentToast());
    QCOMPARE(toast->kind(), kind);
    QCOMPARE(toast->message(), QStringLiteral("Pesan uji"));
    QCOMPARE(toast->backgroundColor(), color);
    QCOMPARE(toast->displayDuration(), duration);
    QCOMPARE(m_snackbar->displayDuration(kind), duration);
    QVERIFY(toast->isCounting());

    auto* text = toast->findChild<QLabel*>(QStringLiteral("toastMessage"));
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("Pesan uji"));
    QVERIFY(text->wordWrap());
    QCOMPARE(QFontInfo(text->font()).family(), QStringLiteral("Inter"));
    QCOMPARE(text->font().weight(), QFont::Medium);

    auto* icon = toast->findChild<QLabel*>(QStringLiteral("toastIcon"));
    QVERIFY(icon);
    QCOMPARE(icon->size(), QSize(20, 20));
    const QImage glyph = icon->pixmap().toImage();
    // A white glyph: its centre row holds opaque white pixels.
    bool hasWhite = false;
    for (int x = 0; x < glyph.width(); ++x) {
        // The +3 moves the sample row a few pixels below the middle of the glyph.
        const QColor pixel = glyph.pixelColor(x, glyph.height() / 2 + 3);
        // Only a fully opaque, exactly white pixel counts, so a tinted or translucent glyph fails.
        hasWhite = hasWhite || (pixel.alpha() == 255 && pixel == QColor(Qt::white));
    }
    QVERIFY(hasWhite);

    auto* close = toast->findChild<QToolButton*>(QStringLiteral("toastClose"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("✕"));
    QCOMPARE(close->accessibleName(), QStringLiteral("Tutup"));

    // What is on screen is the kind's colour (sampled left of the icon, inside the corners).
    const QImage shot = m_window->grab().toImage();
    const QPoint sample = toast->geometry().topLeft() + QPoint(6, toast->height() / 2);
    // rgb() drops alpha, so only the colour channels of the screen pixel are compared.
    QCOMPARE(shot.pixelColor(sample).rgb(), color.rgb());
}

void TestToast::titledToast_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("durationMs");
    QTest::addColumn<int>("shownFor");
    // A duration of 0 means the kind's own duration is used, so Error gives 4000 ms.
    QTest::newRow("own duration") << Kind::Sukses << 5000 << 5000;
    QTest::newRow("the kind's duration") << Kind::Error << 0 << 4000;
}

void TestToast::titledToast() {
    QFETCH(Kind, kind);
    QFETCH(int, durationMs);
    QFETCH(int, shownFor);

    m_snackbar->setSlideDuration(0);
    // A plain toast is shown first, so the titled one has to replace it and leave a single visible
    // toast.
    m_snackbar->show(Kind::Info, QStringLiteral("Sebelumnya"));
    m_snackbar->showTitled(kind, QStringLiteral("PDF Tersimpan"),
                           QStringLiteral("File disimpan di:\n/home/budi/Downloads/a.pdf"),
                           durationMs);
    const auto toasts = visibleToasts();
    QCOMPARE(toasts.size(), 1);
    ToastWidget* toast = toasts.first();
    QCOMPARE(toast->kind(), kind);
    QCOMPARE(toast->title(), QStringLiteral("PDF Tersimpan"));
    QCOMPARE(toast->displayDuration(), shownFor);

    auto* title = toast->findChild<QLabel*>(QStringLiteral("toastTitle"));
    auto* text = toast->findChild<QLabel*>(QStringLiteral("toastMessage"));
    QVERIFY(title && text);
    QCOMPARE(title->text(), QStringLiteral("PDF Tersimpan"));
    QCOMPARE(title->font().weight(), QFont::Bold);
    QVERIFY(title->isVisible());
    QCOMPARE(text->text(), QStringLiteral("File disimpan di:\n/home/budi/Downloads/a.pdf"));
    // The title stands above the message, both in full.
    QVERIFY(title->geometry().bottom() < text->geometry().top());
    // The message ends inside the toast, so nothing of its two lines is clipped.
    QVERIFY(text->geometry().bottom() < toast->height());
    // The accessible name joins the title and the message with a newline.
    QCOMPARE(toast->accessibleName(),
             QStringLiteral("PDF Tersimpan\nFile disimpan di:\n/home/budi/Downloads/a.pdf"));
}

void TestToast::newToastReplacesTheOldAtOnce() {
    m_snackbar->show(Kind::Sukses, QStringLiteral("Pertama"));
    QPointer<ToastWidget> first = m_snackbar->currentToast();
    QVERIFY(first);
    m_snackbar->show(Kind::Error, QStringLiteral("Kedua"));

    // Gone at once: hidden now, without waiting for a slide out.
    QVERIFY(!first || !first->isVisible());
    const auto toasts = visibleToasts();
    QCOMPARE(toasts.size(), 1);
    ToastWidget* second = toasts.first();
    QCOMPARE(second->message(), QStringLiteral("Kedua"));
    QCOMPARE(second->kind(), Kind::Error);
    QCOMPARE(second->backgroundColor(), QColor(0xC0, 0x39, 0x2B));
    // The second keeps its own full time, not what was left of the first's.
    QCOMPARE(second->displayDuration(), 4000);
    QTRY_VERIFY(first.isNull());
    // The default 500 ms slide is in effect here, so the countdown starts only once the second
    // toast has slid in.
    QTRY_VERIFY(second->isCounting());
    QCOMPARE(m_snackbar->currentToast(), second);
}

void TestToast::closeControlClosesTheToast() {
    m_snackbar->show(Kind::Info, QStringLiteral("Tutup saya"));
    QPointer<ToastWidget> toast = m_snackbar->currentToast();
    QVERIFY(toast);
    // Waiting for the countdown means the slide-in has finished before the click.
    QTRY_VERIFY(toast->isCounting());
    auto* close = toast->findChild<QToolButton*>(QStringLiteral("toastClose"));
    QTest::mouseClick(close, Qt::LeftButton);
    // The click starts closing at once and stops the countdown; deletion follows after the slide
    // out.
    QVERIFY(toast->isClosing());
    QVERIFY(!toast->isCounting());
    QTRY_VERIFY(toast.isNull());
    QVERIFY(!m_snackbar->currentToast());
    QVERIFY(visibleToasts().isEmpty());
}

void TestToast::slidesInFromBelowAndRestsClearOfTheEdges() {
    // The slide is left at its default here, so the toast's starting position below its resting
    // place can be observed.
    QCOMPARE(m_snackbar->slideDuration(), 500);
    m_snackbar->show(Kind::Peringatan, QStringLiteral("Stok tidak cukup"));
    ToastWidget* toast = m_snackbar->currentToast();
    QVERIFY(toast);
    const QRect rest = toast->restingGeometry();
    QVERIFY(toast->y() > rest.y());
    QVERIFY(!toast->isCounting());
    QTRY_COMPARE(toast->pos(), rest.topLeft());
    QTRY_VERIFY(toast->isCounting());

    const QRect area = m_window->rect();
    // Bottoms are inclusive: a 600-tall window has rect bottom 599, so the toast's bottom row is
    // 599 - kMargin.
    QCOMPARE(rest.bottom(), area.bottom() - ToastWidget::kMargin);
    QVERIFY(rest.left() >= ToastWidget::kMargin);
    QVERIFY(rest.right() <= area.right() - ToastWidget::kMargin);
    QCOMPARE(rest.center().x(), area.center().x());
    QVERIFY(rest.height() >= 48);
}

void TestToast::followsTheWindowWhenItIsResized() {
    m_snackbar->setSlideDuration(0);
    const QString longText = QStringLiteral(
        "Gagal menyimpan pembelian: koneksi ke basis data terputus ketika menulis baris "
        "detail yang kedua, silakan coba lagi setelah memeriksa penyimpanan");
    m_snackbar->show(Kind::Error, longText);
    ToastWidget* toast = m_snackbar->currentToast();
    // Height in the 900-wide window, kept so it can be compared after the narrowing.
    const int wideHeight = toast->height();
    m_window->resize(420, 500);
    QTRY_COMPARE(toast->geometry(), toast->restingGeometry());
    QCOMPARE(toast->geometry().bottom(), 500 - 1 - ToastWidget::kMargin);
    // In the narrow window the toast spans the full width less a margin on each side, which is 420
    // - 2 * kMargin.
    QCOMPARE(toast->width(), 420 - 2 * ToastWidget::kMargin);
    // The message wraps onto more lines in the narrow window instead of being cut.
    QVERIFY(toast->height() > wideHeight);
}

void TestToast::restsBesideControlsKeptInSight() {
    m_snackbar->setSlideDuration(0);
    // A control at the bottom right, kept in sight, and one at the bottom left that is not.
    auto* kept = new QPushButton(QStringLiteral("BAYAR"), m_window.get());
    // This control covers x 600 to 879 and y 520 to 579, which is inside the bottom of the 900x600
    // window.
    kept->setGeometry(600, 520, 280, 60);
    kept->show();
    // Only this control is registered. The other one is not, and the toast is expected to overlap
    // it.
    ToastWidget::keepInSight(kept);
    auto* other = new QPushButton(QStringLiteral("Kosongkan"), m_window.get());
    other->setGeometry(20, 540, 120, 40);
    other->show();

    m_snackbar->show(Kind::Info, QStringLiteral("Draft disimpan"));
    ToastWidget* toast = m_snackbar->currentToast();
    QTRY_COMPARE(toast->geometry(), toast->restingGeometry());
    const QRect rest = toast->geometry();
    QCOMPARE(rest.bottom(), m_window->rect().bottom() - ToastWidget::kMargin);
    QCOMPARE(rest.left(), ToastWidget::kMargin);
    // right() + 1 is the first column past the toast, so the gap to the kept control is exactly
    // kMargin: the toast ends at 599 - kMargin.
    QCOMPARE(rest.right() + 1, kept->x() - ToastWidget::kMargin);
    QVERIFY(rest.intersects(other->geometry()));

    // Once the control is gone the toast takes the middle again.
    kept->hide();
    // The resize makes the toast re-place itself, and with the control hidden it is centred again.
    m_window->resize(m_window->width() - 100, m_window->height());
    QTRY_COMPARE(toast->geometry(), toast->restingGeometry());
    QCOMPARE(toast->geometry().center().x(), m_window->rect().center().x());
}

void TestToast::dismissesItselfAfterItsDuration() {
    m_snackbar->setSlideDuration(0);
    // A 50 ms duration lets the self-dismissal happen within the QTRY timeout.
    m_snackbar->setDisplayDuration(Kind::Sukses, 50);
    m_snackbar->show(Kind::Sukses, QStringLiteral("Tersimpan"));
    QPointer<ToastWidget> toast = m_snackbar->currentToast();
    QVERIFY(toast && toast->isVisible());
    QCOMPARE(toast->displayDuration(), 50);
    QTRY_VERIFY(toast.isNull());
    QVERIFY(visibleToasts().isEmpty());
}

void TestToast::swipeAway_data() {
    QTest::addColumn<int>("distanceShare");
    QTest::addColumn<bool>("leaves");
    // The distance is a percentage of the toast's width, so on a 400-wide toast 60 is 240 px. Both
    // directions leave, while a 10% nudge springs back.
    QTest::newRow("far right leaves") << 60 << true;
    QTest::newRow("far left leaves") << -60 << true;
    QTest::newRow("a nudge springs back") << 10 << false;
}

void TestToast::swipeAway() {
    QFETCH(int, distanceShare);
    QFETCH(bool, leaves);

    m_snackbar->setSlideDuration(0);
    m_snackbar->show(Kind::Info, QStringLiteral("Geser saya"));
    QPointer<ToastWidget> toast = m_snackbar->currentToast();
    const QRect rest = toast->restingGeometry();
    const QPoint start(toast->width() / 2, toast->height() / 2);
    // For example, width 400 and a share of -60 give a start x of 200 and an end x of -40.
    const QPoint end = start + QPoint(toast->width() * distanceShare / 100, 0);

    QTest::mousePress(toast, Qt::LeftButton, {}, start);
    // Pressing on the toast pauses its countdown for the whole drag.
    QVERIFY(!toast->isCounting());
    QTest::mouseMove(toast, end);
    // The toast follows the pointer horizontally only and keeps its resting y.
    QCOMPARE(toast->x(), rest.x() + end.x() - start.x());
    QCOMPARE(toast->y(), rest.y());
    QTest::mouseRelease(toast, Qt::LeftButton, {}, end);

    if (leaves) {
        QVERIFY(toast->isClosing());
        QTRY_VERIFY(toast.isNull());
        QVERIFY(!m_snackbar->currentToast());
    } else {
        QVERIFY(!toast->isClosing());
        QTRY_COMPARE(toast->pos(), rest.topLeft());
        // After springing back the countdown resumes.
        QVERIFY(toast->isCounting());
    }
}

void TestToast::closeCurrentSlidesItAway() {
    m_snackbar->setSlideDuration(0);
    m_snackbar->show(Kind::Info, QStringLiteral("Info"));
    QPointer<ToastWidget> toast = m_snackbar->currentToast();
    m_snackbar->closeCurrent();
    QTRY_VERIFY(toast.isNull());
    // Closing with nothing on screen does nothing.
    m_snackbar->closeCurrent();
    QVERIFY(!m_snackbar->currentToast());
}

void TestToast::screenshots() {
    PICTURES_ONLY();
    m_snackbar->setSlideDuration(0);
    const QDir dir(outputDir());
    m_snackbar->showTitled(Kind::Sukses, QStringLiteral("PDF Tersimpan"),
                           QStringLiteral("File disimpan di:\n/home/budi/Downloads/"
                                          "LabaRugi_2025-03-01_2025-03-31.pdf"),
                           5000);
    QVERIFY(m_window->grab().save(dir.filePath(QStringLiteral("toast-pdf-tersimpan.png"))));
    // The second titled toast replaces the first before its grab; its duration of 0 uses the error
    // kind's own duration.
    m_snackbar->showTitled(Kind::Error, QStringLiteral("Gagal Simpan PDF"),
                           QStringLiteral("/home/budi/Downloads/LabaRugi_2025-03-01_2025-03-31.pdf "
                                          "tidak dapat ditulis: Permission denied"),
                           0);
    QVERIFY(m_window->grab().save(dir.filePath(QStringLiteral("toast-gagal-simpan-pdf.png"))));
}

QTEST_MAIN(TestToast)
#include "test_toast.moc"
