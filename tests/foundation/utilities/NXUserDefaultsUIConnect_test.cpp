/*
 * Checks the objects that tie a switch, a slider and a text field to a key in a user defaults
 * store. Each connector gets the store when built, then its control, then the key; setting the key
 * loads the stored value into the control, and save() writes the control's value back. onChanged()
 * stores the value only once immediate saving is turned on.
 */
#include "foundation/utilities/NXUserDefaultsUIConnect.h"

#include <gtest/gtest.h>

#include "platform/defaults/UserDefaults.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "support/TempFolder.h"

using namespace platform::ui;

namespace {

struct NXUserDefaultsUIConnectTest : ::testing::Test {
    // Must stay declared before defaults: members are built in order, and the store's path is made
    // from this folder.
    orbel::test::TempFolder folder{"defaults"};
    platform::UserDefaults defaults{folder / "defaults.plist"};
};

}  // namespace

TEST_F(NXUserDefaultsUIConnectTest, EachControlLoadsAndSavesItsKey) {
    defaults.setBoolForKey(true, "on");
    defaults.setFloatForKey(0.25f, "level");
    defaults.setObjectForKey(std::string("DJ"), "name");

    NXUserDefaultsUISwitchConnect sw(&defaults);
    sw.setSwitchButton(std::make_shared<Switch>());
    sw.setDefaultEntry("on");
    EXPECT_TRUE(sw.switchButton()->isOn());
    NXUserDefaultsUISliderConnect slider(&defaults);
    slider.setSliderButton(std::make_shared<Slider>());
    slider.setDefaultEntry("level");
    EXPECT_FLOAT_EQ(slider.sliderButton()->value(), 0.25f);
    NXUserDefaultsUITextFieldConnect text(&defaults);
    text.setTextFieldButton(std::make_shared<TextField>());
    text.setDefaultEntry("name");
    EXPECT_EQ(text.textFieldButton()->text(), "DJ");

    sw.switchButton()->setOn(false);
    slider.sliderButton()->setValue(0.75f);
    text.textFieldButton()->setText("Night");
    sw.save();
    slider.save();
    text.save();
    EXPECT_EQ(defaults.integerForKey("on"), 0);
    EXPECT_FLOAT_EQ(defaults.floatForKey("level"), 0.75f);
    EXPECT_EQ(defaults.stringForKey("name"), "Night");

    // Keys with nothing stored show the empty values.
    text.setDefaultEntry("missing");
    EXPECT_EQ(text.textFieldButton()->text(), "");
    sw.setDefaultEntry("missing");
    EXPECT_FALSE(sw.switchButton()->isOn());
}

TEST_F(NXUserDefaultsUIConnectTest, OnChangedSavesOnlyWithImmediateSave) {
    NXUserDefaultsUISwitchConnect sw(&defaults);
    sw.setSwitchButton(std::make_shared<Switch>());
    sw.setDefaultEntry("on");
    sw.switchButton()->setOn(true);
    sw.onChanged();
    // Asks for the object rather than a number or a bool, so that an absent key is told apart from
    // a stored "off".
    EXPECT_FALSE(defaults.objectForKey("on"));
    sw.setImmediateSave(true);
    sw.onChanged();
    EXPECT_EQ(defaults.integerForKey("on"), 1);

    // No setSliderButton() call here: both loading and saving have to cope with a connector that
    // has no control.
    NXUserDefaultsUISliderConnect unbound(&defaults);
    unbound.setDefaultEntry("level");
    unbound.save();
    EXPECT_FALSE(defaults.objectForKey("level")) << "no control, nothing stored";
}
