/*
 * Holds the one Screen that callers share, built on first use.
 */
#include "platform/ui/Screen.h"

namespace platform::ui {

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

}  // namespace platform::ui
