// The whole program as the user of a busy shop feels it. tarvo-pos is started by its own start-up
// code (platform facilities, services, main window) on the offscreen platform, on a copy of a
// full-size generated shop (100,000 products, a year of trade), against tarvo-cloud on
// 127.0.0.1 holding the same shop, and logged in by keyboard as the shop's owner. A script then
// opens every page of the menu, and the assistant, twice; at the till it scans 20 barcodes as a
// reader types them (13 digits and Enter, about 2 ms apart) and completes 5 sales through BAYAR
// and the success dialog; last it waits for the automatic sync the sales started.
//
// For each step it prints the longest time the event loop went without running a 2 ms ticker
// (`stall_ms`: what the user sees as a freeze), the single longest event and its receiver (where
// a stall comes from), the time the loop spent in events (`busy_ms`), for page openings the time
// to the new page's first paint (`open_ms`), the resident memory and the load average. The
// program's clock stands on the evening of the shop's last day, so the dashboard, the report
// and the sync window hold a full day and month of trade.
//
//   TARVO_BENCH_DATA=$HOME/.cache/tarvo-bench build/default/bench/bench_program_probe
//   ... --shop kelontong (or bangunan; both by default)
//   ... --page-rounds 1 (how often the pages are opened before the till's part; 2 by default)
//
// The first run for a shop style also makes tarvo-cloud's copy of that shop (a minute or two).

#include "app/program_start.h"
#include "bench_data.h"
#include "cloud_server_process.h"
#include "cloud_shop.h"
#include "core/controllers/auth_controller.h"
#include "core/controllers/transaksi_controller.h"
#include "core/database/db_helper.h"
#include "core/platform/clock.h"
#include "core/platform/preferences.h"
#include "core/platform/secure_store.h"
#include "core/registry/service_registry.h"
#include "core/services/api_service.h"
#include "core/services/auto_sync_service.h"
#include "core/utils/cloud_origin.h"
#include "event_loop_stall.h"
#include "gui/app/navigator.h"
#include "gui/app/pos_app.h"
#include "gui/theme/theme.h"
#include "gui/views/ai_chat/ai_fab.h"
#include "gui/views/main_layout/lainnya_menu.h"
#include "gui/views/main_layout/main_layout.h"
#include "gui/views/main_layout/menu_bar.h"
#include "memory_preferences.h"
#include "memory_secure_store.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMetaEnum>
#include <QPointer>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kScansPerSale = 4;
constexpr int kSales = 5;
constexpr int kReaderKeyGapMs = 2;
constexpr int kTypingKeyGapMs = 20;
// How long the loop runs on after a step is done, so that work the step left queued (loads
// after the first paint, debounced refreshes) is counted with it.
constexpr int kPageSettleMs = 1500;
constexpr int kScanSettleMs = 200;
constexpr int kSaleSettleMs = 500;
constexpr int kStepTimeoutMs = 120000;

double loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readLine().split(' ').value(0).toDouble();
}

// The kernel's count of this process's resident memory, in MiB: "VmRSS" now or "VmHWM", the
// peak.
double memoryMiB(const char* field) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)) + 1)
                       .trimmed()
                       .split(' ')
                       .value(0)
                       .toDouble() /
                   1024.0;
    }
    return -1;
}

// The shop's last evening, running on from the moment the probe starts.
class ShopEveningClock final : public Clock {
public:
    ShopEveningClock() { m_started.start(); }
    QDateTime now() const override {
        return QDateTime(QDate(2026, 11, 30), QTime(19, 0)).addMSecs(m_started.elapsed());
    }

private:
    QElapsedTimer m_started;
};

// Times every event this thread dispatches from its event loop (and the ones the script sends),
// keeping the longest of the current step with its receiver, and notes the first paint of a
// watched widget or any of its children.
class ProbeApplication final : public QApplication {
public:
    using QApplication::QApplication;

    struct Longest {
        double ms = 0;
        QString what;
    };

