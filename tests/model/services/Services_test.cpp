/*
 * Exercises the services that the model uses for alerts, panels, progress display, audio hardware
 * and server objects. The tests build a ModelRig, act on its services, and in most cases compare
 * the rig's log with the expected calls. Taking the log also empties it, so a comparison covers
 * just what happened since the previous one. Buttons are pressed and time is stepped by the test
 * itself, which keeps the order of events fixed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/engine/DspEngine.h"
#include "model/services/AlertService.h"
#include "model/services/MediaPickerPanel.h"
#include "model/services/PanelService.h"
#include "model/services/RecordingsBrowserPanel.h"
#include "model/support/ModelRig.h"

using model_test::ModelRig;

namespace {

// An alert target that notes which of its actions were called, in order.
struct Deck {
    std::vector<std::string> calls;
    void yes() { calls.push_back("yes"); }
    void no() { calls.push_back("no"); }
    // The cast needs exactly a std::string inside; another type, even a string literal, would
    // throw std::bad_any_cast.
    void withObject(const std::any& object) {
        calls.push_back(object.has_value() ? std::any_cast<std::string>(object) : "nil");
    }
};

}  // namespace

TEST(AlertService, ButtonsAndTheirActions) {
    ModelRig rig;
    rig.alerts->showWithMessage("Error occurred during audio file analisys");
    // The entry lists title, message and button titles, parted by bars. The title is empty here,
    // and "Done" is the one button when none is named.
    EXPECT_EQ(rig.log.take(), (std::vector<std::string>{"alert.show |Error occurred during audio file analisys|Done"}));
    EXPECT_TRUE(rig.alerts->press(0));  // nothing to send
    EXPECT_TRUE(rig.alerts->showing().empty());
    EXPECT_EQ(rig.log.take(), (std::vector<std::string>{"alert.press 0"}));

    auto deck = std::make_shared<Deck>();
    // Watches the target without owning it, to see when the alert lets go.
    std::weak_ptr<Deck> watch = deck;
    // Index 0 is the cancel button "No", which has no action, and index 1 is "Yes", which calls
    // Deck::yes.
    rig.alerts->showWithTitleMessageTargetButtonCancelButton1ActionCancelAction1(
        "Song Switch Warning", "Stop playback and load new song?", deck, "No", "Yes", nullptr, &Deck::yes);
    EXPECT_EQ(rig.log.take(),
              (std::vector<std::string>{"alert.show Song Switch Warning|Stop playback and load new song?|No|Yes"}));
    deck.reset();
    EXPECT_FALSE(watch.expired());  // the alert keeps its target while it shows
    // Answering the alert must also release the target, or it would live on after the alert is
    // gone.
    ASSERT_TRUE(rig.alerts->press(1));
    EXPECT_TRUE(watch.expired());

    // Cancel sends "no", button 1 "yes", button 2 "yes" again, button 3 nothing.
    struct Case {
        const char* name;
        std::array<std::optional<std::string>, 4> titles;
        int pressed;
        std::vector<std::string> shown;
        std::vector<std::string> sent;
    };
    // Index 0 is cancel and index n uses title and action n - 1. Pressing 2 therefore runs the
    // second action, pressing 3 finds no action set and sends nothing, and 7 lies past the shown
    // buttons and falls back to cancel.
    const std::vector<Case> cases{
        {"cancel", {"Yes", "No"}, 0, {"Cancel", "Yes", "No"}, {"no"}},
        {"second button", {"Yes", "No"}, 2, {"Cancel", "Yes", "No"}, {"yes"}},
        {"an unknown index is cancel", {"Yes"}, 7, {"Cancel", "Yes"}, {"no"}},
        {"a button without an action", {"Yes", "No", "Maybe"}, 3, {"Cancel", "Yes", "No", "Maybe"}, {}},
        {"the list ends at the first absent title", {std::nullopt, "No"}, 0, {"Cancel"}, {"no"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = std::make_shared<Deck>();
        AlertRequest request;
        request.target = target;
        // The target's class is given along with it, since the actions are member functions of
        // that class.
        request.targetClass = typeid(Deck);
        request.buttonCancel = "Cancel";
        request.buttons = c.titles;
        request.actionCancel = &Deck::no;
        request.actions[0] = &Deck::yes;
        request.actions[1] = &Deck::yes;
        EXPECT_EQ(request.shownButtons(), c.shown);
        request.perform(c.pressed);
        EXPECT_EQ(target->calls, c.sent);
    }

    auto target = std::make_shared<Deck>();
    AlertRequest request;
    request.target = target;
    request.targetClass = typeid(Deck);
    request.actions[0] = &Deck::withObject;
    // Wrapped in std::string because the action casts to that type; the request's object is handed
    // to an action that takes an argument.
    request.object = std::string("url");
    request.perform(1);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"url"}));
}

TEST(PanelService, OnlyRegisteredNamesMakePanels) {
    ModelRig rig;
    // An unknown name gives null and leaves no entry in the log checked at the end.
    EXPECT_EQ(rig.panels->createByClassName("SettingsViewController"), nullptr);
    auto picker = rig.panels->createByClassNameAs<MediaPickerPanel>(MediaPickerPanel::kClassName);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker, rig.panels->lastMediaSelector());
    // The name is registered but the requested type is wrong. The panel is still made, as the next
    // line and the log show, and just the typed result is null.
    EXPECT_EQ(rig.panels->createByClassNameAs<MediaPickerPanel>(RecordingsBrowserPanel::kClassName), nullptr);
    EXPECT_NE(rig.panels->lastRecordingsBrowser(), nullptr);
    EXPECT_EQ(rig.log.take(),
              (std::vector<std::string>{"panels.create MediaSelector", "panels.create DJRB_MainViewController"}));
}

namespace {

// A progress delegate that counts its calls. The two "answers" methods declare that the optional
// callbacks are present, and canCancel lets the test decide whether a press may close the panel.
struct Batch : ModalProgressPanelDelegate {
    int ticks = 0;
    int cancelled = 0;
    bool canCancel = false;
    void onProgressPanelCancelled() override { ++cancelled; }
    bool answersOnProgressPanelCanCancel() const override { return true; }
    bool onProgressPanelCanCancel() override { return canCancel; }
    bool answersOnProgressPanelTick() const override { return true; }
    void onProgressPanelTick() override { ++ticks; }
};

}  // namespace

TEST(ProgressPanelService, TicksAskBeforeCancellingAndIgnoreTextsWhenClosed) {
    ModelRig rig;
    Batch batch;
    rig.progress->setTitle("early");  // no panel yet
    rig.progress->runInViewWithDelegate(ViewHandle(), &batch);
    rig.progress->setTitle("iPod Library Analysis");
    rig.progress->setProgress(0.3f);
    // Three ticks within 0.35 seconds fit a tick every tenth of a second, with the fourth not yet
    // due.
    rig.step(0.35);
    EXPECT_EQ(batch.ticks, 3);
    rig.progress->pressButton();  // the delegate says no
    EXPECT_TRUE(rig.progress->shown());
    batch.canCancel = true;
    rig.progress->pressButton();
    EXPECT_FALSE(rig.progress->shown());
    EXPECT_EQ(batch.cancelled, 1);
    // A closed panel must stop its ticks, so a full second more leaves the count at 3.
    rig.step(1.0);
    EXPECT_EQ(batch.ticks, 3);
    // Texts sent after closing are dropped, and the last title and progress stay readable.
    rig.progress->setTitle("late");
    EXPECT_EQ(rig.progress->title(), "iPod Library Analysis");
    EXPECT_FLOAT_EQ(rig.progress->progress(), 0.3f);
}

TEST(ModelRig, ItsServicesRunAnEngineAndMakeTheServerObjects) {
    ModelRig rig;
    AppServices services = rig.services();
    // The engine receives the hardware, while the rig keeps its own pointer to the same device so
    // that the test can pump it.
    DspEngine engine(services.makeAudioHardware());
    ASSERT_NE(rig.hardware, nullptr);
    engine.ApplicationDidBecomeActive();
    rig.step(0.0);  // what the device posted to the main loop
    // Room for 128 frames of one input channel and of two output channels.
    std::vector<float> in(128, 0.0f), out(256, 1.0f);
    EXPECT_TRUE(rig.hardware->Pump(128, in.data(), 1, out.data()));

    auto news = services.makeServerNews();
    auto server = services.makeServerInteractions();
    news->setServerInteractions(server);
    EXPECT_EQ(rig.news->serverInteractions(), rig.server);
    EXPECT_EQ(rig.log.take(), (std::vector<std::string>{"news.setServerInteractions"}));
}
