/*
 * Copies one value between a control and its defaults key, in either direction. The key lives in
 * the base class, while each subclass holds a control of its own and overrides load() and save(),
 * so a key change or onChanged() in the base reaches that control through the virtual calls.
 * Attaching a control loads nothing: set it before the key, or call load() afterwards.
 */
#include "foundation/utilities/NXUserDefaultsUIConnect.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"

NXUserDefaultsUISwitchConnect::NXUserDefaultsUISwitchConnect(platform::UserDefaults* defaults)
    : defaults_(defaults ? defaults : &platform::UserDefaults::standardUserDefaults()) {}

void NXUserDefaultsUISwitchConnect::setDefaultEntry(std::string key) {
    defaultEntry_ = std::move(key);
    load();
}

void NXUserDefaultsUISwitchConnect::load() {
    if (switchButton_)
        switchButton_->setOn(defaults().boolForKey(defaultEntry_));
}

void NXUserDefaultsUISwitchConnect::save() {
    // The state is stored as the integer 1 or 0, and load() reads it back as a bool.
    if (switchButton_)
        defaults().setIntegerForKey(switchButton_->isOn() ? 1 : 0, defaultEntry_);
}

void NXUserDefaultsUISwitchConnect::onChanged() {
    if (immediateSave_)
        save();
}

void NXUserDefaultsUISliderConnect::load() {
    if (sliderButton())
        sliderButton()->setValue(defaults().floatForKey(defaultEntry()));
}

void NXUserDefaultsUISliderConnect::save() {
    if (sliderButton())
        defaults().setFloatForKey(sliderButton()->value(), defaultEntry());
}

void NXUserDefaultsUITextFieldConnect::load() {
    if (textFieldButton())
        textFieldButton()->setText(defaults().stringForKey(defaultEntry()).value_or(""));
}

void NXUserDefaultsUITextFieldConnect::save() {
    if (textFieldButton())
        defaults().setObjectForKey(textFieldButton()->text(), defaultEntry());
}
