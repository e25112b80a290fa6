#pragma once

#include "core/controllers/auth_controller.h"
#include "core/controllers/setting_controller.h"
#include "core/services/ai_chat_service.h"
#include "core/services/api_service.h"
#include "core/services/auto_sync_service.h"
#include "core/services/sync_service.h"
#include "gui/app/pos_app.h"
#include "gui/views/main_layout/main_layout.h"
#include "test_env.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

// The whole program on a test environment, as main() starts it: the cloud client, the
// assistant, the session and the settings, then the window with a short splash. `email` is the
// account that used this shop last, so logging in with it keeps the local data; the welcome dialog
// is taken as seen. With `autoSync` the automatic sync runs too, on those delays, and the top bar
// shows its state.
inline std::unique_ptr<PosApp>
startPosApp(TestEnv& env, const QUrl& origin, const QString& email,
            const std::optional<AutoSyncService::Delays>& autoSync = std::nullopt) {
    ServiceRegistry& registry = env.registry();
    env.preferences().setValue(AuthController::lastLoggedEmailKey(), email);
    env.preferences().setValue(MainLayout::firstLaunchKey(), true);
    registry.put(std::make_unique<ApiService>(registry, origin));
    if (autoSync) {
        registry.put(std::make_unique<SyncService>(registry));
        registry.put(std::make_unique<AutoSyncService>(registry, *autoSync));
        registry.put<TransactionListener>(std::make_unique<AutoSyncTrigger>(registry));
    }
    registry.put(std::make_unique<AiChatService>(registry));
    registry.put(std::make_unique<AuthController>(registry));
    registry.put(std::make_unique<SettingController>(registry));
    auto app = std::make_unique<PosApp>(registry);
    SplashTiming timing;
    timing.minimumShow = std::chrono::milliseconds(50);
    app->setSplashTiming(timing);
    app->start();
    app->window()->resize(1280, 800);
    return app;
}

// Fills in and submits the login screen as a user would; true once the main layout shows.
inline bool loginThroughTheScreen(PosApp& app, const QString& email, const QString& password) {
    QMainWindow* window = app.window();
    QLineEdit* emailField = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                return (emailField = window->findChild<QLineEdit*>(QStringLiteral("emailField"))) !=
                       nullptr;
            },
            10000))
        return false;
    auto* passwordField = window->findChild<QLineEdit*>(QStringLiteral("passwordField"));
    auto* masuk = window->findChild<QPushButton*>(QStringLiteral("masukButton"));
    if (!passwordField || !masuk)
        return false;
    QTest::keyClicks(emailField, email);
    QTest::keyClicks(passwordField, password);
    QTest::mouseClick(masuk, Qt::LeftButton);
    return QTest::qWaitFor([&] { return window->findChild<MainLayout*>() != nullptr; }, 15000);
}
