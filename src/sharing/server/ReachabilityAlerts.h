#pragma once
// The Wi-Fi check made before the Wi-Fi upload dialog opens. Connected
// means the machine has a LAN IPv4 address, so a cabled desktop passes.

class AlertService;

class ReachabilityAlerts {
public:
    static constexpr const char* kNotConnectedText =
        "You are not connected to a Wi-Fi network. Please connect and retry.";

    // True when connected; otherwise shows the alert and answers false.
    static bool isConnetedToWiFiNetworkAlertIfNot(AlertService& alerts);
    // No title, the text above and one "Cancel" button without action.
    static void alertWifiNotConnected(AlertService& alerts);
};
