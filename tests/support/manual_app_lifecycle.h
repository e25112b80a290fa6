#pragma once

#include "core/platform/app_lifecycle.h"

// An application lifecycle the test moves between foreground and background.
class ManualAppLifecycle final : public AppLifecycle {
    Q_OBJECT
public:
    using AppLifecycle::AppLifecycle;
    Qt::ApplicationState state() const override { return m_state; }
    void setState(Qt::ApplicationState state) {
        if (state == m_state)
            return;
        m_state = state;
        emit stateChanged(state);
    }
    // Into the background and back.
    void resume() {
        setState(Qt::ApplicationInactive);
        setState(Qt::ApplicationActive);
    }

private:
    Qt::ApplicationState m_state = Qt::ApplicationActive;
};
