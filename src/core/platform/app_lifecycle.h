#pragma once

#include <QObject>

// Tells whether the application is in the foreground. The desktop program forwards
// QGuiApplication::applicationStateChanged; tests drive a manual one.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AppLifecycle() override = default;
    virtual Qt::ApplicationState state() const = 0;

signals:
    void stateChanged(Qt::ApplicationState state);
};
