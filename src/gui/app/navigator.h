#pragma once

#include <QStackedWidget>

#include <memory>

// The window's stack of screens. Screens are opened by pushing or replacing them; the screen on
// top is the one shown. A removed screen is released once control returns to the event loop,
// so a screen may replace itself from its own handlers.
class Navigator final : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);

    template <class T> T* push(std::unique_ptr<T> screen) {
        T* raw = screen.get();
        pushScreen(std::move(screen));
        return raw;
    }
    // Releases the screen on top and shows `screen` in its place.
    template <class T> T* replace(std::unique_ptr<T> screen) {
        T* raw = screen.get();
        replaceScreen(std::move(screen));
        return raw;
    }
    // Releases the screen on top; the one below shows again. Refused (false) for the last one.
    bool pop();

    QWidget* top() const;
    int depth() const { return count(); }

signals:
    // A screen left the stack; it is deleted right after. Controllers that belong to it are
    // released here.
    void screenRemoved(QWidget* screen);

private:
    void pushScreen(std::unique_ptr<QWidget> screen);
    void replaceScreen(std::unique_ptr<QWidget> screen);
    void release(QWidget* screen);
};
