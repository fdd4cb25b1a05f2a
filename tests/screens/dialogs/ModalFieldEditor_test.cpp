// The field editor over a screen: typing through the keyboard, the done
// action's answer, the ways the editing ends, and the editor's life.
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/View.h"
#include "screens/dialogs/ModalFieldEditor.h"
#include "screens/support/ScreenRig.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// What a browser would be: a done action that may refuse, and a cancel.
class Caller {
public:
    // Records the text before answering, so refused attempts appear in done too.
    bool onDone(std::string const& text) {
        done.push_back(text);
        return answer;
    }
    // Returns void, to exercise a done action that gives the editor no verdict at all.
    void onDoneNoAnswer(std::string const& text) { done.push_back(text); }
    void onCancel() { ++cancels; }

    bool answer = true;
    std::vector<std::string> done;
    int cancels = 0;
};

class FieldEditor : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_shared<View>(Rect{0, 0, 320, 480});
        // The editor is presented in this view, which has to be in the window for touches to reach
        // the editor's buttons.
        rig.window->addSubview(host);
    }
    // The first responder is global, so an editor left open by a failed test could keep the
    // keyboard into the next one. The lock is null when the test has already seen the editor go.
    void TearDown() override {
        if (auto e = editor.lock())
            e->closeFieldEditor();
    }
    // Presents the editor and steps the clock until the accessory field has the keyboard. Tests
    // that need the state before that call the editor's own presenting method instead.
    void present(std::string const& text, std::string const& nib = "ModalFieldEditor", bool withAnswer = true) {
        auto done = withAnswer ? NXTargetAction::createWithTargetWithAction(caller, &Caller::onDone)
                               : NXTargetAction::createWithTargetWithAction(caller, &Caller::onDoneNoAnswer);
        editor = ModalFieldEditor::presentInViewDefaultTextPlaceHolderTitleCancelActionDoneActionWithNibName(
            host, text, "Name", "New Bank", NXTargetAction::createWithTargetWithAction(caller, &Caller::onCancel), done,
            nib);
        // The keyboard comes up after the focus steps.
        rig.step(ModalFieldEditor::kFocusDelay + 0.05);
        // A second step of its own, so the accessory delay gets its full time after the first
        // focus step has fired. The extra 0.05 keeps each step clear of its deadline.
        rig.step(ModalFieldEditor::kAccessoryFocusDelay + 0.05);
    }
    // The fixture adds nothing else to the host, so having a subview at all means that the editor
    // is up.
    bool shown() const { return !host->subviews().empty(); }

    // Declared first and so destroyed last: the window outlives the fixture's hold on the host and
    // the editor.
    screen_test::ScreenRig rig;
    std::shared_ptr<View> host;
    std::shared_ptr<Caller> caller = std::make_shared<Caller>();
    // Weak on purpose: the editor has to stay alive through its own presentation, and the tests
    // can see when it is gone.
    std::weak_ptr<ModalFieldEditor> editor;
};

TEST_F(FieldEditor, TypedTextReachesTheDoneActionAndTheEditorCloses) {
    for (char const* nib : {"ModalFieldEditor", "ModalFieldEditorBlack"}) {
        SCOPED_TRACE(nib);
        // The caller serves both rounds, so the first round's text has to be cleared. The cancel
        // count is left alone because it must stay zero throughout.
        caller->done.clear();
        present("Bank", nib);
        auto e = editor.lock();
        ASSERT_TRUE(e);
        // Typing goes into the accessory field, which starts from the default text.
        EXPECT_EQ(keyboard::firstResponder(), e->accessoryEditText());
        // There are two bars with the same title, and once the focus has moved on only the
        // accessory one may be visible.
        EXPECT_FALSE(e->accessoryKeyboardView()->isHidden());
        EXPECT_TRUE(e->fakeKeyboardView()->isHidden());
        EXPECT_EQ(e->accessoryTitleField()->text(), "New Bank");
        EXPECT_EQ(e->fakeTitleField()->text(), "New Bank");
        EXPECT_EQ(e->accessoryEditText()->text(), "Bank");
        // Removes the "k" of "Bank", which also shows that the caret starts at the end. The insert
        // then turns "Ban" into the expected text.
        keyboard::keyDown(keyboard::Key::Backspace);
        keyboard::insertText(" ä/日本");  // handed over as typed: callers judge file names
        keyboard::keyDown(keyboard::Key::Return);
        EXPECT_EQ(caller->done, std::vector<std::string>{"Ban ä/日本"});
        EXPECT_EQ(caller->cancels, 0);
        EXPECT_FALSE(shown());
        EXPECT_EQ(keyboard::firstResponder(), nullptr);
        // This strong reference would itself keep the editor alive, so it must go before the
        // expiry check can show that nothing else holds on.
        e.reset();
        EXPECT_TRUE(editor.expired());
    }
}

TEST_F(FieldEditor, RefusedTextKeepsTheEditorWithTheTextAsTyped) {
    caller->answer = false;
    present("");
    keyboard::insertText("bad/name");
    // Return hands the text to the done action, which answers false. The editor must then keep the
    // text, the focus and its place in the host, without counting this as a cancel.
    keyboard::keyDown(keyboard::Key::Return);
    auto e = editor.lock();
    ASSERT_TRUE(e);
    EXPECT_TRUE(shown());
    EXPECT_EQ(e->accessoryEditText()->text(), "bad/name");
    EXPECT_EQ(keyboard::firstResponder(), e->accessoryEditText());
    EXPECT_EQ(caller->cancels, 0);
    // Corrected, and accepted through the Done button.
    caller->answer = true;
    // Leaves "bad/nam", slash included: the editor does not judge the text, and it is accepted
    // only because the caller now answers true.
    keyboard::keyDown(keyboard::Key::Backspace);
    e->saveEdit();
    EXPECT_EQ(caller->done, (std::vector<std::string>{"bad/name", "bad/nam"}));
    EXPECT_EQ(caller->cancels, 0);
    EXPECT_FALSE(shown());
}

