/*
 * Ties each widget class to the string a layout names it by; registration must precede loading
 * such a layout, and a subclass needs its own entry because the lookup goes by name, not by
 * inheritance.
 */
#include "widgets/knobs/UXKnobsLayout.h"

#include "platform/ui/LayoutLoader.h"
#include "widgets/knobs/UXKnob.h"
#include "widgets/knobs/UXLevel.h"
#include "widgets/knobs/UXLevelCursor.h"
#include "widgets/knobs/UXTriSwitch.h"

using platform::ui::LayoutRegistry;

void registerUXKnobLayoutClasses() {
    LayoutRegistry::registerClass<UXKnob>("UXKnob");
    LayoutRegistry::registerClass<UXKnobTrigger>("UXKnobTrigger");
    LayoutRegistry::registerClass<UXLevel>("UXLevel");
    LayoutRegistry::registerClass<UXBarLevel>("UXBarLevel");
    LayoutRegistry::registerClass<UXLevelCursor>("UXLevelCursor");
    LayoutRegistry::registerClass<UXLevelCursorVerticalBottom>("UXLevelCursorVerticalBottom");
    LayoutRegistry::registerClass<UXTriSwitch>("UXTriSwitch");
}
