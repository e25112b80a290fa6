/*
 * The login screen: a painted brand panel on the left, the form on the right and a failure notice
 * floating above both. On its first show it focuses the email field, plays an entrance, and
 * asynchronously fills in a remembered login. A submit validates the fields and awaits
 * AuthController::login, passing a confirmer that asks before another account's local data is
 * wiped. Each outcome leads to an account dialog, a failure notice, a cancellation message, or the
 * main layout. The coroutines check a QPointer after every await, since the screen may be
 * destroyed while one is pending.
 */
#include "gui/views/auth/login_screen.h"

#include "core/controllers/auth_controller.h"
#include "core/exceptions/app_exceptions.h"
#include "core/platform/notifier.h"
#include "core/platform/notify.h"
#include "core/platform/preferences.h"
#include "core/platform/url_launcher.h"
#include "core/registry/service_registry.h"
#include "core/services/api_service.h"
#include "core/services/remembered_login_service.h"
#include "core/utils/cloud_origin.h"
#include "gui/app/navigator.h"
#include "gui/theme/theme.h"
#include "gui/views/auth/account_dialog.h"
#include "gui/views/auth/login_failed_notice.h"
#include "gui/views/main_layout/main_layout.h"
#include "gui/widgets/busy_spinner.h"
#include "gui/widgets/card.h"
#include "gui/widgets/confirm_dialog.h"
#include "gui/widgets/dialog_answer.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int kFormWidth = 420;
constexpr int kBrandMaxWidth = 700;

QIcon icon(const QString& name, const QColor& color, int size = 20) {
    return Theme::namedIcon(name, color, size);
}

// Dark blue, with a darker translucent layer over it.
class BrandPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // A diagonal gradient from top-left to bottom-right, then a near-black layer at alpha 90 of
    // 255 over the whole panel to darken it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0.0, QColor(0x2B, 0x5F, 0x8E));
        gradient.setColorAt(1.0, QColor(0x17, 0x3A, 0x5E));
        painter.fillRect(rect(), gradient);
        painter.fillRect(rect(), QColor(0x0B, 0x1C, 0x30, 90));
    }
};

// The role property is for style sheet selectors; the buddy lets the label's mnemonic, if it has
// one, move focus to the field.
QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("fieldLabel"));
    label->setBuddy(buddy);
    return label;
}

QLabel* errorLabel(const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setProperty("role", QStringLiteral("errorText"));
    label->hide();
    return label;
}

// An empty message clears the field's error property and hides the label. Style sheet rules on a
// dynamic property are not re-applied by themselves when the property changes, which is why the
// field goes through Theme::repolish each time.
void setFieldError(QLineEdit* field, QLabel* label, const QString& message) {
    field->setProperty("error", !message.isEmpty());
    Theme::repolish(field);
    label->setText(message);
    label->setVisible(!message.isEmpty());
}

// Only an absolute http or https address with a host passes. An empty, relative or other-scheme
// value makes forgotPasswordUrl fall back to the cloud origin.
bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

} // namespace