// With no answer to go by, the editor treats the text as accepted and closes, just as it does for
// true.
TEST_F(FieldEditor, ADoneActionAnsweringNothingCloses) {
    present("Take 1", "ModalFieldEditor", false);
    keyboard::keyDown(keyboard::Key::Return);
    EXPECT_EQ(caller->done, std::vector<std::string>{"Take 1"});
    EXPECT_EQ(caller->cancels, 0);
    EXPECT_FALSE(shown());
}

TEST_F(FieldEditor, EveryOtherEndCancelsOnceAndCloses) {
    enum class End { Escape, CancelEdit, CancelButton, BeforeTheKeyboard };
    for (End end : {End::Escape, End::CancelEdit, End::CancelButton, End::BeforeTheKeyboard}) {
        SCOPED_TRACE(int(end));
        caller->cancels = 0;
        // Skips present() and its clock steps, so the cancel arrives while the focus steps are
        // still pending.
        if (end == End::BeforeTheKeyboard) {
            editor = ModalFieldEditor::presentInViewDefaultTextPlaceHolderTitleCancelActionDoneAction(
                host, "x", "Name", "Title", NXTargetAction::createWithTargetWithAction(caller, &Caller::onCancel),
                NXTargetAction::createWithTargetWithAction(caller, &Caller::onDone));
        } else {
            present("x");
            keyboard::insertText("y");
        }
        // Held through the closing so that the closed editor can still be called below.
        auto e = editor.lock();
        ASSERT_TRUE(e);
        switch (end) {
            case End::Escape: keyboard::keyDown(keyboard::Key::Escape); break;
            case End::CancelEdit:
            case End::BeforeTheKeyboard: e->cancelEdit(); break;
            case End::CancelButton: {
                // The bar's own button, touched through the window.
                std::shared_ptr<View> button;
                // The button is found by its title among the bar's direct subviews, so renaming it
                // or nesting it deeper makes the assertion below fail.
                for (auto const& v : e->accessoryKeyboardView()->subviews())
                    if (auto b = std::dynamic_pointer_cast<Button>(v); b && b->titleForState(0) == "Cancel")
                        button = b;
                ASSERT_TRUE(button);
                rig.down(*button, {10, 10});
                rig.up(*button, {10, 10});
                break;
            }
        }
        EXPECT_EQ(caller->cancels, 1);
        // The list is not cleared between rounds, so this covers all the endings so far.
        EXPECT_TRUE(caller->done.empty());
        EXPECT_FALSE(shown());
        EXPECT_FALSE(e->isPresented());
        // Nothing more: the closed editor neither cancels again nor takes the keyboard.
        e->cancelEdit();
        e->closeFieldEditor();
        e->closeFieldEditor();
        // Gives focus steps left over from before the close time to fire. In the round cancelled
        // before the keyboard came up, they must not bring it up for a closed editor.
        rig.step(1.0);
        EXPECT_EQ(caller->cancels, 1);
        EXPECT_EQ(keyboard::firstResponder(), nullptr);
        e.reset();
        EXPECT_TRUE(editor.expired());
    }
}

TEST_F(FieldEditor, AnEmptyDefaultShowsThePlaceholder) {
    // Passes no cancel action, and takes no clock step before the checks, so the fake field is
    // examined as first presented.
    editor = ModalFieldEditor::presentInViewDefaultTextPlaceHolderTitleCancelActionDoneAction(
        host, "", "Name", "Title", nullptr, NXTargetAction::createWithTargetWithAction(caller, &Caller::onDone));
    auto e = editor.lock();
    ASSERT_TRUE(e);
    // The placeholder stays separate from the text, which remains empty.
    EXPECT_EQ(e->fakeEditText()->text(), "");
    EXPECT_EQ(e->fakeEditText()->placeholder(), "Name");
    EXPECT_EQ(e->accessoryEditText()->placeholder(), "Name");
    // The field's own grey text is drawn where the name goes.
    auto const f = e->fakeEditText()->convertRectToView(e->fakeEditText()->bounds(), nullptr);
    // Measures the share of near-white pixels in the field. Below 0.99 something has been drawn
    // there, and above 0.6 the field is still mostly background, as thin grey lettering would
    // leave it.
    double const white = rig.probe(f, {255, 255, 255}, 8);
    EXPECT_LT(white, 0.99);
    EXPECT_GT(white, 0.6);
    // Without a cancel action Escape still closes.
    rig.step(1.0);
    keyboard::keyDown(keyboard::Key::Escape);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(caller->done.empty());
}

// Unlike Escape or cancelEdit, losing the keyboard closes the editor without telling the caller
// anything.
TEST_F(FieldEditor, KeyboardWasHiddenClosesWithoutEitherAction) {
    present("x");
    // The temporary from lock() keeps the editor alive until the call returns, even though closing
    // gives up the presentation's hold on it.
    editor.lock()->keyboardWasHidden();
    EXPECT_FALSE(shown());
    EXPECT_EQ(caller->cancels, 0);
    EXPECT_TRUE(caller->done.empty());
    EXPECT_EQ(keyboard::firstResponder(), nullptr);
}

}  // namespace
