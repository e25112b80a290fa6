#include "gui/views/main_layout/main_layout.h"

#include "core/controllers/auth_controller.h"
#include "core/controllers/navigation_controller.h"
#include "core/controllers/setting_controller.h"
#include "core/exceptions/app_exceptions.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/heap_release.h"
#include "core/platform/preferences.h"
#include "core/services/database_restore.h"
#include "core/services/sync_service.h"
#include "gui/app/navigator.h"
#include "gui/theme/theme.h"
#include "gui/views/ai_chat/ai_chat_view.h"
#include "gui/views/ai_chat/ai_fab.h"
#include "gui/views/auth/login_screen.h"
#include "gui/views/main_layout/account_menu.h"
#include "gui/views/main_layout/logout_dialog.h"
#include "gui/views/main_layout/menu_bar.h"
#include "gui/views/main_layout/reload_dialog.h"
#include "gui/views/main_layout/screen_transition.h"
#include "gui/views/main_layout/sync_progress_dialog.h"
#include "gui/views/main_layout/welcome_dialog.h"
#include "gui/views/setting/restore_dialogs.h"
#include "gui/views/tutorial/tutorial_view.h"

#include <QDebug>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Logging out is not waited for: the login screen shows at once while the server is told.
QCoro::Task<void> logoutInBackground(QPointer<AuthController> auth) {
    try {
        if (auth)
            co_await auth->logout();
    } catch (const std::exception& error) {
        qDebug().noquote() << "[Auth] logout failed:" << errorText(error);
    }
}

// The welcome dialog's full sync, with its progress over the window until it ends; syncAll
// reports by its own toasts and never fails to its caller.
QCoro::Task<void> runSyncAll(QPointer<SyncService> sync, QPointer<QDialog> progress) {
    if (sync)
        co_await sync->syncAll();
    if (progress)
        progress->accept();
}

} // namespace

MainLayout::MainLayout(ServiceRegistry& registry, Navigator& navigator, QWidget* parent)
    : QWidget(parent), m_registry(registry), m_navigator(navigator) {
    setObjectName(QStringLiteral("mainLayout"));
    m_auth = m_registry.find<AuthController>();
    m_settings = m_registry.find<SettingController>();
    m_navigation = &useController<NavigationController>(
        [] { return std::make_unique<NavigationController>(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_menuBar = new MainMenuBar(this);
    column->addWidget(m_menuBar);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("mainBody"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    column->addWidget(m_body, 1);

    m_assistantButton = new AiFab(true, m_registry.find<AppLifecycle>(), m_body);
    m_assistantButton->hide();
    connect(m_assistantButton, &AiFab::clicked, this, &MainLayout::openAssistant);

    if (PageTable::Factory indicator = PageTable::syncStatusIndicatorFactory())
        m_menuBar->setSyncIndicator(indicator(m_registry, m_menuBar));
    // A full sync and a restore replace the shop's data; the pages are then built anew.
    // The sync service passes a restore's request on after reloading the lists; only without it
    // does the layout listen to the restore itself.
    if (auto* sync = m_registry.find<SyncService>())
        connect(sync, &SyncService::reloadRequested, this, &MainLayout::showReloadDialog);
    else if (auto* restore = m_registry.find<DatabaseRestore>())
        connect(restore, &DatabaseRestore::reloadRequested, this, &MainLayout::showReloadDialog);

    connect(m_menuBar, &MainMenuBar::pageChosen, m_navigation, &NavigationController::changeIndex);
    connect(m_menuBar, &MainMenuBar::assistantRequested, this, &MainLayout::openAssistant);
    connect(m_menuBar, &MainMenuBar::helpRequested, this, &MainLayout::openTutorial);
    connect(m_menuBar, &MainMenuBar::logoutRequested, this, &MainLayout::confirmLogout);

    buildFrame();
    showPage(m_navigation->currentIndex());
    connect(m_navigation, &NavigationController::currentIndexChanged, this, &MainLayout::showPage);
    if (m_auth)
        connect(m_auth, &AuthController::userChanged, this, &MainLayout::onUserChanged);
    if (m_settings)
        connect(m_settings, &SettingController::settingChanged, this, &MainLayout::showStore);
}

MainLayout::~MainLayout() {
    releaseControllers();
}

void MainLayout::releaseControllers() {
    // The page goes first: it may still use the controllers released below.
    delete m_page;
    m_page = nullptr;
    for (auto it = m_releases.rbegin(); it != m_releases.rend(); ++it)
        (*it)();
    m_releases.clear();
}

MainLayout* MainLayout::of(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* layout = qobject_cast<MainLayout*>(w))
            return layout;
    }
    return nullptr;
}

int MainLayout::levelUser() const {
    return m_auth ? m_auth->levelUser() : NavigationController::kCashierLevel;
}

int MainLayout::currentIndex() const {
    return m_navigation->currentIndex();
}

void MainLayout::buildFrame() {
    const int level = levelUser();
    // A cashier starts on the till.
    if (NavigationController::isCashier(level) &&
        m_navigation->currentIndex() == NavigationController::Dashboard)
        m_navigation->changeIndex(NavigationController::Kasir);
    m_menuBar->setMenu(level, m_navigation->currentIndex());
    m_menuBar->setUserName(m_auth ? m_auth->namaUser() : QStringLiteral("User"));
    showStore();
}

void MainLayout::onUserChanged() {
    // A login ended by the server leaves the page and its menu as they are; only the name
    // changes. A new user record (a refreshed level) rebuilds the menu.
    if (m_auth->user().isEmpty()) {
        m_menuBar->setUserName(m_auth->namaUser());
        return;
    }
    buildFrame();
}

void MainLayout::showStore() {
    if (!m_settings) {
        m_menuBar->setStore(Setting().nama_perusahaan, QString());
        return;
    }
    const Setting& setting = m_settings->setting();
    m_menuBar->setStore(setting.nama_perusahaan, setting.path_logo.value_or(QString()));
}

void MainLayout::setPageFactory(int index, PageTable::Factory factory) {
    m_factories.insert(index, std::move(factory));
    if (index == m_navigation->currentIndex())
        showPage(index);
}

void MainLayout::showPage(int index) {
    m_menuBar->setCurrentIndex(index);
    if (m_page) {
        // What was typed on the page left behind goes with it. Released later, since the
        // change may come from one of its own buttons.
        m_bodyLayout->removeWidget(m_page);
        m_page->hide();
        // A page's rows and pictures are many small blocks; once they are gone their memory
        // goes back to the system instead of waiting in the process for a page as large.
        connect(m_page, &QObject::destroyed, [] { heap_release::releaseSoon(); });
        m_page->deleteLater();
        m_page = nullptr;
    }
    PageTable::Factory factory =
        m_factories.contains(index) ? m_factories.value(index) : PageTable::pageFactory(index);
    m_page = factory ? factory(m_registry, m_body)
                     : PageTable::placeholderPage(NavigationController::pageTitle(index), m_body);
    m_bodyLayout->addWidget(m_page);
    m_page->show();

    m_assistantButton->setVisible(index == NavigationController::Dashboard);
    placeAssistantButton();
}

void MainLayout::placeAssistantButton() {
    m_assistantButton->adjustSize();
    // The widget holds room for the pulse and the shadow; the resting button stands 24 from
    // the corner.
    const QRect resting = m_assistantButton->restingRect();
    m_assistantButton->move(m_body->width() - 24 - resting.right() - 1,
                            m_body->height() - 24 - resting.bottom() - 1);
    m_assistantButton->raise();
}

void MainLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeAssistantButton();
}

void MainLayout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background());
    if (!m_firstFrameSeen) {
        m_firstFrameSeen = true;
        QTimer::singleShot(0, this, &MainLayout::checkFirstLaunch);
    }
}

