/*
 * Checks how the button widgets turn set values, touches and elapsed time into highlights, stored
 * values and control events. Widgets that are touched go through place() with a frame, so that the
 * points given to window fall on them or beside them. watch() has to come before the action under
 * test, because log and events() hold what watched controls have sent; log is cleared wherever a
 * test starts a new expectation. wait() moves the time on which long presses, hold repeats and
 * blinks depend.
 */
#include "widgets/buttons/UXSwitches.h"

#include "platform/ui/Image.h"
#include "widgets/support/ControlProbe.h"

using namespace platform::ui;
using namespace platform::ui::ControlEvent;
using orbel::test::SentEvent;

namespace {

class Counter {
public:
    void fire() { ++count; }
    int count = 0;
};

class UXButtonTest : public orbel::test::ControlProbe {};

TEST_F(UXButtonTest, ValuesLightTheButtonWithoutEvents) {
    struct Case {
        char const* name;
        std::shared_ptr<UXButton> button;
        float value;
        bool lit;
    };
    // A plain or row button lights at values well short of 1 (0.01, 0.5), while a switch or radio
    // stays dark at 0.5 and the switch lights at 1.
    std::vector<Case> const cases = {
        {"button at 0.01", std::make_shared<UXButton>(), 0.01f, true},
        {"button at 0", std::make_shared<UXButton>(), 0, false},
        {"switch at 0.5", std::make_shared<UXSwitch>(), 0.5f, false},
        {"switch at 1", std::make_shared<UXSwitch>(), 1, true},
        {"radio at 0.5", std::make_shared<UXRadioSingle>(), 0.5f, false},
        {"row button at 0.5", std::make_shared<UXRowButton>(), 0.5f, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        watch(*c.button);
        c.button->setValue(c.value);
        // Exact equality is meant: the value is kept as given, even by a switch that shows 0.5 as
        // off.
        EXPECT_EQ(c.button->value(), c.value);
        EXPECT_EQ(c.button->isHighlighted(), c.lit);
    }
    // One check after the loop is enough, since log gathers from all the watched buttons. A value
    // set from code must not look like a user's change.
    EXPECT_TRUE(log.empty());
}

TEST_F(UXButtonTest, LongPressFiresOnceWhileTheFingerIsDown) {
    auto button = place(std::make_shared<UXButton>(), {0, 0, 100, 100});
    auto target = std::make_shared<Counter>();
    button->setTimerActionTargetWithSelectorWithinSeconds(target, &Counter::fire, 10);

    // Lifting at 9.9 s, just short of the 10, must drop the pending timer; the 20 s wait would
    // expose one left running.
    window->touchDown(1, {50, 50});
    wait(9.9);
    window->touchUp(1, {50, 50});
    wait(20);
    EXPECT_EQ(target->count, 0);

    window->touchDown(1, {50, 50});
    wait(10);
    EXPECT_EQ(target->count, 1);
    EXPECT_TRUE(button->isTracking());  // the touch goes on
    // The finger is now down for 40 s, four times the limit, and the count is still 1: the timer
    // does not repeat.
    wait(30);
    window->touchUp(1, {50, 50});
    EXPECT_EQ(target->count, 1);

    window->touchDown(1, {50, 50});
    window->cancelAllTouches();
    wait(20);
    EXPECT_EQ(target->count, 1);

    // Targets are not owned: a gone target makes the press an ordinary one.
    target.reset();
    window->touchDown(1, {50, 50});
    EXPECT_EQ(button->clickTimeout(), nullptr);
    wait(20);
    window->touchUp(1, {50, 50});
}

TEST_F(UXButtonTest, PlainButtonSendsThePlatformEventsAndNoValue) {
    auto button = place(std::make_shared<UXButton>(), {0, 0, 100, 100});
    watch(*button);
    window->touchDown(1, {50, 50});
    window->touchMove(1, {60, 60});
    window->touchUp(1, {60, 60});
    window->touchDown(1, {50, 50});
    // The point lies far outside the 100-point square, hence TouchUpOutside for this press. The
    // move inside the button during the first press adds no event.
    window->touchUp(1, {300, 400});
    EXPECT_EQ(events(), (std::vector<unsigned>{TouchDown, TouchUpInside, TouchDown, TouchUpOutside}));
    EXPECT_EQ(button->value(), 0);
}

TEST_F(UXButtonTest, SwitchAndRowButtonSendTheirOwnEvents) {
    auto toggle = place(std::make_shared<UXSwitch>(), {0, 0, 100, 100});
    auto row = place(std::make_shared<UXRowButton>(), {0, 200, 100, 100});
    watch(*toggle);
    // Starting from on makes the first touch switch off, and the value flips at touch down, before
    // the finger lifts.
    toggle->setValue(1);
    window->touchDown(1, {50, 50});
    EXPECT_EQ(toggle->value(), 0);
    EXPECT_FALSE(toggle->isHighlighted());
    window->touchUp(1, {300, 450});  // wherever the finger is
    wait(1);
    tap({50, 50});
    EXPECT_EQ(toggle->value(), 1);
    EXPECT_EQ(events(), (std::vector<unsigned>{ValueChanged, TouchUpInside, ValueChanged, TouchUpInside}));

    log.clear();
    watch(*row);
    tap({50, 250});
    // ValueChanged is sent although the value ends at 0, so a listener learns of the tap from the
    // event and not from the value afterwards.
    EXPECT_EQ(events(), (std::vector<unsigned>{ValueChanged, TouchUpInside}));
    EXPECT_EQ(row->value(), 0);

    log.clear();
    toggle->setEnabled(false);
    tap({50, 50});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(toggle->value(), 1);
}

TEST_F(UXButtonTest, RadioFamilyKeepsOneMemberOn) {
    std::vector<std::shared_ptr<UXRadioSingle>> members;
    for (int tag = 0; tag < 3; ++tag) {
        // Member i has tag i and covers x from i * 100 to i * 100 + 100, so a touch at x = 250
        // lands on tag 2.
        auto m = place(std::make_shared<UXRadioSingle>(), {float(tag) * 100, 0, 100, 100});
        m->setTag(tag);
        members.push_back(m);
    }
    UXRadioSingle::setFamily(members);
    members[1]->setValue(1);
    watch(*members[2]);

    window->touchDown(1, {250, 50});
    // The family changes over at touch down. Only member 2 is watched, so the list says nothing of
    // what member 1 sends when it goes off.
    EXPECT_EQ(events(), (std::vector<unsigned>{ValueChanged}));
    EXPECT_EQ(members[2]->value(), 1);
    EXPECT_EQ(members[1]->value(), 0);
    window->touchUp(1, {250, 50});
    EXPECT_EQ(events(), (std::vector<unsigned>{ValueChanged, TouchUpInside}));
    wait(1);
    log.clear();
    // Tapping the member that is already on leaves it on, so there is no ValueChanged.
    tap({250, 50});
    EXPECT_EQ(events(), (std::vector<unsigned>{TouchUpInside}));
    EXPECT_EQ(members[0]->getFamilyTagOn(), 2);

    // No member has tag 7: all go off, and -1 stands for no member on.
    members[0]->setOnFamilyTag(7);
    for (auto const& m : members)
        EXPECT_EQ(m->value(), 0);
    EXPECT_EQ(members[0]->getFamilyTagOn(), -1);

    // Neither on nor off: inert.
    log.clear();
    members[2]->setValue(0.5f);
    wait(1);
    tap({250, 50});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(members[2]->value(), 0.5f);

    members[0]->setTag(2);
    members[0]->setOnFamilyTag(2);  // both tagged 2 turn on in order: the last stays
    EXPECT_EQ(members[0]->value(), 0);
    EXPECT_EQ(members[2]->value(), 1);

    // Members are held weakly: a family outlives none of them.
    std::weak_ptr<UXRadioSingle> gone = members[1];
    // The superview and the vector both hold strong references. Both must go before expired() can
    // prove that the family holds none.
    members[1]->removeFromSuperview();
    members.erase(members.begin() + 1);
    EXPECT_TRUE(gone.expired());
    // After the erase, index 1 is the former member 2. Tag 1 left with the erased member, so the
    // call matches nobody and turns the rest off.
    members[2 - 1]->setOnFamilyTag(1);
    EXPECT_EQ(members[0]->getFamilyTagOn(), -1);

    auto alone = std::make_shared<UXRadioSingle>();
    alone->setOnFamilyTag(0);
    EXPECT_EQ(alone->getFamilyTagOn(), -1);
}

TEST_F(UXButtonTest, HoldRepeatsTouchDownEveryQuarterSecond) {
    auto hold = place(std::make_shared<UXButtonHold>(), {0, 0, 100, 100});
    watch(*hold);
    window->touchDown(1, {50, 50});
    wait(1.0);
    window->touchUp(1, {50, 50});
    wait(1.0);
    // Each entry pairs an event with its time in seconds. The repeat due at exactly 1.0 comes
    // before the lift at 1.0, and the second wait shows that lifting ends the repeats.
    EXPECT_EQ(log, (std::vector<SentEvent>{{TouchDown, 0},
                                           {TouchDown, 0.25},
                                           {TouchDown, 0.5},
                                           {TouchDown, 0.75},
                                           {TouchDown, 1.0},
                                           {TouchUpInside, 1.0}}));
    log.clear();
    window->touchDown(1, {50, 50});
    // 0.3 s covers the press and the repeat at 0.25; the cancel must stop the one due at 0.5.
    wait(0.3);
    window->cancelAllTouches();
    wait(1.0);
    EXPECT_EQ(events(), (std::vector<unsigned>{TouchDown, TouchDown}));
    EXPECT_EQ(hold->holdTimer(), nullptr);
}

TEST_F(UXButtonTest, BlinkFlashesOncePerValue) {
    auto blink = std::make_shared<UXImageBlink>();
    EXPECT_EQ(blink->blinkTimeSeconds(), 1.0f);
    blink->setBlinkTimeSeconds(0.5f);

    // 1 flashes the highlighted state and 2 the selected one. The waits of 0.49 and 0.02 s bracket
    // the end at 0.5 s.
    blink->setValue(1);
    EXPECT_TRUE(blink->isHighlighted());
    EXPECT_FALSE(blink->isSelected());
    wait(0.49);
    EXPECT_TRUE(blink->isHighlighted());
    wait(0.02);
    EXPECT_FALSE(blink->isHighlighted());

    blink->setValue(2);
    EXPECT_TRUE(blink->isSelected());
    EXPECT_FALSE(blink->isHighlighted());
    wait(0.3);
    blink->setValue(0);  // the flash goes on, and still ends on time
    EXPECT_TRUE(blink->isSelected());
    wait(0.21);
    EXPECT_FALSE(blink->isSelected());
    EXPECT_EQ(blink->value(), 0);

    blink->setValue(1);
    wait(0.3);
    // Set again at 0.3 s, the flash now ends at 0.8: still lit at 0.6, where the first would have
    // ended at 0.5, and dark at 0.81.
    blink->setValue(1);  // a new value starts the flash again
    wait(0.3);
    EXPECT_TRUE(blink->isHighlighted());
    wait(0.21);
    EXPECT_FALSE(blink->isHighlighted());
}

}  // namespace
