#pragma once
// The keyboard: the text input that has it (the first responder), SDL's text
// and key events delivered to it, and the will-show and will-hide notices
// sent when an input takes it or gives it up. On the desktop the keyboard
// covers nothing: its frame is 0 high unless set.

#include "platform/ui/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace platform::ui {

class TextInputView;

namespace keyboard {

constexpr double kAnimationDuration = 0.25;

enum class Notice { WillShow, WillHide };
struct NoticeInfo {
    Rect frameBegin, frameEnd;
    double animationDuration = kAnimationDuration;
};
using Observer = std::function<void(Notice, NoticeInfo const&)>;
std::uint64_t addObserver(Observer observer);
void removeObserver(std::uint64_t id);

// Where the keyboard stands when shown, in window points.
Rect frame();
void setFrame(Rect frame);

// Escape ends the editing: the input gives the keyboard up.
enum class Key { Backspace, Delete, Left, Right, Up, Down, Home, End, Return, Tab, SelectAll, Escape };
// With Shift, moves extend the selection.
constexpr unsigned kShift = 1;

std::shared_ptr<TextInputView> firstResponder();
// Typed text (UTF-8) and editing keys for the first responder; false when
// nothing took them.
bool insertText(std::string_view utf8);
bool keyDown(Key key, unsigned modifiers = 0);

// For the text inputs themselves.
void take(std::shared_ptr<TextInputView> const& input);
void release(TextInputView const& input);

}  // namespace keyboard
}  // namespace platform::ui
