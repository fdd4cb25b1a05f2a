/*
 * Turns a touch into a share of the control's own width and stores it before sending ValueChanged,
 * so a handler can read value() at once.
 */
#include "screens/waveform/WaveformFingerTracker.h"

#include <algorithm>

using namespace platform::ui;

void WaveformFingerTracker::touchesBegan(Touches const& touches, Event const&) { sendTouchingPosition(touches); }

void WaveformFingerTracker::touchesMoved(Touches const& touches, Event const&) { sendTouchingPosition(touches); }

void WaveformFingerTracker::sendTouchingPosition(Touches const& touches) {
    if (touches.empty())
        return;
    float const width = bounds().width();
    float const x = touches.front()->locationInView(this).x;
    // A tracker of no width has no position along it.
    float const v = width > 0 ? x / width : 0.f;
    // A finger dragged past either end holds the value at 0 or 1.
    value_ = std::clamp(v, 0.f, 1.f);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}