// The two panels share the width equally by stretch, within their minimum widths of 360 and 468.
LoginScreen::LoginScreen(ServiceRegistry& registry, Navigator& navigator, QWidget* parent)
    : QWidget(parent), m_registry(registry), m_navigator(navigator) {
    setObjectName(QStringLiteral("loginScreen"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildBrandPanel(), 1);
    row->addWidget(buildFormPanel(), 1);

    // Created after both panels, so as a later sibling it is drawn over them.
    m_notice = new LoginFailedNotice(this);

    // Without a registered AuthController nothing drives the loading state, and showLoading then
    // treats the screen as not loading.
    if (auto* auth = m_registry.find<AuthController>())
        connect(auth, &AuthController::isLoadingChanged, this, &LoginScreen::showLoading);
    showLoading();
}

LoginScreen::~LoginScreen() = default;

// Content is capped at 700 px and centred. Its stretch factor of 1000 against two side stretches
// of 1 gives it nearly all the free width up to that cap, and the width beyond the cap is split
// between the side stretches. The column's top and bottom stretches centre it vertically.
QWidget* LoginScreen::buildBrandPanel() {
    auto* panel = new BrandPanel(this);
    panel->setObjectName(QStringLiteral("loginBrandPanel"));
    panel->setMinimumWidth(360);
    auto* outer = new QHBoxLayout(panel);
    outer->setContentsMargins(48, 48, 48, 48);

    auto* content = new QWidget(panel);
    content->setMaximumWidth(kBrandMaxWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);

    auto* header = new QHBoxLayout();
    header->setSpacing(18);
    auto* tile = new QLabel(content);
    tile->setObjectName(QStringLiteral("loginLogo"));
    tile->setFixedSize(76, 76);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(
        QStringLiteral("background: rgba(255, 255, 255, 38); border-radius: 18px;"));
    tile->setPixmap(QIcon(QStringLiteral(":/images/tarvo_logo.svg")).pixmap(56, 56));
    header->addWidget(tile);
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    names->addStretch(1);
    auto* title = new QLabel(QStringLiteral("Tarvo POS"), content);
    title->setObjectName(QStringLiteral("loginBrandTitle"));
    title->setFont(Theme::font(36, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: white;"));
    names->addWidget(title);
    auto* subtitle = new QLabel(QStringLiteral("Point of Sale System"), content);
    subtitle->setFont(Theme::font(16, QFont::Normal));
    subtitle->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 200);"));
    names->addWidget(subtitle);
    names->addStretch(1);
    header->addLayout(names, 1);
    column->addLayout(header);
    column->addSpacing(48);

    const std::pair<QString, QString> features[] = {
        {QStringLiteral("qr_code_scanner"),
         QStringLiteral("Sistem Kasir dengan Pemindai Kode\nProduk")},
        {QStringLiteral("inventory"), QStringLiteral("Manajemen Produk & Persediaan")},
        {QStringLiteral("bar_chart"), QStringLiteral("Laporan Keuangan (Laba & Rugi)")},
        {QStringLiteral("memory"), QStringLiteral("Dilengkapi AI Assistant")},
    };
    // Pre-incremented, so the feature labels are numbered 1 to 4.
    int number = 0;
    for (const auto& [iconName, text] : features) {
        auto* line = new QHBoxLayout();
        line->setSpacing(16);
        auto* symbol = new QLabel(content);
        symbol->setFixedSize(44, 44);
        symbol->setAlignment(Qt::AlignCenter);
        symbol->setStyleSheet(
            QStringLiteral("background: rgba(255, 255, 255, 28); border-radius: 12px;"));
        symbol->setPixmap(icon(iconName, Qt::white, 24).pixmap(24, 24));
        line->addWidget(symbol, 0, Qt::AlignVCenter);
        auto* label = new QLabel(text, content);
        label->setObjectName(QStringLiteral("loginFeature%1").arg(++number));
        label->setFont(Theme::font(16, QFont::Medium));
        label->setStyleSheet(QStringLiteral("color: white;"));
        line->addWidget(label, 1, Qt::AlignVCenter);
        column->addLayout(line);
        column->addSpacing(20);
    }
    column->addStretch(1);

    outer->addStretch(1);
    outer->addWidget(content, 1000);
    outer->addStretch(1);
    return panel;
}

// The minimum width is the 420 px column plus the 24 px margins on each side. The column is
// centred horizontally by the stretches around it and vertically by the stretches before and after
// it in m_formPanelLayout; setEntranceProgress relies on that centring.
QWidget* LoginScreen::buildFormPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("loginFormPanel"));
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(QStringLiteral("#loginFormPanel { background: #ECEFF3; }"));
    panel->setMinimumWidth(kFormWidth + 48);

    m_formPanelLayout = new QVBoxLayout(panel);
    m_formPanelLayout->setContentsMargins(24, 24, 24, 24);
    m_formPanelLayout->addStretch(1);

    m_formColumn = new QWidget(panel);
    m_formColumn->setObjectName(QStringLiteral("loginFormColumn"));
    m_formColumn->setFixedWidth(kFormWidth);
    auto* column = new QVBoxLayout(m_formColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* heading = new QLabel(QStringLiteral("Selamat Datang"), m_formColumn);
    heading->setObjectName(QStringLiteral("loginHeading"));
    heading->setFont(Theme::font(30, QFont::Bold));
    heading->setStyleSheet(Theme::css(QStringLiteral("color: @onSurface;")));
    column->addWidget(heading);
    column->addSpacing(6);
    auto* subheading =
        new QLabel(QStringLiteral("Masuk ke akun Anda untuk melanjutkan"), m_formColumn);
    subheading->setObjectName(QStringLiteral("loginSubheading"));
    subheading->setFont(Theme::font(15, QFont::Normal));
    subheading->setStyleSheet(QStringLiteral("color: #6B7079;"));
    column->addWidget(subheading);
    column->addSpacing(28);

    auto* card = new Card(m_formColumn);
    card->setObjectName(QStringLiteral("loginCard"));
    auto* form = new QVBoxLayout(card);
    form->setContentsMargins(28, 28, 28, 28);
    form->setSpacing(6);

    m_email = new QLineEdit(card);
    m_email->setObjectName(QStringLiteral("emailField"));
    m_email->setAccessibleName(QStringLiteral("Email"));
    m_email->setPlaceholderText(QStringLiteral("Masukkan email"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_email->addAction(icon(QStringLiteral("mail_outline"), Theme::onSurfaceVariant()),
                       QLineEdit::LeadingPosition);
    form->addWidget(fieldLabel(QStringLiteral("Email"), m_email, card));
    form->addWidget(m_email);
    m_emailError = errorLabel(QStringLiteral("emailError"), card);
    form->addWidget(m_emailError);
    form->addSpacing(12);
    // Enter in the email field only moves focus to the password.
    connect(m_email, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(); });

    m_password = new QLineEdit(card);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setAccessibleName(QStringLiteral("Password"));
    m_password->setPlaceholderText(QStringLiteral("Masukkan password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->addAction(icon(QStringLiteral("lock_outline"), Theme::onSurfaceVariant()),
                          QLineEdit::LeadingPosition);
    QAction* eye =
        m_password->addAction(icon(QStringLiteral("visibility_off"), Theme::onSurfaceVariant()),
                              QLineEdit::TrailingPosition);
    eye->setObjectName(QStringLiteral("togglePasswordAction"));
    // Keeps the eye action's icon and tooltip in step with the echo mode, showing the crossed eye
    // while the password is hidden. The QToolButton that QLineEdit makes for the action is found
    // through its default action and given an object name, an accessible name and a pointer
    // cursor. This runs once here and after every toggle.
    const auto showEye = [this, eye] {
        const bool hidden = m_password->echoMode() == QLineEdit::Password;
        eye->setIcon(icon(hidden ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                          Theme::onSurfaceVariant()));
        const QString text =
            hidden ? QStringLiteral("Tampilkan password") : QStringLiteral("Sembunyikan password");
        eye->setToolTip(text);
        for (auto* button : m_password->findChildren<QToolButton*>()) {
            if (button->defaultAction() == eye) {
                button->setObjectName(QStringLiteral("togglePasswordButton"));
                button->setAccessibleName(text);
                button->setCursor(Qt::PointingHandCursor);
            }
        }
    };
    connect(eye, &QAction::triggered, this, [this, showEye] {
        m_password->setEchoMode(m_password->echoMode() == QLineEdit::Password
                                    ? QLineEdit::Normal
                                    : QLineEdit::Password);
        showEye();
    });
    showEye();
    form->addWidget(fieldLabel(QStringLiteral("Password"), m_password, card));
    form->addWidget(m_password);
    m_passwordError = errorLabel(QStringLiteral("passwordError"), card);
    form->addWidget(m_passwordError);
    form->addSpacing(10);
    // Enter here reaches submit even while the button is disabled, which is why submit checks the
    // loading state itself.
    connect(m_password, &QLineEdit::returnPressed, this, &LoginScreen::submit);

    auto* options = new QHBoxLayout();
    m_ingatSaya = new QCheckBox(QStringLiteral("Ingat Saya"), card);
    m_ingatSaya->setObjectName(QStringLiteral("ingatSayaCheckBox"));
    m_ingatSaya->setCursor(Qt::PointingHandCursor);
    options->addWidget(m_ingatSaya);
    options->addStretch(1);
    m_lupaPassword = new QPushButton(QStringLiteral("Lupa Password?"), card);
    m_lupaPassword->setObjectName(QStringLiteral("lupaPasswordLink"));
    m_lupaPassword->setFlat(true);
    m_lupaPassword->setCursor(Qt::PointingHandCursor);
    m_lupaPassword->setStyleSheet(Theme::css(QStringLiteral(
        "QPushButton { border: none; background: transparent; padding: 4px 2px; color: @seed; "
        "font-weight: 600; } QPushButton:hover { text-decoration: underline; }")));
    options->addWidget(m_lupaPassword);
    form->addLayout(options);
    form->addSpacing(18);
    connect(m_lupaPassword, &QPushButton::clicked, this, &LoginScreen::_lupaPassword);

    m_masuk = new QPushButton(QStringLiteral("MASUK"), card);
    m_masuk->setObjectName(QStringLiteral("masukButton"));
    m_masuk->setCursor(Qt::PointingHandCursor);
    m_masuk->setMinimumHeight(46);
    Theme::setPrimary(m_masuk);
    form->addWidget(m_masuk);
    // A layout inside the button itself centres the spinner on it; showLoading empties the
    // button's text while the spinner shows.
    auto* spinnerRow = new QHBoxLayout(m_masuk);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    m_spinner = new BusySpinner(20, m_masuk);
    m_spinner->setObjectName(QStringLiteral("masukSpinner"));
    m_spinner->setAccessibleName(QStringLiteral("Memuat"));
    m_spinner->setColor(Qt::white);
    m_spinner->hide();
    spinnerRow->addWidget(m_spinner, 0, Qt::AlignCenter);
    connect(m_masuk, &QPushButton::clicked, this, &LoginScreen::submit);

    column->addWidget(card);

    auto* centre = new QHBoxLayout();
    centre->addStretch(1);
    centre->addWidget(m_formColumn);
    centre->addStretch(1);
    m_formPanelLayout->addLayout(centre);
    m_formPanelLayout->addStretch(1);
    return panel;
}

// The setup runs on the first show only; later shows after a hide change nothing.
void LoginScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_email->setFocus();
    startEntrance();
    _loadSavedCredentials();
}

// setGraphicsEffect takes ownership of the effect and deletes it when it is replaced. Clearing the
// effect on finish therefore frees it, and m_fade is nulled to match.
void LoginScreen::startEntrance() {
    m_fade = new QGraphicsOpacityEffect(m_formColumn);
    m_formColumn->setGraphicsEffect(m_fade);
    m_entrance = new QVariantAnimation(this);
    m_entrance->setDuration(kEntranceMs);
    m_entrance->setStartValue(0.0);
    m_entrance->setEndValue(1.0);
    connect(m_entrance, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setEntranceProgress(value.toReal()); });
    connect(m_entrance, &QAbstractAnimation::finished, this, [this] {
        setEntranceProgress(1.0);
        // The effect draws the form off screen; once it is fully shown it is not needed.
        m_formColumn->setGraphicsEffect(nullptr);
        m_fade = nullptr;
    });
    // Applied before start so the first painted frame already shows the form transparent and
    // lowered.
    setEntranceProgress(0.0);
    m_entrance->start();
}

void LoginScreen::setEntranceProgress(qreal progress) {
    // OutCubic moves quickly at first and slows as the form settles.
    const qreal eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(progress);
    if (m_fade)
        m_fade->setOpacity(eased);
    // The column sits between two stretches, so twice the offset on top moves it down by one.
    const int offset = qRound(0.15 * m_formColumn->sizeHint().height() * (1.0 - eased));
    // Example with a 500 px column hint: at progress 0 the offset is 75, so the top margin is 174.
    // At progress 0.5 the eased value is 0.875, the offset rounds 9.375 to 9 and the margin is 42.
    // At progress 1 the margin is back to 24.
    m_formPanelLayout->setContentsMargins(24, 24 + 2 * offset, 24, 24);
}

void LoginScreen::showLoading() {
    const auto* auth = m_registry.find<AuthController>();
    // With no controller the screen counts as not loading.
    const bool loading = auth && auth->isLoading();
    m_masuk->setEnabled(!loading);
    m_masuk->setText(loading ? QString() : QStringLiteral("MASUK"));
    m_spinner->setVisible(loading);
}

// The email is trimmed, so spaces alone count as empty; the password is not, so spaces count as a
// password. Both error labels are set or cleared on every call, and focus goes to the first field
// that failed.
bool LoginScreen::validate() {
    const bool emailOk = !m_email->text().trimmed().isEmpty();
    const bool passwordOk = !m_password->text().isEmpty();
    setFieldError(m_email, m_emailError, emailOk ? QString() : QStringLiteral("Email wajib diisi"));
    setFieldError(m_password, m_passwordError,
                  passwordOk ? QString() : QStringLiteral("Password wajib diisi"));
    if (!emailOk)
        m_email->setFocus();
    else if (!passwordOk)
        m_password->setFocus();
    return emailOk && passwordOk;
}

void LoginScreen::submit() {
    const auto* auth = m_registry.find<AuthController>();
    // A submit while a login is already in progress is ignored.
    if (auth && auth->isLoading())
        return;
    _login();
}

QCoro::Task<void> LoginScreen::_loadSavedCredentials() {
    QPointer<LoginScreen> self(this);
    const RememberedLogin saved = co_await RememberedLoginService(m_registry).load();
    // The screen can be gone by the time the store answers.
    if (!self)
        co_return;
    // What the user typed while the store was being read is kept.
    if (saved.ingatSaya && !saved.email.isEmpty() && m_email->text().isEmpty() &&
        m_password->text().isEmpty()) {
        m_email->setText(saved.email);
        m_password->setText(saved.password);
        m_ingatSaya->setChecked(true);
        // With the login filled in, Enter is all that is left to press.
        const QWidget* focus = window()->focusWidget();
        // Focus moves to the password when it sits on the email, lies outside this screen, or is
        // on nothing at all. Focus the user has moved to another control here is left where it is.
        if (focus == m_email || !isAncestorOf(focus))
            m_password->setFocus();
    }
    // Set and signalled whether or not a login was filled in.
    m_credentialsLoaded = true;
    emit credentialsLoadedChanged();
}

QCoro::Task<void> LoginScreen::_login() {
    if (!validate())
        co_return;
    // The notice of an earlier attempt would be mistaken for this one's outcome.
    m_notice->hide();
    AuthController* auth = m_registry.find<AuthController>();
    if (!auth) {
        showLoginFailed(AuthController::loginFailedText());
        co_return;
    }
    QPointer<LoginScreen> self(this);
    // Read before the first await, so edits made while waiting do not change this attempt.
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    const bool remember = m_ingatSaya->isChecked();

    bool loggedIn = false;
    std::exception_ptr failure;
    // Cleared for each attempt and set only by _confirmReset, so that below it tells a declined
    // reset apart from a rejected password.
    m_resetDeclined = false;
    try {
        // The confirmer holds a QPointer rather than this, and answers false when the screen is
        // gone.
        AuthController::ResetConfirmer confirm = [self](LocalDataLoss loss) -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await self->_confirmReset(loss);
        };
        loggedIn = co_await auth->login(email, password, confirm);
    } catch (...) {
        // The exception is kept rather than handled here, so nothing touches the screen before
        // self is checked. It is rethrown afterwards only to sort it by type.
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const AccountException& error) {
            _showAccountDialog(error);
        } catch (const std::exception& error) {
            showLoginFailed(errorText(error));
        }
        co_return;
    }
    // A declined reset is reported as a cancellation, not a failure, and the stored login is left
    // as it is.
    if (!loggedIn && m_resetDeclined) {
        notify::info(m_registry, QStringLiteral("Login dibatalkan, data lokal tidak diubah"));
        co_return;
    }
    if (!loggedIn) {
        // For wrong credentials, the remember box is unticked and the stored login cleared before
        // the notice shows.
        m_ingatSaya->setChecked(false);
        co_await RememberedLoginService(m_registry).clear();
        if (!self)
            co_return;
        showLoginFailed(QStringLiteral("Email atau password salah"));
        co_return;
    }
    // On success, the trimmed email, the password and the remember flag go to the service before
    // the main layout opens.
    co_await RememberedLoginService(m_registry).save(email, password, remember);
    if (!self)
        co_return;
    openMainLayout();
}

