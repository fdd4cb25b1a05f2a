/*
 * Reads a text script of timed steps and plays it as touches, key presses and typed text. parse()
 * turns the text into steps; start() sets a timer for each, and deliver() carries a step out when
 * its time comes, adding more timers for the release of a hold and the moves of a drag. The timers
 * call back into this object, so they are kept in timers_, and stop(), also run by the destructor,
 * invalidates them. Steps that find no window, outlet, button or text input are reported, not
 * fatal.
 */
#include "platform/ui/InputScript.h"

#include "platform/runloop/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/OutletNames.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace platform::ui {

namespace {

// Script fingers stay clear of the mouse's and of SDL's small finger ids.
constexpr std::uint64_t kFirstScriptFinger = std::uint64_t(1) << 48;

std::string_view trim(std::string_view s) {
    // "\r" is in the set so that scripts with Windows line ends read the same.
    auto const blank = " \t\r";
    auto b = s.find_first_not_of(blank);
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(blank) - b + 1);
}

// The next blank-separated word; s keeps the rest.
std::string_view word(std::string_view& s) {
    // With nothing left, both the word and the rest are empty; callers take the empty word as the
    // end of the line.
    s = trim(s);
    auto end = s.find_first_of(" \t");
    auto w = s.substr(0, end);
    s = end == std::string_view::npos ? std::string_view{} : s.substr(end);
    return w;
}

bool number(std::string_view w, double& out) {
    if (w.empty())
        return false;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    // The whole word must be a number, so "1.5s" is refused. from_chars accepts "inf" and "nan";
    // isfinite does not.
    return ec == std::errc() && end == w.data() + w.size() && std::isfinite(out);
}

bool key(std::string_view name, int& code, unsigned& modifiers) {
    modifiers = 0;
    for (;;) {
        auto plus = name.find('+');
        // A plus at the very end separates nothing: "ctrl+" leaves the loop as a name and matches
        // no key below.
        if (plus == std::string_view::npos || plus + 1 == name.size())
            break;
        auto mod = name.substr(0, plus);
        if (mod == "ctrl")
            modifiers |= KMOD_CTRL;
        else if (mod == "shift")
            modifiers |= KMOD_SHIFT;
        else
            return false;
        name = name.substr(plus + 1);
    }
    static constexpr std::pair<std::string_view, int> named[] = {
        {"left", SDLK_LEFT},           {"right", SDLK_RIGHT}, {"up", SDLK_UP},         {"down", SDLK_DOWN},
        {"home", SDLK_HOME},           {"end", SDLK_END},     {"return", SDLK_RETURN}, {"tab", SDLK_TAB},
        {"backspace", SDLK_BACKSPACE}, {"delete", SDLK_DELETE}};
    for (auto const& [n, c] : named)
        if (name == n)
            return code = c, true;
    // SDL's key codes for letters and digits are their ASCII values, so the character serves as
    // the code.
    if (name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9')))
        return code = name[0], true;
    return false;
}

// Gives nothing on success, else a phrase for what was expected at the point where reading failed.
// rest shrinks as words are taken from it.
std::optional<std::string> parseLine(std::string_view rest, InputStep& step) {
    double at = 0;
    if (!number(word(rest), at) || at < 0)
        return "a time in seconds first";
    step.at = at;
    auto kind = word(rest);
    std::vector<double> values;
    auto numbersUpTo = [&](std::size_t most) -> bool {
        values.clear();
        for (auto w = word(rest); !w.empty(); w = word(rest)) {
            double v = 0;
            // The count is tested before adding, so values never holds more than most numbers, and
            // one too many is an error.
            if (!number(w, v) || values.size() == most)
                return false;
            values.push_back(v);
        }
        return true;
    };
    // "X Y" or "@path [X Y]" before any further numbers the kind takes.
    auto target = [&](std::size_t after) -> std::optional<std::string> {
        std::string_view probe = trim(rest);
        if (!probe.empty() && probe[0] == '@') {
            auto path = word(rest).substr(1);
            if (path.empty() || path.front() == '.' || path.back() == '.' ||
                path.find("..") != std::string_view::npos)
                return "an outlet path after \"@\"";
            step.path = std::string(path);
            // The count tells whether a point was given. For a hold (after = 1), "@menu.play 1.5"
            // has one number and no point, while "@menu.play 10 20 1.5" has three; two would be
            // refused.
            if (!numbersUpTo(2 + after) || (values.size() != after && values.size() != 2 + after))
                return "an outlet, maybe a point in it, then " + std::to_string(after) + " number(s)";
            if (values.size() == 2 + after)
                step.point = Point{float(values[0]), float(values[1])};
            // Keeps just the last after numbers, so the caller finds its own from values[0] on,
            // whether a point came first or not.
            values.erase(values.begin(), values.end() - long(after));
            return std::nullopt;
        }
        if (!numbersUpTo(2 + after) || values.size() != 2 + after)
            return "a point X Y or an outlet \"@path\"";
        step.point = Point{float(values[0]), float(values[1])};
        values.erase(values.begin(), values.begin() + 2);
        return std::nullopt;
    };
    if (kind == "tap") {
        step.kind = InputStep::Kind::Tap;
        return target(0);
    }
    if (kind == "hold") {
        step.kind = InputStep::Kind::Hold;
        if (auto e = target(1))
            return e;
        if (!(values[0] >= 0))
            return "a hold of 0 seconds or more";
        step.seconds = values[0];
        return std::nullopt;
    }
    if (kind == "drag") {
        step.kind = InputStep::Kind::Drag;
        if (!numbersUpTo(5) || values.size() != 5 || values[4] < 0)
            return "X1 Y1 X2 Y2 and the seconds it takes";
        step.point = Point{float(values[0]), float(values[1])};
        step.to = Point{float(values[2]), float(values[3])};
        step.seconds = values[4];
        return std::nullopt;
    }
    if (kind == "alert" || kind == "type") {
        step.kind = kind == "alert" ? InputStep::Kind::Alert : InputStep::Kind::Type;
        // The rest of the line is taken whole: blanks inside the text stay, those around it go.
        auto text = trim(rest);
        if (text.empty())
            return kind == "alert" ? "a button title" : "the text to type";
        step.text = std::string(text);
        return std::nullopt;
    }
    if (kind == "key") {
        step.kind = InputStep::Kind::Key;
        auto name = word(rest);
        // The first test refuses further words after the key.
        if (!trim(rest).empty() || !key(name, step.keyCode, step.keyModifiers))
            return "a key such as ctrl+right";
        return std::nullopt;
    }
    return "a step: tap, hold, drag, alert, key or type";
}

}  // namespace

