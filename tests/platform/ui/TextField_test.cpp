/*
 * Types through the keyboard functions into a TextField and a TextView in one window, and checks
 * text, caret, delegate calls and keyboard notices. Input goes to the first responder, which a tap
 * or becomeFirstResponder sets. That responder and the observers live outside the fixture, so each
 * test has to give both back at its end.
 */
#include "platform/ui/TextField.h"

#include "platform/ui/Keyboard.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::ui;
using keyboard::Key;

namespace {

class FieldLog : public TextFieldDelegate {
public:
    std::vector<std::string> calls;
    bool allowBegin = true;
    bool textFieldShouldBeginEditing(TextField&) override { return allowBegin; }
    void textFieldDidBeginEditing(TextField&) override { calls.push_back("begin"); }
    void textFieldDidEndEditing(TextField&) override { calls.push_back("end"); }
    // Resigning in here puts "end" after "return" in the log.
    bool textFieldShouldReturn(TextField& f) override {
        calls.push_back("return");
        f.resignFirstResponder();
        return true;
    }
};

class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The observer captures this fixture, so it must be removed before the fixture goes.
        observer = keyboard::addObserver([this](keyboard::Notice n, keyboard::NoticeInfo const& i) {
            notices.push_back(n == keyboard::Notice::WillShow ? "show" : "hide");
            durations.push_back(i.animationDuration);
            heights.push_back(i.frameEnd.height());
        });
        field->setDelegate(log);
        window->addSubview(field);
        window->addSubview(view);
    }
    void TearDown() override {
        // Removed first, so that the resigning below adds no notice.
        keyboard::removeObserver(observer);
        if (auto r = keyboard::firstResponder())
            r->resignFirstResponder();
    }
    void tap(Point p) {
        window->touchDown(1, p);
        window->touchUp(1, p);
    }

    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect{10, 10, 200, 30});
    std::shared_ptr<TextView> view = std::make_shared<TextView>(Rect{10, 100, 200, 100});
    std::shared_ptr<FieldLog> log = std::make_shared<FieldLog>();
    std::uint64_t observer = 0;
    std::vector<std::string> notices;
    std::vector<double> durations;
    std::vector<float> heights;
};

}  // namespace

TEST_F(TextFieldTest, TypedUtf8ComesBackByteForByteAndTheCaretMovesByCharacters) {
    tap({50, 20});
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(keyboard::insertText("a\xC3\xA4"));    // aä
    keyboard::insertText("\xE6\x97\xA5\xE6\x9C\xAC");  // 日本
    EXPECT_EQ(field->text(), "a\xC3\xA4\xE6\x97\xA5\xE6\x9C\xAC");
    keyboard::insertText("\xC3");  // a broken sequence is refused whole
    // The bytes after x encode a surrogate, which UTF-8 does not allow; the valid x is refused
    // with them.
    keyboard::insertText("x\xED\xA0\x80");
    EXPECT_EQ(field->text(), "a\xC3\xA4\xE6\x97\xA5\xE6\x9C\xAC");

    keyboard::keyDown(Key::Left);
    keyboard::keyDown(Key::Backspace);  // removes 日 whole
    EXPECT_EQ(field->text(), "a\xC3\xA4\xE6\x9C\xAC");
    // The caret counts bytes though it moves by characters: one for a and two for ä make 3.
    EXPECT_EQ(field->caret(), 3u);
    keyboard::keyDown(Key::Left, keyboard::kShift);
    EXPECT_EQ(field->selectedText(), "\xC3\xA4");
    // The line break turns into a space.
    keyboard::insertText("b\nc");  // replaces the selection; one line only
    EXPECT_EQ(field->text(), "ab c\xE6\x9C\xAC");
    keyboard::keyDown(Key::SelectAll);
    keyboard::keyDown(Key::Delete);
    EXPECT_EQ(field->text(), "");
    field->setText("bad \xFF");
    EXPECT_EQ(field->text(), "");

    tap({50, 150});  // the text view takes the keyboard; Return is a new line there
    EXPECT_FALSE(field->isFirstResponder());
    keyboard::insertText("\xE6\x97\xA5");
    keyboard::keyDown(Key::Return);
    keyboard::insertText("2");
    EXPECT_EQ(view->text(), "\xE6\x97\xA5\n2");
}

TEST_F(TextFieldTest, ReturnAsksTheDelegateAndTheKeyboardNoticesFollowTheResponder) {
    field->becomeFirstResponder();
    // The view has no delegate here, so only the field's own begin and end reach the log.
    view->becomeFirstResponder();  // straight to another input: no hide between
    field->becomeFirstResponder();
    keyboard::keyDown(Key::Return);
    EXPECT_FALSE(keyboard::firstResponder());
    EXPECT_EQ(log->calls, (std::vector<std::string>{"begin", "end", "begin", "return", "end"}));
    // Each of the three changes of responder gives a show; only the final resign gives a hide.
    EXPECT_EQ(notices, (std::vector<std::string>{"show", "show", "show", "hide"}));
    EXPECT_EQ(durations.front(), 0.25);
    EXPECT_EQ(heights.front(), 0) << "the desktop keyboard covers nothing";
    EXPECT_FALSE(keyboard::insertText("lost")) << "no responder, no text";

    log->allowBegin = false;
    EXPECT_FALSE(field->becomeFirstResponder());
    // Disabled alone is enough to refuse, as the delegate allows it again below.
    field->setEnabled(false);
    log->allowBegin = true;
    EXPECT_FALSE(field->becomeFirstResponder());
    // Refused attempts send no notices.
    EXPECT_EQ(notices.size(), 4u);
}
