#include "widgets/buttons/UXButtonsLayout.h"

#include "platform/ui/LayoutLoader.h"
#include "widgets/buttons/UXSwitches.h"

using platform::ui::LayoutRegistry;

void registerUXButtonLayoutClasses() {
    LayoutRegistry::registerClass<UXButton>("UXButton");
    LayoutRegistry::registerClass<UXSwitch>("UXSwitch");
    LayoutRegistry::registerClass<UXRowButton>("UXRowButton");
    LayoutRegistry::registerClass<UXRadioSingle>("UXRadioSingle");
    LayoutRegistry::registerClass<UXButtonHold>("UXButtonHold");
    // Loaded from a file, a light has no flash length until its owner sets one.
    LayoutRegistry::registerClass("UXImageBlink", [] {
        auto blink = std::make_shared<UXImageBlink>();
        blink->setBlinkTimeSeconds(0);
        return blink;
    });
}
