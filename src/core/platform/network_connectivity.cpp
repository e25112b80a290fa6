#include "core/platform/network_connectivity.h"

#include <QNetworkInformation>

NetworkConnectivity::NetworkConnectivity(QObject* parent) : Connectivity(parent) {
    if (!QNetworkInformation::loadDefaultBackend())
        return;
    auto* info = QNetworkInformation::instance();
    if (!info)
        return;
    const auto reachable = [](QNetworkInformation::Reachability r) {
        return r == QNetworkInformation::Reachability::Online ||
               r == QNetworkInformation::Reachability::Site ||
               r == QNetworkInformation::Reachability::Local ||
               r == QNetworkInformation::Reachability::Unknown;
    };
    m_online = reachable(info->reachability());
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            [this, reachable](QNetworkInformation::Reachability r) {
                const bool online = reachable(r);
                if (online == m_online)
                    return;
                m_online = online;
                emit onlineChanged(online);
            });
}

bool NetworkConnectivity::isOnline() const {
    return m_online;
}
