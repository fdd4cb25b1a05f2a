#include "screens/panels/StandInPanels.h"

#include "model/center/AppCenter.h"
#include "model/services/MainControllerService.h"

void registerStandInPanels() {
    DJModalViewController::registerClass<SettingsViewController>("SettingsViewController");
    DJModalViewController::registerClass<HelpViewController>("HelpViewController");
    DJModalViewController::registerClass<InfoViewController>("InfoViewController");
    DJModalViewController::registerClass<InfoLegalViewController>("InfoLegalViewController");
    DJModalViewController::registerClass<WebAccountController>("WebAccountController");
}
