/*
 * Relays QGuiApplication's state: state() reads it directly, and each change is re-emitted as
 * stateChanged.
 */
#include "gui/platform/qt_app_lifecycle.h"

#include <QGuiApplication>

QtAppLifecycle::QtAppLifecycle(QObject* parent) : AppLifecycle(parent) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AppLifecycle::stateChanged);
}

Qt::ApplicationState QtAppLifecycle::state() const {
    return QGuiApplication::applicationState();
}
