/*
 * Keeps one record for the whole program of which text input has the keyboard, and passes typed
 * text and editing keys on to it. Taking or releasing the keyboard first updates that record, then
 * switches SDL's text events, then tells the observers, so an observer that asks for the first
 * responder sees the new state. The input is held weakly, so one that has been destroyed counts as
 * none.
 */
#include "platform/ui/Keyboard.h"

#include "platform/ui/TextInputView.h"

#include <SDL2/SDL.h>

#include <map>

namespace platform::ui::keyboard {

namespace {

struct State {
    std::map<std::uint64_t, Observer> observers;
    std::uint64_t next = 1;
    Rect frame;
    std::weak_ptr<TextInputView> responder;
};

State& state() {
    static State s;
    return s;
}

// The shown frame moved down by its own height: y 400 with height 200 gives y 600. At height 0
// both frames are equal.
Rect hiddenFrame() {
    Rect f = state().frame;
    return {f.x(), f.y() + f.height(), f.width(), f.height()};
}

void tell(Notice n, NoticeInfo const& info) {
    // An observer may remove itself while told.
    auto observers = state().observers;
    for (auto const& [id, o] : observers)
        o(n, info);
}

void textInput(bool on) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

}  // namespace

std::uint64_t addObserver(Observer observer) {
    auto id = state().next++;
    state().observers[id] = std::move(observer);
    return id;
}

void removeObserver(std::uint64_t id) { state().observers.erase(id); }

Rect frame() { return state().frame; }
void setFrame(Rect f) { state().frame = f; }

std::shared_ptr<TextInputView> firstResponder() { return state().responder.lock(); }

void take(std::shared_ptr<TextInputView> const& input) {
    // Read before the record changes: when the keyboard passes between inputs, the notice begins
    // and ends at the same frame.
    bool wasShown = firstResponder() != nullptr;
    state().responder = input;
    textInput(true);
    tell(Notice::WillShow, {wasShown ? frame() : hiddenFrame(), frame(), kAnimationDuration});
}

void release(TextInputView const& input) {
    auto current = firstResponder();
    // A late release from an input that has already lost the keyboard must not hide it from the
    // new holder.
    if (current.get() != &input)
        return;
    state().responder.reset();
    textInput(false);
    tell(Notice::WillHide, {frame(), hiddenFrame(), kAnimationDuration});
}

bool insertText(std::string_view utf8) {
    auto r = firstResponder();
    if (!r)
        return false;
    r->insertText(utf8);
    return true;
}

bool keyDown(Key key, unsigned modifiers) {
    auto r = firstResponder();
    if (!r)
        return false;
    r->keyDown(key, modifiers);
    return true;
}

}  // namespace platform::ui::keyboard
