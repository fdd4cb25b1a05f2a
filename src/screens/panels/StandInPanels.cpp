#include "screens/panels/StandInPanels.h"

#include "model/center/AppCenter.h"
#include "model/services/MainControllerService.h"

void SettingsViewController::didEndModalViewShowSequence() {
    DJModalViewController::didEndModalViewShowSequence();
    if (auto* main = AppCenter::mainController())
        main->setDisplayLinkInterval(1);
}

void registerStandInPanels() {
    DJModalViewController::registerClass<SettingsViewController>("SettingsViewController");
}