std::optional<InputScript::Error> InputScript::parse(std::string_view text, std::vector<InputStep>& steps) {
    steps.clear();
    int number = 0;
    while (!text.empty()) {
        auto nl = text.find('\n');
        auto line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // Blank and comment lines count too, so the number matches the script as seen in an
        // editor.
        ++number;
        auto t = trim(line);
        if (t.empty() || t[0] == '#')
            continue;
        InputStep step;
        step.line = number;
        if (auto e = parseLine(t, step)) {
            // All or nothing: the first bad line drops the steps read before it, so a broken
            // script is never half played.
            steps.clear();
            return Error{number, *e};
        }
        steps.push_back(std::move(step));
    }
    return std::nullopt;
}

std::optional<InputScript::Error> InputScript::parseFile(std::string const& path, std::vector<InputStep>& steps) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (!in || !(text << in.rdbuf()))
        return Error{0, "cannot be read"};
    // Errors from here on carry lines counted from 1; the 0 above stands for the file as a whole.
    return parse(text.str(), steps);
}

InputScript::InputScript(std::vector<InputStep> steps, std::function<std::shared_ptr<Window>()> window,
                         Report report)
    : steps_(std::move(steps)), window_(std::move(window)), report_(std::move(report)) {}

InputScript::~InputScript() { stop(); }

void InputScript::start() {
    // Starting again first drops the timers of the earlier run, so its steps do not mix with the
    // new ones. The times count from this call. Each timer holds its own copy of its step.
    stop();
    for (auto const& step : steps_)
        later(step.at, [this, step] { deliver(step); });
}

void InputScript::stop() {
    for (auto const& t : timers_)
        t->invalidate();
    timers_.clear();
}

void InputScript::later(double seconds, std::function<void()> call) {
    // Timers that have fired stay in the list until stop(), which makes it safe to add to it from
    // within a running step.
    timers_.push_back(runloop::RunLoop::main().scheduleTimer(seconds, false, std::move(call), runloop::Mode::Common));
}

