/*
 * Registers the settings panel alone, under the name registerShellPanels also uses.
 */
#include "screens/panels/StandInPanels.h"

#include "model/center/AppCenter.h"
#include "model/services/MainControllerService.h"

void registerStandInPanels() {
    DJModalViewController::registerClass<SettingsViewController>("SettingsViewController");
}
