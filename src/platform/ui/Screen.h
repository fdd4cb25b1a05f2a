#pragma once
// The simulated device's screen: 320 x 480 points, scale 2.

#include "platform/ui/Types.h"

namespace platform::ui {

class Screen {
public:
    static Screen& main();
    float scale() const { return scale_; }
    // Tests of single-resolution paths set 1.
    void setScale(float s) { scale_ = s > 0 ? s : 1; }
    // Portrait bounds; the window turns them for landscape.
    Rect bounds() const { return {0, 0, 320, 480}; }

private:
    float scale_ = 2;
};

}  // namespace platform::ui
