/*
 * Treats any current LAN address as a connection; without one it shows an alert before answering
 * false, so the caller need not report it.
 */
#include "sharing/server/ReachabilityAlerts.h"

#include "model/services/AlertService.h"
#include "platform/net/LanAddress.h"

bool ReachabilityAlerts::isConnetedToWiFiNetworkAlertIfNot(AlertService& alerts) {
    if (platform::net::LanAddress::current())
        return true;
    alertWifiNotConnected(alerts);
    return false;
}

void ReachabilityAlerts::alertWifiNotConnected(AlertService& alerts) {
    AlertRequest alert;
    alert.message = kNotConnectedText;
    alert.buttonCancel = "Cancel";
    alerts.show(alert);
}
