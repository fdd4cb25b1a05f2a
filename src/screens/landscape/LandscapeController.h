#pragma once
// The landscape screen: deck A's track on the left, deck B's on the right,
// the crossfader, the record button and the top bar. While active it is the
// mixer model's delegate and its tracks are the decks' delegates; it passes
// the ticks and per-deck events on to both tracks, A first.

#include "model/engine/AppEngineDelegate.h"
#include "screens/shell/DJScreenController.h"

#include <memory>

class AppEngine;
class LandscapeTrack;
class UXGLFader;

class LandscapeController : public DJScreenController, public AppEngineDelegate {
public:
    // Turntable scissors in points of the 480-point scene, from its bottom.
    static constexpr platform::ui::Rect kScissorA{4, 245, 206, 206};
    static constexpr platform::ui::Rect kScissorB{267, 245, 206, 206};

    LandscapeController() : DJScreenController("LandscapeController") {}
    ~LandscapeController() override;

    void viewDidLoad() override;
    void setViewIsActive(bool active) override;
    void displayLinkTime() override;
    void lowPriorityUiTime() override;
    void updateDeckDigitalDeck() override;
    void updateDeckMediaForDeck(int deck) override;
    void updateCrossFaderKnob();

    void onAppEngineInputXSyncModeChanged() override;
    void onAppEngineUpdateRecordingStatus() override;
    void onAppEngineUpdateCrossFade() override;
    void onAppEngineWaveformRectifiedChanged() override;
    void onAppEngineDeckDigitalModeChanged() override {}
    void onAppEngineOutputModeChanged() override;

    void onCrossFaderChanged();
    void onRecordTouched();
    void onShowHelp(platform::ui::Control& sender) { onHelp(sender); }
    void onShowInfo(platform::ui::Control& sender) { onInfo(sender); }
    void onShowSettings(platform::ui::Control& sender) { onSettings(sender); }
    // Deck A's meter takes the value, deck B's one minus it.
    void onCrossLevel(float value);
    void releaseOutlets();

    std::shared_ptr<LandscapeTrack> const& trackA() const { return trackA_; }
    std::shared_ptr<LandscapeTrack> const& trackB() const { return trackB_; }
    std::shared_ptr<UXGLFader> const& crossFaderKnob() const { return crossFaderKnob_; }
    std::shared_ptr<UXSwitch> const& recordButton() const { return recordButton_; }
    AppEngine* engine() const { return engine_; }
    void setTrackA(std::shared_ptr<LandscapeTrack> t) { trackA_ = std::move(t); }
    void setTrackB(std::shared_ptr<LandscapeTrack> t) { trackB_ = std::move(t); }
    void setCrossFaderKnob(std::shared_ptr<UXGLFader> f) { crossFaderKnob_ = std::move(f); }
    void setRecordButton(std::shared_ptr<UXSwitch> b) { recordButton_ = std::move(b); }

private:
    template <class F>
    void bothTracks(F&& f) const;

    std::shared_ptr<LandscapeTrack> trackA_, trackB_;
    std::shared_ptr<UXGLFader> crossFaderKnob_;
    std::shared_ptr<UXSwitch> recordButton_;
    AppEngine* engine_ = nullptr;
};

// The screen's, its tracks' and its strip menus' classes, outlets and actions.
void registerLandscapeLayoutClasses();
