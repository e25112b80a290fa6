#pragma once

#include <QCoroTask>
#include <QUrl>
#include <QWidget>

class AccountDialog;
class BusySpinner;
class LoginFailedNotice;
class Navigator;
struct LocalDataLoss;
class QCheckBox;
class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QVariantAnimation;
class ServiceRegistry;

// The login screen: the program's name and features on a dark blue panel at the left, the form
// at the right. A successful login replaces it by the main layout. "Ingat Saya" keeps the login
// for the next time through RememberedLoginService.
class LoginScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEntranceMs = 700;
    static QString forgotPasswordUrlKey() { return QStringLiteral("forgot_password_url"); }

    LoginScreen(ServiceRegistry& registry, Navigator& navigator, QWidget* parent = nullptr);
    ~LoginScreen() override;

    // Validates the form and logs in (the "MASUK" button, Enter in the password field).
    void submit();
    // The forgot-password page: the "forgot_password_url" preference when it holds a web
    // address, else the cloud service's origin + "/forgot-password".
    QUrl forgotPasswordUrl() const;

    // True once the remembered login has been read into the form.
    bool credentialsLoaded() const { return m_credentialsLoaded; }

signals:
    // The remembered login has been read (the fields are filled when there was one).
    void credentialsLoadedChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildBrandPanel();
    QWidget* buildFormPanel();
    void startEntrance();
    void setEntranceProgress(qreal progress);
    void showLoading();
    bool validate();

    QCoro::Task<void> _loadSavedCredentials();
    QCoro::Task<void> _login();
    // Asks before another account's login deletes transactions that were never synced.
    QCoro::Task<bool> _confirmReset(LocalDataLoss loss);
    void _showAccountDialog(const std::exception& error);
    void _lupaPassword();
    void _openUrl(const QUrl& url);
    void showLoginFailed(const QString& message);
    void openMainLayout();

    ServiceRegistry& m_registry;
    Navigator& m_navigator;
    QLineEdit* m_email = nullptr;
    QLabel* m_emailError = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_passwordError = nullptr;
    QCheckBox* m_ingatSaya = nullptr;
    QPushButton* m_lupaPassword = nullptr;
    QPushButton* m_masuk = nullptr;
    BusySpinner* m_spinner = nullptr;
    QWidget* m_formColumn = nullptr;
    QVBoxLayout* m_formPanelLayout = nullptr;
    QGraphicsOpacityEffect* m_fade = nullptr;
    QVariantAnimation* m_entrance = nullptr;
    LoginFailedNotice* m_notice = nullptr;
    bool m_resetDeclined = false;
    bool m_started = false;
    bool m_credentialsLoaded = false;
};