    bool notify(QObject* receiver, QEvent* event) override {
        if (m_depth > 0 || receiver == m_ignored) {
            const bool result = QApplication::notify(receiver, event);
            if (event->type() == QEvent::Paint)
                notePaint(receiver);
            return result;
        }
        ++m_depth;
        const QEvent::Type type = event->type();
        // Asked before the event is handled, which may delete the receiver.
        const QString what = describe(receiver, type);
        QElapsedTimer timer;
        timer.start();
        const bool result = QApplication::notify(receiver, event);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        --m_depth;
        m_busy += ms;
        if (ms > m_longest.ms)
            m_longest = {ms, what};
        if (type == QEvent::Paint)
            notePaint(receiver);
        return result;
    }

    void beginStep(const QObject* ignored) {
        m_ignored = ignored;
        m_longest = {};
        m_busy = 0;
    }
    Longest longest() const { return m_longest; }
    double busyMs() const { return m_busy; }

    void watchFirstPaint(QWidget* widget, const QElapsedTimer* since) {
        m_paintWatch = widget;
        m_paintSince = since;
        m_firstPaintMs.reset();
    }
    std::optional<double> firstPaintMs() const { return m_firstPaintMs; }

private:
    static QString describe(QObject* receiver, QEvent::Type type) {
        QString text = QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(type));
        if (text.isEmpty())
            text = QString::number(int(type));
        text += QStringLiteral(" to ") + QString::fromLatin1(receiver->metaObject()->className());
        if (!receiver->objectName().isEmpty())
            text += QLatin1Char('#') + receiver->objectName();
        return text;
    }

    void notePaint(QObject* receiver) {
        if (!m_paintWatch || m_firstPaintMs || !m_paintSince)
            return;
        auto* widget = qobject_cast<QWidget*>(receiver);
        if (widget && (widget == m_paintWatch || m_paintWatch->isAncestorOf(widget)))
            m_firstPaintMs = double(m_paintSince->nsecsElapsed()) / 1e6;
    }

    int m_depth = 0;
    const QObject* m_ignored = nullptr;
    Longest m_longest;
    double m_busy = 0;
    QPointer<QWidget> m_paintWatch;
    const QElapsedTimer* m_paintSince = nullptr;
    std::optional<double> m_firstPaintMs;
};

ProbeApplication& probeApp() {
    return *static_cast<ProbeApplication*>(QCoreApplication::instance());
}

QPointer<QWidget> g_mainWindow;

// The offscreen platform has no window manager: when a dialog or a menu closes, no window is
// active any more and keys reach nobody. A desktop's window manager hands the activation back to
// the window below; so does this.
void activateLikeAWindowManager() {
    const QWidget* active = QApplication::activeWindow();
    if ((active && active->isVisible()) || QApplication::activePopupWidget())
        return;
    QWidget* next = QApplication::activeModalWidget();
    if (!next)
        next = g_mainWindow;
    if (next && next->isVisible())
        next->activateWindow();
}

// One round of the event loop, with the deletions it would do on returning to the program's
// main loop (the script runs outside it, where processEvents alone leaves them queued).
void processEventsOnce() {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    activateLikeAWindowManager();
}

// Runs the event loop until `done` holds, as the program's own loop would run it (no sleeping
// between rounds, so any gap the ticker sees is the program's). Throws after `timeoutMs`.
void pumpUntil(const std::function<bool()>& done, const char* what,
               int timeoutMs = kStepTimeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            throw std::runtime_error(std::string("timed out waiting for ") + what);
        processEventsOnce();
    }
}

void pumpFor(int ms) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        processEventsOnce();
}

struct StepResult {
    QString name;
    std::optional<double> openMs;
    double wallMs = 0;
    double stallMs = 0;
    double busyMs = 0;
    ProbeApplication::Longest longest;
    double rssMiB = 0;
    double load = 0;
    int syncRuns = 0;
};

// The running program and the script's hands on it.
class ProgramProbe final {
public:
    ProgramProbe(ShopStyle style, int pageRounds) : m_pageRounds(pageRounds) {
        prepareShop(style);
        startCloud(style);
        startProgram();
    }
    ~ProgramProbe() {
        m_posApp.reset();
        m_registry.clear();
        m_cloud.stop();
    }

