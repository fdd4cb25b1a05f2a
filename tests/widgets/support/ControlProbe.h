#pragma once
// A window on the test clock and a log of the control events a control sends.

#include "platform/runloop/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orbel::test {

struct SentEvent {
    unsigned event;
    double at;  // seconds since the probe started
    friend bool operator==(SentEvent const&, SentEvent const&) = default;
};

inline void PrintTo(SentEvent const& e, std::ostream* os) { *os << "{" << e.event << " at " << e.at << "}"; }

class ControlProbe : public ::testing::Test {
protected:
    static constexpr double kStart = 100;

    void SetUp() override {
        platform::runloop::RunLoop::main().reset(clock);
        window = std::make_shared<platform::ui::Window>();
    }
    void TearDown() override {
        window.reset();
        platform::runloop::RunLoop::main().reset();
    }

    template <class T>
    std::shared_ptr<T> place(std::shared_ptr<T> control, platform::ui::Rect frame) {
        control->setFrame(frame);
        window->addSubview(control);
        return control;
    }
    // Every event control sends from now on goes into the log.
    void watch(platform::ui::Control& control) {
        using namespace platform::ui::ControlEvent;
        for (unsigned e : {TouchDown, TouchUpInside, TouchUpOutside, TouchCancel, ValueChanged})
            control.addTarget(
                nullptr,
                [this, e](platform::ui::Control&) {
                    log.push_back({e, clock->now() - kStart});
                },
                e);
    }
    std::vector<unsigned> events() const {
        std::vector<unsigned> out;
        for (auto const& e : log)
            out.push_back(e.event);
        return out;
    }
    // A tap, then enough time that the next one counts 1 again.
    void tap(platform::ui::Point p) {
        window->touchDown(1, p);
        window->touchUp(1, p);
    }
    void wait(double seconds) { clock->advance(seconds); }

    std::shared_ptr<platform::runloop::TestClock> clock = std::make_shared<platform::runloop::TestClock>(kStart);
    std::shared_ptr<platform::ui::Window> window;
    std::vector<SentEvent> log;
};

}  // namespace orbel::test
