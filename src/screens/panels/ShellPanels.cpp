/*
 * Maps five class names to panel types, after the layout classes of four of them have been
 * registered.
 */
#include "screens/panels/ShellPanels.h"

void registerShellPanels() {
    HelpViewController::registerLayoutClasses();
    InfoViewController::registerLayoutClasses();
    InfoLegalViewController::registerLayoutClasses();
    WebAccountController::registerLayoutClasses();
    // The string is the lookup key and the compiler doesn't check it against the type, so both
    // must be renamed together.
    DJModalViewController::registerClass<SettingsViewController>("SettingsViewController");
    DJModalViewController::registerClass<HelpViewController>("HelpViewController");
    DJModalViewController::registerClass<InfoViewController>("InfoViewController");
    DJModalViewController::registerClass<InfoLegalViewController>("InfoLegalViewController");
    DJModalViewController::registerClass<WebAccountController>("WebAccountController");
}