    // Appends each step as it is done, so that a failure leaves the steps before it.
    void run(std::vector<StepResult>& results);

private:
    void prepareShop(ShopStyle style);
    void startCloud(ShopStyle style);
    void startProgram();

    // One step: `act` does what the user does, `ready` says when the program has answered; the
    // loop then runs on for `settleMs`. `page` returns the widget whose first paint ends the
    // opening, when the step opens one.
    StepResult step(const QString& name, const std::function<void()>& act,
                    const std::function<bool()>& ready, int settleMs,
                    const std::function<QWidget*()>& page = {});

    QMainWindow* window() const { return m_posApp->window(); }
    MainLayout* mainLayout() const { return window()->findChild<MainLayout*>(); }
    template <class T> T* find(const QString& name) const { return window()->findChild<T*>(name); }
    void click(QWidget* widget, const char* what) {
        if (!widget)
            throw std::runtime_error(std::string("not found: ") + what);
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    // Sends the keys of `text` to whichever widget has the focus, `gapMs` apart.
    void typeToFocus(const QString& text, int gapMs) {
        for (const QChar c : text) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus)
                throw std::runtime_error("no widget has the focus");
            QTest::keyClick(focus, c.toLatin1());
            pumpFor(gapMs);
        }
    }
    void pressKey(Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            throw std::runtime_error("no widget has the focus");
        QTest::keyClick(focus, key);
    }

    void openPages(std::vector<StepResult>& results, const QString& round);
    StepResult openPage(const QString& name, int index);
    StepResult scan(const QString& barcode, int number);
    StepResult sale(int number);

    QTemporaryDir m_dir;
    QString m_shopFile;
    std::vector<QString> m_barcodes;
    CloudServerProcess m_cloud;
    ServiceRegistry m_registry;
    std::unique_ptr<PosApp> m_posApp;
    std::unique_ptr<EventLoopStallMeter> m_meter;
    int m_pageRounds = 2;
    int m_syncRuns = 0;
    bool m_syncing = false;
};

void ProgramProbe::prepareShop(ShopStyle style) {
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    m_shopFile = m_dir.filePath(QStringLiteral("pos_database.db"));
    if (!QFile::copy(BenchData::fullShop(12, style), m_shopFile))
        throw std::runtime_error("cannot copy the shop");
    QFile::setPermissions(m_shopFile, QFile::ReadOwner | QFile::WriteOwner);
    const QString connection = QStringLiteral("probe-prepare");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(m_shopFile);
        if (!db.open())
            throw std::runtime_error("cannot open the shop copy");
        QSqlQuery q(db);
        // The service holds every row of the shop: this till has nothing left to send.
        for (const char* table :
             {"penjualan", "penjualan_detail", "pembelian", "pembelian_detail", "pengeluaran"}) {
            if (!q.exec(QStringLiteral("UPDATE %1 SET is_synced = 1 WHERE is_synced = 0")
                            .arg(QLatin1String(table))))
                throw std::runtime_error("cannot mark the shop's rows as sent");
        }
        // Products in stock with a 13-digit code, spread over the catalogue, as a reader finds
        // them on the shelves.
        if (!q.exec(QStringLiteral("SELECT barcode FROM produk WHERE stok > 50 AND "
                                   "length(barcode) = 13 AND barcode NOT GLOB '*[^0-9]*' "
                                   "AND id_produk % 211 = 17 ORDER BY id_produk")))
            throw std::runtime_error("cannot read barcodes");
        while (q.next() && int(m_barcodes.size()) < kScansPerSale * kSales)
            m_barcodes.push_back(q.value(0).toString());
    }
    QSqlDatabase::removeDatabase(connection);
    if (int(m_barcodes.size()) < kScansPerSale * kSales)
        throw std::runtime_error("not enough products with a 13-digit barcode");
}

