#pragma once
// Timed synthetic input for screenshots and people: one step a line, each
// at its time in seconds from the start, delivered through the window's own
// touch and key paths.
//
//   T tap X Y                 a finger down and up at a window point
//   T tap @path [X Y]         at a point of a named outlet (its centre by
//                             default; X Y in the outlet's own points)
//   T hold X Y S              down, and up S seconds later
//   T hold @path [X Y] S
//   T drag X1 Y1 X2 Y2 S      down, a move every frame for S seconds, up
//   T alert TITLE             presses the button TITLE of the alert on top
//   T key [ctrl+|shift+]NAME  left right up down home end backspace delete
//                             return tab, or a letter or digit
//   T type TEXT               typed text, to the text input that has the keyboard
//
// Blank lines and lines starting with "#" are skipped. Outlet paths are
// those of platform::ui::outlets (a shown screen or panel).

#include "platform/ui/Types.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::runloop {
class Timer;
}

namespace platform::ui {

class Window;

struct InputStep {
    enum class Kind { Tap, Hold, Drag, Alert, Key, Type };
    double at = 0;
    Kind kind = Kind::Tap;
    std::string path;           // empty: point is a window point
    std::optional<Point> point;  // within the outlet when path is set; its centre when absent
    Point to;                    // the drag's end
    double seconds = 0;          // hold and drag
    std::string text;            // alert's button title, typed text
    int keyCode = 0;             // SDL key code
    unsigned keyModifiers = 0;   // SDL modifier bits
    int line = 0;
};

class InputScript {
public:
    struct Error {
        int line = 0;
        std::string message;
    };
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    // The steps of a script's text, or the first malformed line.
    static std::optional<Error> parse(std::string_view text, std::vector<InputStep>& steps);
    // The same from a file (line 0 when it cannot be read).
    static std::optional<Error> parseFile(std::string const& path, std::vector<InputStep>& steps);

    // Where a step that cannot be delivered (no such outlet, no alert) is told.
    using Report = std::function<void(InputStep const&, std::string const& what)>;
    // window is asked at each step, so the script may start before the window exists.
    InputScript(std::vector<InputStep> steps, std::function<std::shared_ptr<Window>()> window, Report report = {});
    ~InputScript();
    InputScript(InputScript const&) = delete;
    InputScript& operator=(InputScript const&) = delete;

    // Schedules every step on the main run loop, times counted from now.
    void start();
    // Cancels what has not run yet.
    void stop();
    std::vector<InputStep> const& steps() const { return steps_; }

    // One step now (a hold or a drag schedules its later part).
    void deliver(InputStep const& step);

private:
    std::optional<Point> target(InputStep const& step);
    void later(double seconds, std::function<void()> call);
    std::uint64_t fingerFor(InputStep const& step) const;

    std::vector<InputStep> steps_;
    std::function<std::shared_ptr<Window>()> window_;
    Report report_;
    std::vector<std::shared_ptr<runloop::Timer>> timers_;
};

}  // namespace platform::ui