// The dialog is parented to this screen and its answer awaited; its message names the local data
// that would be lost and where the current data is copied first. A refusal recorded in
// m_resetDeclined is what makes _login show a cancellation instead of the wrong-password notice.
QCoro::Task<bool> LoginScreen::_confirmReset(LocalDataLoss loss) {
    QPointer<LoginScreen> self(this);
    auto* dialog = new ConfirmDialog(
        QStringLiteral("Ganti Akun?"),
        QStringLiteral("Akun lain terakhir login di komputer ini. Data lokalnya akan dihapus, "
                       "termasuk transaksi yang belum terkirim ke server: %1.\n\nData saat ini "
                       "disalin dulu ke:\n%2")
            .arg(loss.describe(), loss.safetyBackupPath),
        QStringLiteral("Hapus dan Masuk"), this);
    dialog->setObjectName(QStringLiteral("gantiAkunDialog"));
    const bool agreed = co_await answerOf(dialog) == QDialog::Accepted;
    if (!self)
        co_return false;
    m_resetDeclined = !agreed;
    co_return agreed;
}

void LoginScreen::openMainLayout() {
    // Hands the navigator a new MainLayout built on the same registry and navigator.
    m_navigator.replace(std::make_unique<MainLayout>(m_registry, m_navigator));
}

