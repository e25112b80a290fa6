#pragma once

#include "core/platform/app_lifecycle.h"

// The program's lifecycle as the windowing system reports it: active while one of its windows
// has the focus, inactive, hidden or suspended otherwise.
class QtAppLifecycle final : public AppLifecycle {
    Q_OBJECT
public:
    // Needs the QGuiApplication to exist.
    explicit QtAppLifecycle(QObject* parent = nullptr);
    Qt::ApplicationState state() const override;
};