void MainLayout::checkFirstLaunch() {
    Preferences* preferences = m_registry.find<Preferences>();
    if (!preferences || preferences->value(firstLaunchKey(), false).toBool())
        return;
    if (!isVisible())
        return;
    // Stored before the dialog shows, so it is offered once even if dismissed at once.
    preferences->setValue(firstLaunchKey(), true);
    auto* dialog = new WelcomeDialog(this);
    connect(dialog, &WelcomeDialog::chosen, this, [this](WelcomeDialog::Choice choice) {
        if (choice == WelcomeDialog::Choice::Sinkronisasi) {
            emit initialSyncRequested();
            syncFromServer();
        } else if (choice == WelcomeDialog::Choice::Restore) {
            emit initialRestoreRequested();
            restoreFromBackupFile(this, m_registry);
        }
    });
    dialog->present();
    emit welcomeDialogShown(dialog);
}

void MainLayout::syncFromServer() {
    auto* sync = m_registry.find<SyncService>();
    if (!sync)
        return;
    auto* dialog = new SyncProgressDialog(this, *sync);
    m_syncProgress = dialog;
    dialog->present();
    runSyncAll(sync, dialog);
}

void MainLayout::showReloadDialog(const QString& message) {
    // The full sync asks for the reload before it returns; its progress is over by then.
    if (m_syncProgress)
        m_syncProgress->accept();
    auto* dialog = new ReloadDialog(this, message);
    connect(dialog, &QDialog::accepted, this, &MainLayout::reload);
    dialog->present();
}

void MainLayout::reload() {
    Navigator& navigator = m_navigator;
    ServiceRegistry& registry = m_registry;
    releaseControllers();
    ScreenTransition::replaceAll(navigator, std::make_unique<MainLayout>(registry, navigator));
}

void MainLayout::openTutorial() {
    ScreenTransition::pushSliding(m_navigator,
                                  std::make_unique<TutorialView>(m_registry, m_navigator),
                                  ScreenTransition::From::Right, kHelpSlideMs);
}

void MainLayout::openAssistant() {
    ScreenTransition::pushSliding(m_navigator,
                                  std::make_unique<AiChatView>(m_registry, m_navigator),
                                  ScreenTransition::From::Bottom, kAssistantSlideMs);
}

void MainLayout::confirmLogout() {
    auto* dialog = new LogoutDialog(this);
    connect(dialog, &QDialog::accepted, this, &MainLayout::logout);
    dialog->present();
}

void MainLayout::logout() {
    logoutInBackground(m_auth);
    QWidget* login = ScreenTransition::replaceAll(
        m_navigator, std::make_unique<LoginScreen>(m_registry, m_navigator));
    ScreenTransition::fadeIn(login, kLogoutFadeMs);
}
