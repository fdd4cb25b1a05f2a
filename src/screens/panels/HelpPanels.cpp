/*
 * Makes the four help and information panels available by name: first the outlets and actions of
 * their layouts, then a factory under each class name for createByClassName.
 */
#include "screens/panels/HelpPanels.h"

void registerHelpPanels() {
    HelpViewController::registerLayoutClasses();
    InfoViewController::registerLayoutClasses();
    InfoLegalViewController::registerLayoutClasses();
    WebAccountController::registerLayoutClasses();
    DJModalViewController::registerClass<HelpViewController>("HelpViewController");
    DJModalViewController::registerClass<InfoViewController>("InfoViewController");
    DJModalViewController::registerClass<InfoLegalViewController>("InfoLegalViewController");
    DJModalViewController::registerClass<WebAccountController>("WebAccountController");
}