std::uint64_t InputScript::fingerFor(InputStep const& step) const { return kFirstScriptFinger + std::uint64_t(step.line); }

std::optional<Point> InputScript::target(InputStep const& step) {
    if (step.path.empty())
        return step.point;
    // Outlets are looked up when the step is due, not when the script is read, so a step may name
    // a view that an earlier step brings up.
    auto view = outlets::resolve(step.path);
    if (!view || view->window() == nullptr) {
        if (report_)
            report_(step, "no shown outlet \"" + step.path + "\"");
        return std::nullopt;
    }
    auto b = view->bounds();
    // A given point is in the view's own coordinates; without one the middle is used, (50, 20) for
    // bounds of 100 x 40 at the origin.
    Point p = step.point.value_or(Point{b.x() + b.width() / 2, b.y() + b.height() / 2});
    return view->convertPointToView(p, nullptr);
}

void InputScript::deliver(InputStep const& step) {
    auto window = window_ ? window_() : nullptr;
    if (!window) {
        if (report_)
            report_(step, "no window");
        return;
    }
    // Later callbacks hold the window weakly: a pending release or move neither keeps a closed
    // window alive nor touches one that is gone.
    std::weak_ptr<Window> weak = window;
    auto const finger = fingerFor(step);
    switch (step.kind) {
        case InputStep::Kind::Tap:
            if (auto p = target(step)) {
                window->touchDown(finger, *p);
                window->touchUp(finger, *p);
            }
            break;
        case InputStep::Kind::Hold:
            if (auto p = target(step)) {
                window->touchDown(finger, *p);
                later(step.seconds, [weak, finger, p = *p] {
                    if (auto w = weak.lock())
                        w->touchUp(finger, p);
                });
            }
            break;
        case InputStep::Kind::Drag: {
            // The point must be set here; parseLine sets it for each drag it accepts.
            Point const a = *step.point, b = step.to;
            window->touchDown(finger, a);
            // The small amount taken off keeps a rounding error from adding a frame, so a drag of
            // ten frames does not become eleven. A drag of 0 seconds still gets one frame.
            int const frames = std::max(1, int(std::ceil(step.seconds / kFrameSeconds - 1e-9)));
            for (int i = 1; i <= frames; ++i) {
                // Runs from 1 / frames to 1. With 4 frames, a drag from x = 0 to 200 moves to 50,
                // 100, 150 and 200.
                float const f = float(i) / float(frames);
                Point const p{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
                bool const last = i == frames;
                later(step.seconds * f, [weak, finger, p, last] {
                    if (auto w = weak.lock()) {
                        // The last callback moves before it lifts, so the window sees the end
                        // point as a move too.
                        w->touchMove(finger, p);
                        if (last)
                            w->touchUp(finger, p);
                    }
                });
            }
            break;
        }
        case InputStep::Kind::Alert: {
            auto shown = QuestionView::showing();
            // Searches from the back of the list; the first alert with exactly this title takes
            // the tap.
            for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
                auto const& titles = (*it)->buttonTitles();
                auto found = std::find(titles.begin(), titles.end(), step.text);
                if (found == titles.end())
                    continue;
                auto r = (*it)->buttonRect(int(found - titles.begin()));
                Point p{r.x() + r.width() / 2, r.y() + r.height() / 2};
                window->touchDown(finger, p);
                window->touchUp(finger, p);
                // Leaves the function, not just the loop, to pass over the report below.
                return;
            }
            if (report_)
                report_(step, "no alert shows a button \"" + step.text + "\"");
            break;
        }
        case InputStep::Kind::Key: {
            // Zeroed first, so the fields not set here hold no stray values. The event goes to the
            // application directly, not through SDL's queue, so it is handled within this step.
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.state = SDL_PRESSED;
            e.key.keysym.sym = step.keyCode;
            e.key.keysym.mod = Uint16(step.keyModifiers);
            Application::shared().handleEvent(e);
            break;
        }
        case InputStep::Kind::Type:
            if (!keyboard::insertText(step.text) && report_)
                report_(step, "no text input has the keyboard");
            break;
    }
}

}  // namespace platform::ui
