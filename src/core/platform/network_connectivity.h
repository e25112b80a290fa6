#pragma once

#include "core/platform/connectivity.h"

#include <QNetworkInformation>

// Connectivity from the platform's own watcher (QNetworkInformation). Online means a reachable
// network over Wi-Fi, mobile data or Ethernet; a VPN alone, Bluetooth or no network count as
// offline. A backend that cannot tell the medium is judged by reachability alone, and without
// any backend the machine is taken to be online, so work is attempted and fails on its own.
class NetworkConnectivity final : public Connectivity {
    Q_OBJECT
public:
    explicit NetworkConnectivity(QObject* parent = nullptr);
    bool isOnline() const override;

    // `medium` is ignored when the backend cannot tell it (`mediumKnown` false).
    static bool countsAsOnline(QNetworkInformation::Reachability reachability,
                               QNetworkInformation::TransportMedium medium, bool mediumKnown);

private:
    void update();

    bool m_online = true;
};
