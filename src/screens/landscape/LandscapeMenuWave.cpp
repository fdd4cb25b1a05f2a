/*
 * Creates a waveform controller, fits its view into the wave area and turns that area, then passes
 * the positions it reports on to the deck. The controller is given a plain pointer to this menu,
 * which the destructor takes back.
 */
#include "screens/landscape/LandscapeMenuWave.h"

#include "model/deck/AppEngineDeck.h"
#include "platform/ui/View.h"
#include "screens/landscape/LandscapeTrack.h"
#include "screens/waveform/WaveformViewController.h"

LandscapeMenuWave::~LandscapeMenuWave() {
    // The controller is shared and may outlive this menu, so its delegate must not go on pointing
    // here. It is null if the view never loaded.
    if (controller_)
        controller_->setDelegate(nullptr);
    releaseOutlets();
}

void LandscapeMenuWave::viewDidLoad() {
    ETViewController::viewDidLoad();
    controller_ = std::make_shared<WaveformViewController>();
    controller_->setDelegate(this);
    if (!waveArea_)
        return;
    controller_->view()->setFrame(waveArea_->bounds());
    waveArea_->addSubview(controller_->view());
    waveArea_->setTransform(platform::geometry::AffineTransform::rotation(kWaveRotation));
}

void LandscapeMenuWave::waveformSetPosition(WaveformViewController&, float position) {
    // The loop, if one is on, is ended before the position changes.
    if (auto track = landscapeDeck())
        track->checkNoLoopButton();
    if (auto deck = engineTrack())
        deck->setPlaybackPosition(position);
}

void LandscapeMenuWave::releaseOutlets() { waveArea_.reset(); }
