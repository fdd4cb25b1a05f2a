#pragma once
// One deck's waveform: the strip of tiles over the whole (zoomed) track, the
// play cursor, the shaded loop, the analysis progress line and the touch that
// seeks. Zoom and offset ease one step per position update. Made from the
// layout "WaveformViewController". Main thread only.

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "screens/waveform/WaveformViewControllerDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class WaveformDisplayView;
class WaveformFingerTracker;

class WaveformViewController : public platform::ui::ViewController {
public:
    using View = platform::ui::View;
    using Bytes = std::vector<std::uint8_t>;
    using Beats = std::vector<float>;
    static constexpr float kTileWidth = 100;

    WaveformViewController();
    ~WaveformViewController() override;

    // Registers the class and its outlets for layout files.
    static void registerLayoutClasses();

    void viewDidLoad() override;

    // Null (or nullopt) when the deck is empty: the strip hides, zoom 1.
    void setWaveData(std::shared_ptr<Bytes const> data);
    void setWaveData(std::optional<Bytes> data);
    std::shared_ptr<Bytes const> const& waveData() const { return waveData_; }
    void setBeats(std::shared_ptr<Beats const> beats);
    void setBeats(std::optional<Beats> beats);
    std::shared_ptr<Beats const> const& beats() const { return beats_; }
    void setDurationSeconds(float seconds) { durationSeconds_ = seconds; }
    float durationSeconds() const { return durationSeconds_; }
    // One step of the view's easing.
    void setPositionCursor(float p);
    float positionCursor() const { return positionCursor_; }
    void setFocusOnCursor(bool on);
    bool focusOnCursor() const { return focusOnCursor_; }
    void setFocusOnLoop(bool on);
    bool focusOnLoop() const { return focusOnLoop_; }
    void displayLoopDisplayTo(double from, double to, double end);
    void deactivateLoop();
    void setProgressLevel(float level);

    WaveformViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(WaveformViewControllerDelegate* d) { delegate_ = d; }

    // Outlets.
    std::shared_ptr<View> const& wavesDisplay() const { return wavesDisplay_; }
    void setWavesDisplay(std::shared_ptr<View> v) { wavesDisplay_ = std::move(v); }
    std::shared_ptr<View> const& wavePositionCursor() const { return wavePositionCursor_; }
    void setWavePositionCursor(std::shared_ptr<View> v) { wavePositionCursor_ = std::move(v); }
    // The activity indicator and the label are the hosts' to show and hide.
    std::shared_ptr<platform::ui::ActivityIndicatorView> const& activity() const { return activity_; }
    void setActivity(std::shared_ptr<platform::ui::ActivityIndicatorView> v) { activity_ = std::move(v); }
    std::shared_ptr<platform::ui::Label> const& preanalisysLabel() const { return preanalisysLabel_; }
    void setPreanalisysLabel(std::shared_ptr<platform::ui::Label> v) { preanalisysLabel_ = std::move(v); }
    std::shared_ptr<WaveformFingerTracker> const& fingerTracker() const { return fingerTracker_; }
    std::shared_ptr<View> const& progressLine() const { return progressLine_; }

    float waveZoom() const { return waveZoom_; }
    float waveZoomAnimate() const { return waveZoomAnimate_; }
    float waveZoomForLoop() const { return waveZoomForLoop_; }
    float waveOffset() const { return waveOffset_; }
    float waveOffsetAnimate() const { return waveOffsetAnimate_; }
    float waveOffsetForLoop() const { return waveOffsetForLoop_; }
    float selectionFrom() const { return selectionFrom_; }
    float selectionTo() const { return selectionTo_; }
    float selectionDisplayTo() const { return selectionDisplayTo_; }
    bool selectionActive() const { return selectionActive_; }
    // The tiles the strip holds: 3 x ceil(width / 100) once laid out.
    int tilePoolSize() const;

    // Internal steps.
    void focusOnLoopUpdate();
    void resizeWaveView();
    void reapplyWaveformSubviews();
    void reapplyWaveformSubviewsAndForce();
    void repositionCursor();
    void fingerTracked();
    void releaseOutlets();

private:
    std::shared_ptr<View> wavesDisplay_, wavePositionCursor_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> activity_;
    std::shared_ptr<platform::ui::Label> preanalisysLabel_;
    float positionCursor_ = 0;
    std::shared_ptr<Bytes const> waveData_;
    std::shared_ptr<Beats const> beats_;
    bool forceRender_ = false;
    float selectionFrom_ = 0, selectionTo_ = 0, selectionDisplayTo_ = 0;
    bool selectionActive_ = false;
    float durationSeconds_ = 0;
    bool focusOnLoop_ = false, focusOnCursor_ = false;
    float waveZoom_ = 1, waveZoomAnimate_ = 1, waveZoomForLoop_ = 1;
    float waveOffset_ = 0, waveOffsetAnimate_ = 0, waveOffsetForLoop_ = 0;
    std::shared_ptr<WaveformFingerTracker> fingerTracker_;
    WaveformViewControllerDelegate* delegate_ = nullptr;
    std::shared_ptr<View> progressLine_;
    bool focusOnCursorTriggerOffset_ = false;
    float focusing_positionCursor_ = 0;
};
