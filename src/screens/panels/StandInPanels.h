#pragma once
// The settings panel, bare until its own screen arrives: it shows its
// layout file of the same name.

#include "screens/panels/DJModalViewController.h"

class SettingsViewController : public DJModalViewController {
public:
    using DJModalViewController::DJModalViewController;
    bool isPanelBelowTopBar() const override { return true; }
    // The settings panel shows live meters and the top bar: full rate.
    void didEndModalViewShowSequence() override;
};

void registerStandInPanels();