void ProgramProbe::startCloud(ShopStyle style) {
    if (!m_cloud.useDatabaseCopy(cloud_shop::databaseFile(style)) || !m_cloud.start())
        throw std::runtime_error("tarvo-cloud did not start: " +
                                 m_cloud.errorString().toStdString());
}

void ProgramProbe::startProgram() {
    program_start::registerPlatformFacilities(m_registry);
    // The user's own settings and key ring stay untouched; this till is the one that sent the
    // shop to the service, and its owner was the last to log in.
    auto preferences = std::make_unique<MemoryPreferences>();
    preferences->setValue(ApiService::installationKey(), cloud_shop::installation);
    preferences->setValue(AuthController::lastLoggedEmailKey(), cloud_shop::ownerEmail);
    preferences->setValue(MainLayout::firstLaunchKey(), true);
    m_registry.put<Preferences>(std::move(preferences));
    m_registry.put<SecureStore>(std::make_unique<MemorySecureStore>());
    m_registry.put<Clock>(std::make_unique<ShopEveningClock>());

    const CloudOrigin origin =
        CloudOrigin::resolve(m_cloud.origin().toString(), QProcessEnvironment::systemEnvironment(),
                             m_registry.find<Preferences>());
    if (!origin.isValid())
        throw std::runtime_error("the service's address is refused");
    program_start::registerOriginAndDatabase(m_registry, origin, m_shopFile).database();

    m_meter = std::make_unique<EventLoopStallMeter>();
    bool started = false;
    std::exception_ptr failure;
    [](ServiceRegistry& registry, QUrl url, bool& done,
       std::exception_ptr& error) -> QCoro::Task<void> {
        try {
            co_await program_start::startServices(registry, url);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    }(m_registry, origin.url(), started, failure);
    pumpUntil([&] { return started; }, "the services");
    if (failure)
        std::rethrow_exception(failure);
    auto& autoSync = m_registry.get<AutoSyncService>();
    QObject::connect(&autoSync, &AutoSyncService::syncStarted, [this] {
        ++m_syncRuns;
        m_syncing = true;
    });
    QObject::connect(&autoSync, &AutoSyncService::syncFinished, [this] { m_syncing = false; });
}

StepResult ProgramProbe::step(const QString& name, const std::function<void()>& act,
                              const std::function<bool()>& ready, int settleMs,
                              const std::function<QWidget*()>& page) {
    ProbeApplication& app = probeApp();
    StepResult result;
    result.name = name;
    const int syncsBefore = m_syncRuns;
    QElapsedTimer since;
    app.beginStep(&m_meter->ticker());
    app.watchFirstPaint(nullptr, nullptr);
    m_meter->restart();
    since.start();
    act();
    if (page) {
        QWidget* opened = nullptr;
        pumpUntil([&] { return (opened = page()) != nullptr; }, qPrintable(name));
        app.watchFirstPaint(opened, &since);
        pumpUntil([&] { return app.firstPaintMs().has_value(); }, "the first paint");
    }
    pumpUntil(ready, qPrintable(name));
    result.wallMs = double(since.nsecsElapsed()) / 1e6;
    pumpFor(settleMs);
    result.openMs = app.firstPaintMs();
    result.stallMs = m_meter->longestMs();
    result.busyMs = app.busyMs();
    result.longest = app.longest();
    result.rssMiB = memoryMiB("VmRSS:");
    result.load = loadAverage();
    result.syncRuns = m_syncRuns - syncsBefore;
    app.watchFirstPaint(nullptr, nullptr);
    return result;
}

StepResult ProgramProbe::openPage(const QString& name, int index) {
    MainLayout* layout = mainLayout();
    if (!layout)
        throw std::runtime_error("the main layout is not on view");
    QWidget* before = layout->currentPage();
    const auto act = [this, layout, index] {
        MainMenuBar* bar = layout->menuBar();
        if (index == NavigationController::Pengaturan) {
            click(bar->settingsButton(), "the settings button");
        } else if (NavigationController::isLainnyaIndex(index)) {
            click(bar->lainnyaButton(), "Lainnya");
            pumpUntil([bar] { return bar->lainnyaMenu() && bar->lainnyaMenu()->isVisible(); },
                      "the Lainnya menu");
            click(bar->lainnyaMenu()->entryButton(index), "an entry of Lainnya");
        } else {
            click(bar->findChild<QToolButton*>(QStringLiteral("menuEntry_%1").arg(index)),
                  "a menu entry");
        }
    };
    const auto page = [layout, before]() -> QWidget* {
        QWidget* now = layout->currentPage();
        return now && now != before && now->isVisible() ? now : nullptr;
    };
    return step(
        name, act, [] { return true; }, kPageSettleMs, page);
}

void ProgramProbe::openPages(std::vector<StepResult>& results, const QString& round) {
    const std::pair<const char*, int> pages[] = {
        {"kasir", NavigationController::Kasir},
        {"kategori", NavigationController::Kategori},
        {"produk", NavigationController::Produk},
        {"penjualan", NavigationController::Penjualan},
        {"laporan", NavigationController::Laporan},
        {"member", NavigationController::Member},
        {"supplier", NavigationController::Supplier},
        {"pembelian stok", NavigationController::PembelianStok},
        {"pengeluaran", NavigationController::Pengeluaran},
        {"pengaturan", NavigationController::Pengaturan},
        {"dashboard", NavigationController::Dashboard},
    };
    for (const auto& [name, index] : pages)
        results.push_back(openPage(round + QLatin1String(name), index));

    // The assistant opens from its button on the dashboard and closes with its back button.
    Navigator* navigator = m_posApp->navigator();
    results.push_back(step(
        round + QStringLiteral("asisten"),
        [this] { click(mainLayout()->assistantButton(), "the assistant's button"); },
        [navigator] {
            QWidget* top = navigator->top();
            return top && top->objectName() == QStringLiteral("aiChatView");
        },
        kPageSettleMs,
        [navigator]() -> QWidget* {
            QWidget* top = navigator->top();
            return top && top->objectName() == QStringLiteral("aiChatView") ? top : nullptr;
        }));
    results.push_back(step(
        round + QStringLiteral("asisten tutup"),
        [this, navigator] {
            click(navigator->top()->findChild<QToolButton*>(QStringLiteral("appBarBack")),
                  "the assistant's back button");
        },
        [navigator] { return qobject_cast<MainLayout*>(navigator->top()) != nullptr; },
        kPageSettleMs));
}

StepResult ProgramProbe::scan(const QString& barcode, int number) {
    auto& till = m_registry.get<TransaksiController>();
    const auto itemsInCart = [&till] {
        qint64 items = 0;
        for (const CartItem& item : till.cart())
            items += item.jumlah;
        return items;
    };
    const qint64 before = itemsInCart();
    return step(
        QStringLiteral("scan %1").arg(number, 2),
        [&] {
            QWidget* focus = QApplication::focusWidget();
            if (!focus || focus->objectName() != QStringLiteral("searchField"))
                throw std::runtime_error("the till's search field does not have the focus");
            typeToFocus(barcode, kReaderKeyGapMs);
            pressKey(Qt::Key_Return);
        },
        [&] { return itemsInCart() == before + 1; }, kScanSettleMs);
}

StepResult ProgramProbe::sale(int number) {
    auto& till = m_registry.get<TransaksiController>();
    // Rounded up to the next Rp 10.000, as customers hand over money.
    const qint64 paid = (till.totalAkhir() / 10000 + 1) * 10000;
    QPointer<QDialog> success;
    return step(
        QStringLiteral("sale %1").arg(number),
        [&] {
            click(find<QWidget>(QStringLiteral("amountDisplay")), "the amount");
            typeToFocus(QString::number(paid), kTypingKeyGapMs);
            click(find<QPushButton>(QStringLiteral("bayarButton")), "BAYAR");
            try {
                pumpUntil(
                    [&] {
                        success = window()->findChild<QDialog*>(QStringLiteral("successDialog"));
                        return success && success->isVisible();
                    },
                    "Transaksi Berhasil");
            } catch (const std::exception& error) {
                // What the till held when it gave up, to tell a refused payment from a lost one.
                QWidget* focus = QApplication::focusWidget();
                throw std::runtime_error(
                    QStringLiteral("%1 (paid typed %2, money %3, due %4, cart %5 lines, "
                                   "processing %6, focus %7)")
                        .arg(QString::fromUtf8(error.what()))
                        .arg(paid)
                        .arg(till.uangBayar())
                        .arg(till.totalAkhir())
                        .arg(till.cart().size())
                        .arg(till.isProcessing())
                        .arg(focus ? focus->objectName() : QStringLiteral("none"))
                        .toStdString());
            }
            QTest::keyClick(success, Qt::Key_Escape);
        },
        [&] {
            QWidget* focus = QApplication::focusWidget();
            return !success && till.cart().isEmpty() && focus &&
                   focus->objectName() == QStringLiteral("searchField");
        },
        kSaleSettleMs);
}

void ProgramProbe::run(std::vector<StepResult>& results) {
    results.push_back(step(
        QStringLiteral("start"),
        [this] {
            m_posApp = program_start::openWindow(m_registry);
            g_mainWindow = window();
            // A common desktop size; the offscreen screen is smaller.
            window()->resize(1280, 800);
        },
        [this] {
            auto* field = find<QLineEdit>(QStringLiteral("emailField"));
            return field && field->isVisible();
        },
        500));

    // A run planned at start-up may come before the login; the login plans its own.
    const int syncsBeforeLogin = m_syncRuns;
    results.push_back(step(
        QStringLiteral("login"),
        [this] {
            find<QLineEdit>(QStringLiteral("emailField"))->setFocus();
            typeToFocus(cloud_shop::ownerEmail, kTypingKeyGapMs);
            pressKey(Qt::Key_Return);
            typeToFocus(cloud_shop::ownerPassword, kTypingKeyGapMs);
            pressKey(Qt::Key_Return);
        },
        [] { return true; }, kPageSettleMs,
        [this]() -> QWidget* {
            MainLayout* layout = mainLayout();
            return layout && layout->isVisible() ? layout->currentPage() : nullptr;
        }));
    results.push_back(step(
        QStringLiteral("sync after login"), [] {},
        [this, syncsBeforeLogin] { return m_syncRuns > syncsBeforeLogin && !m_syncing; },
        kPageSettleMs));

    if (m_pageRounds > 0)
        openPages(results, QString());
    if (m_pageRounds > 1)
        openPages(results, QStringLiteral("again: "));

    results.push_back(openPage(QStringLiteral("kasir for sales"), NavigationController::Kasir));
    try {
        pumpUntil(
            [] {
                QWidget* focus = QApplication::focusWidget();
                return focus && focus->objectName() == QStringLiteral("searchField");
            },
            "the search field's focus", 5000);
    } catch (const std::exception&) {
        QWidget* focus = QApplication::focusWidget();
        QWidget* active = QApplication::activeWindow();
        std::fprintf(stderr,
                     "the till's search field lost the focus to %s %s (window %s); "
                     "clicking into it as a cashier would\n",
                     focus ? focus->metaObject()->className() : "nothing",
                     focus ? qPrintable(focus->objectName()) : "",
                     active ? active->metaObject()->className() : "none");
        click(find<QWidget>(QStringLiteral("searchField")), "the search field");
    }
    int scanned = 0;
    for (int s = 1; s <= kSales; ++s) {
        for (int i = 0; i < kScansPerSale; ++i, ++scanned)
            results.push_back(scan(m_barcodes.at(std::size_t(scanned)), scanned + 1));
        results.push_back(sale(s));
    }
    const int syncsAfterSales = m_syncRuns;
    results.push_back(step(
        QStringLiteral("sync after sales"), [] {},
        [this, syncsAfterSales] { return m_syncRuns > syncsAfterSales && !m_syncing; },
        kPageSettleMs));
}

void printResults(const QString& shop, const std::vector<StepResult>& results) {
    std::printf("\n%-10s %-26s %8s %8s %9s %8s %7s %5s %4s  %s\n", "shop", "step", "open_ms",
                "wall_ms", "stall_ms", "busy_ms", "rss_mb", "load", "sync", "longest event");
    for (const StepResult& r : results) {
        const QString open = r.openMs ? QString::number(*r.openMs, 'f', 1) : QStringLiteral("-");
        std::printf("%-10s %-26s %8s %8.1f %9.1f %8.1f %7.0f %5.2f %4d  %.1f ms %s\n",
                    qPrintable(shop), qPrintable(r.name), qPrintable(open), r.wallMs, r.stallMs,
                    r.busyMs, r.rssMiB, r.load, r.syncRuns, r.longest.ms,
                    qPrintable(r.longest.what));
    }

    const auto worst = [&](const std::function<bool(const StepResult&)>& of) {
        const StepResult* found = nullptr;
        for (const StepResult& r : results) {
            if (of(r) && (!found || r.stallMs > found->stallMs))
                found = &r;
        }
        return found;
    };
    double slowestOpen = 0;
    QString slowestPage;
    double total = 0;
    int over50 = 0;
    for (const StepResult& r : results) {
        total += r.wallMs;
        over50 += r.stallMs > 50 ? 1 : 0;
        if (r.openMs && *r.openMs > slowestOpen) {
            slowestOpen = *r.openMs;
            slowestPage = r.name;
        }
    }
    std::printf("%-10s summary: %zu steps, %.1f s of steps, %d with a stall over 50 ms, "
                "peak memory %.0f MiB\n",
                qPrintable(shop), results.size(), total / 1000.0, over50, memoryMiB("VmHWM:"));
    std::printf("%-10s slowest page opening: %s, %.1f ms to its first paint\n", qPrintable(shop),
                qPrintable(slowestPage), slowestOpen);
    const std::pair<const char*, std::function<bool(const StepResult&)>> groups[] = {
        {"any step", [](const StepResult&) { return true; }},
        {"page openings", [](const StepResult& r) { return r.openMs.has_value(); }},
        {"scans", [](const StepResult& r) { return r.name.startsWith(QStringLiteral("scan")); }},
        {"sales", [](const StepResult& r) { return r.name.startsWith(QStringLiteral("sale")); }},
    };
    for (const auto& [group, of] : groups) {
        if (const StepResult* r = worst(of))
            std::printf("%-10s longest stall, %s: %.1f ms in \"%s\" (%s)\n", qPrintable(shop),
                        group, r->stallMs, qPrintable(r->name), qPrintable(r->longest.what));
    }
    std::fflush(stdout);
}

QtMessageHandler previousHandler = nullptr;

// The program's debug lines would drown the table.
void dropDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg && previousHandler)
        previousHandler(type, context, text);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QString shops = QStringLiteral("both");
    int pageRounds = 2;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shop") == 0 && i + 1 < argc) {
            shops = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--page-rounds") == 0 && i + 1 < argc) {
            pageRounds = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--shop kelontong|bangunan|both] [--page-rounds 0|1|2]\n",
                         argv[0]);
            return 2;
        }
    }
    ProbeApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarvo POS"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvo"));
    Theme::apply(app);
    previousHandler = qInstallMessageHandler(dropDebugMessages);

    std::vector<std::pair<QString, ShopStyle>> styles;
    if (shops != QStringLiteral("bangunan"))
        styles.emplace_back(QStringLiteral("kelontong"), ShopStyle::Kelontong);
    if (shops != QStringLiteral("kelontong"))
        styles.emplace_back(QStringLiteral("bangunan"), ShopStyle::Bangunan);
    int status = 0;
    for (const auto& [name, style] : styles) {
        // The steps done before a failure are printed too.
        std::vector<StepResult> results;
        try {
            ProgramProbe probe(style, pageRounds);
            probe.run(results);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(name), error.what());
            status = 1;
        }
        if (!results.empty())
            printResults(name, results);
    }
    return status;
}
