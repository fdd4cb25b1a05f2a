/*
 * Links a waveform controller to a deck: the menu is the controller's delegate and turns its
 * position reports into seeks. It owns the controller but only observes the track, and the
 * controller exists from viewDidLoad on.
 */
#pragma once
// The deck's waveform across the strip, a quarter turn round, seeking where
// it is touched.

#include "screens/utils/ETViewController.h"
#include "screens/waveform/WaveformViewControllerDelegate.h"

#include <memory>

class LandscapeTrack;
class WaveformViewController;

namespace platform::ui {
class View;
}

class LandscapeMenuWave : public ETViewController, public WaveformViewControllerDelegate {
public:
    // A quarter turn: the waveform runs across the strip.
    static constexpr float kWaveRotation = -4.712389f;

    LandscapeMenuWave() : ETViewController("LandscapeMenuWave") {}
    ~LandscapeMenuWave() override;

    std::shared_ptr<platform::ui::View> const& waveArea() const { return waveArea_; }
    void setWaveArea(std::shared_ptr<platform::ui::View> v) { waveArea_ = std::move(v); }
    std::shared_ptr<WaveformViewController> const& controller() const { return controller_; }
    // Gives null once the track is gone or if none was set, so callers must test the result.
    std::shared_ptr<LandscapeTrack> landscapeDeck() const { return landscapeDeck_.lock(); }
    void setLandscapeDeck(std::shared_ptr<LandscapeTrack> const& t) { landscapeDeck_ = t; }

    void viewDidLoad() override;
    void waveformSetPosition(WaveformViewController& controller, float position) override;
    void releaseOutlets();

private:
    std::shared_ptr<platform::ui::View> waveArea_;
    std::shared_ptr<WaveformViewController> controller_;
    // Weak because the track holds this menu by shared pointer; a strong pointer back would keep
    // both alive for good.
    std::weak_ptr<LandscapeTrack> landscapeDeck_;
};
