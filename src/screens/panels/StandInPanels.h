#pragma once
// The long-lived panels still bare until their own screens arrive: each
// shows its layout file of the same name.

#include "screens/panels/DJModalViewController.h"
#include "screens/panels/SettingsViewController.h"

class HelpViewController : public DJModalViewController {
public:
    using DJModalViewController::DJModalViewController;
};

class InfoViewController : public DJModalViewController {
public:
    using DJModalViewController::DJModalViewController;
};

class InfoLegalViewController : public DJModalViewController {
public:
    using DJModalViewController::DJModalViewController;
};

class WebAccountController : public DJModalViewController {
public:
    using DJModalViewController::DJModalViewController;
    void openUrlPage(std::string const& url) { lastUrl_ = url; }
    std::string const& lastUrl() const { return lastUrl_; }

private:
    std::string lastUrl_;
};

void registerStandInPanels();
