#pragma once

#include "core/platform/connectivity.h"

// Connectivity from the platform's own watcher (QNetworkInformation). When no backend is
// available the machine is taken to be online, so work is attempted and fails on its own.
class NetworkConnectivity final : public Connectivity {
    Q_OBJECT
public:
    explicit NetworkConnectivity(QObject* parent = nullptr);
    bool isOnline() const override;

private:
    bool m_online = true;
};
