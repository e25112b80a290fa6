/*
 * Implements Notifier with one toast at a time. show and showTitled both go through replaceToast,
 * which removes the current toast without animation, picks a window and builds the next
 * ToastWidget on it with the display time and slide time. The current toast is held in a QPointer,
 * so it reads null once that toast has deleted itself. Display times are kept per kind in a
 * four-entry array.
 */
#include "gui/widgets/snackbar_helper.h"

#include "gui/widgets/toast_widget.h"

#include <QApplication>
#include <QDebug>
#include <QWidget>

namespace {

// The kind's underlying value is used as the index into m_durations.
std::size_t indexOf(Notifier::Kind kind) {
    return static_cast<std::size_t>(kind);
}

} // namespace

AppSnackbar::AppSnackbar(QObject* parent) : QObject(parent) {
    // Each of the four kinds starts at its default: 4000 ms for Error and 3000 ms for the others.
    for (const Kind kind : {Kind::Sukses, Kind::Error, Kind::Info, Kind::Peringatan})
        m_durations[indexOf(kind)] = defaultDisplayDuration(kind);
}

AppSnackbar::~AppSnackbar() {
    // Removes a toast still on screen at once, without sliding, so none stays on screen after this
    // object goes.
    if (m_current)
        m_current->dismissNow();
}

int AppSnackbar::defaultDisplayDuration(Kind kind) {
    return kind == Kind::Error ? 4000 : 3000;
}

int AppSnackbar::displayDuration(Kind kind) const {
    return m_durations[indexOf(kind)];
}

void AppSnackbar::setDisplayDuration(Kind kind, int ms) {
    m_durations[indexOf(kind)] = ms;
}

void AppSnackbar::setHost(QWidget* window) {
    m_host = window;
}

QWidget* AppSnackbar::host() const {
    return m_host;
}

ToastWidget* AppSnackbar::currentToast() const {
    return m_current;
}

void AppSnackbar::closeCurrent() {
    if (m_current)
        m_current->dismiss();
}

QWidget* AppSnackbar::targetWindow() const {
    // The order of choice is the host while it is visible, then the active window, then the first
    // visible top-level window that is not a popup, tooltip or splash screen.
    if (m_host && m_host->isVisible())
        return m_host;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && type != Qt::Popup && type != Qt::ToolTip &&
            type != Qt::SplashScreen)
            return window;
    }
    return nullptr;
}

void AppSnackbar::show(Kind kind, const QString& message) {
    if (ToastWidget* toast = replaceToast(kind, message, displayDuration(kind)))
        toast->present();
}

void AppSnackbar::showTitled(Kind kind, const QString& title, const QString& message,
                             int durationMs) {
    // A duration of zero or less falls back to the kind's setting: showTitled(Error, title,
    // message, 0) shows for 4000 ms unless setDisplayDuration changed it.
    ToastWidget* toast =
        replaceToast(kind, message, durationMs > 0 ? durationMs : displayDuration(kind));
    if (!toast) {
        // With no window, replaceToast has already logged the message; the title is logged as
        // well.
        qDebug().noquote() << "[Toast]" << title;
        return;
    }
    toast->setTitle(title);
    toast->present();
}

ToastWidget* AppSnackbar::replaceToast(Kind kind, const QString& message, int durationMs) {
    if (m_current) {
        // dismissNow rather than dismiss, so two toasts are never on screen together, not even
        // while the old one would slide out.
        m_current->dismissNow();
        m_current.clear();
    }
    QWidget* window = targetWindow();
    if (!window) {
        // Nothing on screen to carry it (start-up, shut-down): keep the message in the log.
        qDebug().noquote() << "[Toast]" << message;
        return nullptr;
    }
    auto* toast = new ToastWidget(kind, message, window);
    toast->setDisplayDuration(durationMs);
    toast->setSlideDuration(m_slideMs);
    m_current = toast;
    return toast;
}