void LoginScreen::showLoginFailed(const QString& message) {
    m_notice->showMessage(message);
}

void LoginScreen::_showAccountDialog(const std::exception& error) {
    const std::optional<AccountDialog::Kind> kind = AccountDialog::kindOf(error);
    // An exception that kindOf does not recognise still gets the notice, with its error text.
    if (!kind) {
        showLoginFailed(errorText(error));
        return;
    }
    auto* dialog = new AccountDialog(*kind, errorText(error), this);
    dialog->present();
}

// In order: a configured preference that is an http or https address with a host; else a valid
// cloud origin; else the API base URL with its path and query removed; else the default origin.
// The last three get the forgot-password path appended.
QUrl LoginScreen::forgotPasswordUrl() const {
    if (const Preferences* preferences = m_registry.find<Preferences>()) {
        const QUrl configured(preferences->value(forgotPasswordUrlKey()).toString().trimmed());
        if (isWebAddress(configured))
            return configured;
    }
    QUrl origin;
    if (const CloudOrigin* cloud = m_registry.find<CloudOrigin>(); cloud && cloud->isValid())
        origin = cloud->url();
    else if (const ApiService* api = m_registry.find<ApiService>())
        origin = api->baseUrl().adjusted(QUrl::RemovePath | QUrl::RemoveQuery);
    else
        origin = QUrl(CloudOrigin::defaultOrigin());
    // Trailing slashes are stripped before the suffix is added, so a path of "/app//" becomes
    // "/app/forgot-password" and an empty path becomes "/forgot-password".
    QString path = origin.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    origin.setPath(path + QStringLiteral("/forgot-password"));
    return origin;
}

void LoginScreen::_lupaPassword() {
    _openUrl(forgotPasswordUrl());
}

void LoginScreen::_openUrl(const QUrl& url) {
    UrlLauncher* launcher = m_registry.find<UrlLauncher>();
    Notifier* notifier = m_registry.find<Notifier>();
    // Failures are reported only through the Notifier; without one they pass without a message.
    const auto fail = [&](const QString& reason) {
        if (notifier)
            notifier->error(QStringLiteral("Tidak bisa membuka browser: ") + reason);
    };
    if (!launcher) {
        // Without a launcher, the address itself is given as the reason.
        fail(url.toString());
        return;
    }
    // The desktop launcher has one way of opening an address; a refusal is tried once more
    // before the user is told.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A false return and a thrown exception both count as a refusal, and only the second
        // attempt's refusal is reported. A throw followed by a false reports the address; a false
        // followed by a throw reports the exception's text.
        try {
            if (launcher->open(url))
                return;
            if (attempt == 1)
                fail(url.toString());
        } catch (const std::exception& error) {
            if (attempt == 1)
                fail(errorText(error));
        }
    }
}
