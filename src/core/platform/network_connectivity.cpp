/*
 * Tracks online state from QNetworkInformation. m_online starts true; when no backend loads or no
 * instance exists, it stays true and onlineChanged is never emitted. Otherwise update sets the
 * first state and reruns on every reachability or medium change, emitting only when the result
 * flips.
 */
#include "core/platform/network_connectivity.h"

NetworkConnectivity::NetworkConnectivity(QObject* parent) : Connectivity(parent) {
    if (!QNetworkInformation::loadDefaultBackend())
        return;
    auto* info = QNetworkInformation::instance();
    if (!info)
        return;
    // Runs before any slot is connected, so a change from the initial true is stored but reaches
    // no listener.
    update();
    connect(info, &QNetworkInformation::reachabilityChanged, this, &NetworkConnectivity::update);
    connect(info, &QNetworkInformation::transportMediumChanged, this, &NetworkConnectivity::update);
}

bool NetworkConnectivity::countsAsOnline(QNetworkInformation::Reachability reachability,
                                         QNetworkInformation::TransportMedium medium,
                                         bool mediumKnown) {
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    if (reachability == R::Disconnected)
        return false;
    // The backend cannot tell the medium, so reachability alone decides.
    if (!mediumKnown)
        return true;
    // E.g. a reachable network over Bluetooth, or one whose medium is unknown, counts as offline.
    return medium == M::WiFi || medium == M::Cellular || medium == M::Ethernet;
}

void NetworkConnectivity::update() {
    const auto* info = QNetworkInformation::instance();
    const bool online =
        countsAsOnline(info->reachability(), info->transportMedium(),
                       info->supports(QNetworkInformation::Feature::TransportMedium));
    // Repeated signals with the same outcome emit nothing.
    if (online == m_online)
        return;
    m_online = online;
    emit onlineChanged(online);
}

bool NetworkConnectivity::isOnline() const {
    return m_online;
}
