/*
 * Builds the main window with a Navigator as its central widget, and makes the window the toast
 * host when the registry's Notifier is an AppSnackbar. start() pushes the splash screen and places
 * and shows the window. It then runs DatabaseHelper::quickCheck on a pool thread watched by a
 * QFutureWatcher. The watcher's finished signal reaches onDatabaseChecked on the object's thread.
 * That method emits databaseChecked and, on a problem, opens an application-modal dialog whose
 * closing emits databaseRefused.
 */
#include "gui/app/pos_app.h"

#include "core/database/db_helper.h"
#include "core/platform/notifier.h"
#include "core/registry/service_registry.h"
#include "gui/app/navigator.h"
#include "gui/views/splash/splash_screen.h"
#include "gui/widgets/snackbar_helper.h"

#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>

PosApp::PosApp(ServiceRegistry& registry, QObject* parent)
    : QObject(parent), m_registry(registry), m_window(std::make_unique<QMainWindow>()) {
    m_window->setObjectName(QStringLiteral("mainWindow"));
    m_window->setWindowTitle(title());
    m_window->setMinimumSize(kMinimumWidth, kMinimumHeight);

    m_navigator = new Navigator(m_window.get());
    m_window->setCentralWidget(m_navigator);

    // Toasts float over this window whichever screen is showing.
    if (auto* snackbar = dynamic_cast<AppSnackbar*>(m_registry.find<Notifier>()))
        snackbar->setHost(m_window.get());
}

PosApp::~PosApp() = default;

void PosApp::start() {
    // The splash screen goes in before the window is shown, so the window never appears without a
    // screen.
    m_navigator->push(std::make_unique<SplashScreen>(m_registry, *m_navigator, m_splashTiming));
    placeWindow();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    startDatabaseCheck();
}

void PosApp::startDatabaseCheck() {
    // Reading every page of a year's shop takes more than half a second: too long before the
    // window, so it runs beside it on a connection of its own.
    const DatabaseHelper* helper = m_registry.find<DatabaseHelper>();
    // With no helper or a closed database no check runs, and databaseChecked is never emitted.
    if (!helper || !helper->isOpen())
        return;
    m_checkedFile = helper->filePath();
    // UniqueConnection keeps a second start() from connecting the slot twice, which would handle
    // one result twice.
    connect(&m_databaseCheck, &QFutureWatcherBase::finished, this, &PosApp::onDatabaseChecked,
            Qt::UniqueConnection);
    m_databaseCheck.setFuture(
        QtConcurrent::run([path = m_checkedFile] { return DatabaseHelper::quickCheck(path); }));
}

void PosApp::onDatabaseChecked() {
    // result() is read only after finished, so it does not block.
    const QString problem = m_databaseCheck.result();
    emit databaseChecked(problem);
    if (problem.isEmpty())
        return;
    qWarning().noquote() << "[Database] check of" << m_checkedFile << "failed:" << problem;
    auto* box = new QMessageBox(
        QMessageBox::Critical, QStringLiteral("Database Rusak"),
        QStringLiteral("File database \"%1\" rusak: %2\n\nProgram ditutup agar tidak ada transaksi "
                       "yang disimpan ke file yang rusak. Simpan salinan file itu di tempat lain, "
                       "lalu pulihkan data dari backup.")
            .arg(QDir::toNativeSeparators(m_checkedFile), problem),
        QMessageBox::Ok, m_window.get());
    box->setObjectName(QStringLiteral("databaseRusakDialog"));
    // open() with WA_DeleteOnClose shows the box without a nested event loop; it deletes itself
    // once closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    // A sale written into a damaged file may be lost with it: the program refuses to go on.
    connect(box, &QMessageBox::finished, this, [this] { emit databaseRefused(); });
    box->open();
}

void PosApp::placeWindow() {
    // The state is reset first so that resize and move below apply to a normal window.
    m_window->setWindowState(Qt::WindowNoState);
    QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        m_window->resize(1280, 800);
        return;
    }
    const QRect available = screen->availableGeometry();
    // Each side is 1280x800 capped at nine tenths of the available area but never below the
    // minimum. A 1920x1080 area gives 1280x800. A 1024x700 area gives 921x630. A 800x600 area
    // gives 800x600, as qMax lifts the cap to the minimum.
    const QSize size(
        qBound(kMinimumWidth, 1280, qMax(kMinimumWidth, available.width() * 9 / 10)),
        qBound(kMinimumHeight, 800, qMax(kMinimumHeight, available.height() * 9 / 10)));
    m_window->resize(size);
    QRect frame(QPoint(), size);
    // The window is centred on the available area, not the whole screen, so panels such as a task
    // bar are left clear.
    frame.moveCenter(available.center());
    m_window->move(frame.topLeft());
}
