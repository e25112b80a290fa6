#include "gui/app/navigator.h"

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("navigator"));
}

QWidget* Navigator::top() const {
    return count() ? widget(count() - 1) : nullptr;
}

void Navigator::pushScreen(std::unique_ptr<QWidget> screen) {
    QWidget* raw = screen.release();
    addWidget(raw);
    setCurrentWidget(raw);
    // A screen that put the focus in one of its fields as it was shown keeps it there; a keyboard
    // user types into that field without a click.
    if (!raw->isAncestorOf(raw->window()->focusWidget()))
        raw->setFocus();
}

void Navigator::replaceScreen(std::unique_ptr<QWidget> screen) {
    QWidget* old = top();
    pushScreen(std::move(screen));
    if (old)
        release(old);
}

bool Navigator::pop() {
    if (count() < 2)
        return false;
    QWidget* old = top();
    release(old);
    setCurrentIndex(count() - 1);
    return true;
}

void Navigator::release(QWidget* screen) {
    removeWidget(screen);
    screen->hide();
    emit screenRemoved(screen);
    screen->deleteLater();
}
