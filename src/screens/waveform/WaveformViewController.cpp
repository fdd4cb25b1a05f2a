/*
 * Shows a zoomable waveform as a strip of recycled tiles inside a clipped view. The strip's frame
 * carries zoom and offset: resizeWaveView sets it, and reapplyWaveformSubviews reads it to decide
 * which tile shows which share of the bytes, so they run in that order. Zoom and offset have a
 * current value and a target; the focus and loop methods set targets, and setPositionCursor moves
 * the current values towards them step by step. Finger positions go the other way, from the
 * tracker over the strip to the delegate.
 */
#include "screens/waveform/WaveformViewController.h"

#include "model/center/AppCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/LayoutLoader.h"
#include "screens/waveform/WaveformDisplayView.h"
#include "screens/waveform/WaveformFingerTracker.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {

// Zoom moves by this factor per position update, offset by this much.
constexpr float kZoomStep = 1.5f;
constexpr float kOffsetStep = 0.1f;

bool rectifiedModeNow() {
    // No centre yet (a view made before start-up, benchmarks): centred.
    return AppCenter::hasShared() && AppCenter::shared().waveformRectifiedMode() != 0;
}

}  // namespace

WaveformViewController::WaveformViewController() : ViewController("WaveformViewController") {}

WaveformViewController::~WaveformViewController() { releaseOutlets(); }

void WaveformViewController::registerLayoutClasses() {
    LayoutRegistry::registerClass<WaveformViewController>("WaveformViewController");
    LayoutRegistry::registerClass<WaveformDisplayView>("WaveformDisplayView");
    LayoutRegistry::registerClass<WaveformFingerTracker>("WaveformFingerTracker");
    // An outlet ties a name in the layout to a setter, so these strings have to match the layout's
    // spelling.
    LayoutRegistry::registerOutlet<WaveformViewController, View>("wavesDisplay",
                                                                 &WaveformViewController::setWavesDisplay);
    LayoutRegistry::registerOutlet<WaveformViewController, View>("wavePositionCursor",
                                                                 &WaveformViewController::setWavePositionCursor);
    // The view layer's wheel has no layout name of its own yet.
    if (!LayoutRegistry::hasClass("ActivityIndicatorView"))
        LayoutRegistry::registerClass<ActivityIndicatorView>("ActivityIndicatorView");
    LayoutRegistry::registerOutlet<WaveformViewController, ActivityIndicatorView>("activity",
                                                                                  &WaveformViewController::setActivity);
    LayoutRegistry::registerOutlet<WaveformViewController, Label>("preanalisysLabel",
                                                                  &WaveformViewController::setPreanalisysLabel);
}

// Views the layout supplied are kept; a missing strip or cursor is made here, so the later code
// works without a layout.
void WaveformViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto v = view();
    Rect const b = v->bounds();
    if (!wavesDisplay_) {
        wavesDisplay_ = std::make_shared<View>();
        v->insertSubviewAt(wavesDisplay_, 0);
    }
    if (!wavePositionCursor_) {
        wavePositionCursor_ = std::make_shared<View>();
        wavePositionCursor_->setBackgroundColor(Color{1, 0.85f, 0, 1});
        wavePositionCursor_->setUserInteractionEnabled(false);
        v->insertSubviewAbove(wavePositionCursor_, *wavesDisplay_);
    }
    wavesDisplay_->setFrame(b);
    // Current values and targets start equal, so the first position update has nothing to animate.
    waveZoom_ = waveZoomAnimate_ = waveZoomForLoop_ = 1;
    waveOffset_ = waveOffsetAnimate_ = waveOffsetForLoop_ = 0;
    v->setClipsToBounds(true);
    resizeWaveView();
    reapplyWaveformSubviews();

    fingerTracker_ = std::make_shared<WaveformFingerTracker>(b);
    // The controller owns the tracker, so a strong pointer in the handler would form a cycle and
    // keep both alive.
    std::weak_ptr<WaveformViewController> self = std::static_pointer_cast<WaveformViewController>(shared_from_this());
    fingerTracker_->addTarget(
        self,
        [self](Control&) {
            if (auto c = self.lock())
                c->fingerTracked();
        },
        ControlEvent::ValueChanged);
    fingerTracker_->setUserInteractionEnabled(true);
    v->addSubview(fingerTracker_);
    // The first call ran before the tracker existed; this one gives it the strip's frame.
    resizeWaveView();

    progressLine_ = std::make_shared<View>(Rect{1, b.height() - 1, b.width() - 1, 1});
    progressLine_->setBackgroundColor(Color{1, 0, 0, 1});
    progressLine_->setAlpha(0);
    progressLine_->setUserInteractionEnabled(false);  // the seek takes the whole view
    v->addSubview(progressLine_);
}

void WaveformViewController::setWaveData(std::shared_ptr<Bytes const> data) {
    waveData_ = std::move(data);
    // Without data the zoom snaps to 1, current value and target alike, instead of shrinking over
    // later updates.
    if (!waveData_)
        waveZoomAnimate_ = waveZoom_ = 1;
    // Asking for the view loads it; the strip and its tiles do not exist before that.
    if (!isViewLoaded())
        view();
    resizeWaveView();
    reapplyWaveformSubviewsAndForce();
}

void WaveformViewController::setWaveData(std::optional<Bytes> data) {
    setWaveData(data ? std::make_shared<Bytes const>(std::move(*data)) : nullptr);
}

void WaveformViewController::setBeats(std::shared_ptr<Beats const> beats) {
    beats_ = std::move(beats);
    if (!isViewLoaded())
        view();
    resizeWaveView();
    reapplyWaveformSubviewsAndForce();
}

void WaveformViewController::setBeats(std::optional<Beats> beats) {
    setBeats(beats ? std::make_shared<Beats const>(std::move(*beats)) : nullptr);
}

int WaveformViewController::tilePoolSize() const {
    return wavesDisplay_ ? static_cast<int>(wavesDisplay_->subviews().size()) : 0;
}

// Places the strip so that the view's left edge shows waveOffset_, without baring either end. In a
// view 320 wide at zoom 4 the strip is 1280 wide: offset 0.5 gives x -640, while 0.9 would give
// -1152 and is held at -960, where the strip's end meets the view's right edge.
void WaveformViewController::resizeWaveView() {
    if (!isViewLoaded() || !wavesDisplay_)
        return;
    auto v = view();
    Rect const b = v->bounds();
    float const width = b.width() * waveZoom_;
    float x = std::max(-(waveOffset_ * width), -(width - b.width()));
    x = std::min(x, 0.f);
    Rect const strip{x, b.y(), width, b.height()};
    wavesDisplay_->setFrame(strip);
    // Sharing the strip's frame makes the tracker's 0 to 1 a position in the whole track at
    // whatever zoom.
    if (fingerTracker_)
        fingerTracker_->setFrame(strip);
    repositionCursor();
}

void WaveformViewController::repositionCursor() {
    if (!wavesDisplay_ || !wavePositionCursor_)
        return;
    Rect const s = wavesDisplay_->frame();
    // Measured from the strip's frame, so the cursor follows zoom and offset: with x -640 and
    // width 1280, position 0.6 lands at 128.
    wavePositionCursor_->setFrame({s.x() + positionCursor_ * s.width(), s.y(), 1, s.height()});
}

void WaveformViewController::reapplyWaveformSubviewsAndForce() {
    forceRender_ = true;
    reapplyWaveformSubviews();
}

// Keeps three view widths of tiles around the visible part and refills those whose block changed.
// For a view 320 wide and tiles of 100, d is 12; with the strip at x -640, i0 is 6 - 6 = 0 and
// blocks 0 to 11 are held.
void WaveformViewController::reapplyWaveformSubviews() {
    if (!isViewLoaded() || !wavesDisplay_)
        return;
    bool const empty = !waveData_;
    wavesDisplay_->setHidden(empty);
    if (wavePositionCursor_)
        wavePositionCursor_->setHidden(empty);

    int const d = 3 * static_cast<int>(std::ceil(view()->bounds().width() / kTileWidth));
    while (static_cast<int>(wavesDisplay_->subviews().size()) < d) {
        auto tile = std::make_shared<WaveformDisplayView>();
        tile->setBlock(WaveformDisplayView::kNewBlock);
        wavesDisplay_->addSubview(tile);
    }
    if (d <= 0) {
        forceRender_ = false;
        return;
    }
    Rect const strip = wavesDisplay_->bounds();
    float const W = strip.width();
    bool const rectified = rectifiedModeNow();
    int const i0 = static_cast<int>(wavesDisplay_->frame().x() / -kTileWidth) - d / 2;
    auto const& tiles = wavesDisplay_->subviews();
    for (int i = i0; i < i0 + d; ++i) {
        // Block modulo pool size picks the tile, so a block still in range keeps its tile while
        // scrolling. The second modulo keeps the index in range for negative blocks: -2 with a
        // pool of 12 gives 10.
        auto* tile = static_cast<WaveformDisplayView*>(tiles[std::size_t(((i % d) + d) % d)].get());
        // The same block number means the same content only while zoom, data and selection stand;
        // callers that change those force the pass.
        if (tile->block() == i && !forceRender_)
            continue;
        // Blocks before the track's start have nothing to show.
        if (i < 0) {
            tile->setHidden(true);
        } else {
            tile->setHidden(false);
            tile->setFrame({kTileWidth * i, strip.y(), kTileWidth, strip.height()});
            tile->setSelectionFrom(selectionFrom_);
            tile->setSelectionTo(selectionTo_);
            tile->setSelectionActive(selectionActive_);
            // The tile's share of the track: block 6 on a strip 1280 wide covers 600 / 1280 to 700
            // / 1280. Blocks past the strip's end get shares from 1 up, which resample fills with
            // zeros.
            tile->setWaveDataAndBeatsMap(waveData_, beats_, kTileWidth * i / W, (kTileWidth * i + kTileWidth) / W);
            tile->setRectifiedMode(rectified);
            // Comes last, once the frame, data and mode are in place, because it resamples to the
            // tile's width.
            tile->checkNeedsDisplay();
        }
        tile->setBlock(i);
    }
    forceRender_ = false;
}

// Moves the cursor and also drives the animation: zoom and offset advance one step per call, so
// they stand still while no position arrives. From 1 to a target of 4 the zoom goes 1.5, 2.25,
// 3.375, 4.
void WaveformViewController::setPositionCursor(float p) {
    positionCursor_ = p;
    bool changed = false;
    if (waveZoomAnimate_ != waveZoom_) {
        if (waveZoomAnimate_ > waveZoom_)
            waveZoom_ = std::min(waveZoom_ * kZoomStep, waveZoomAnimate_);
        else
            waveZoom_ = std::max(waveZoom_ / kZoomStep, waveZoomAnimate_);
        changed = true;
    }
    if (focusOnCursor_) {
        if (focusOnCursorTriggerOffset_) {
            focusOnCursorTriggerOffset_ = false;
            focusing_positionCursor_ = p;
        }
        // The view spans 1 / zoom of the track with the focus in its middle, so 0.4 / zoom is near
        // its edge. At zoom 4 a drift above 0.1 asks for a new focus, which the next call takes.
        if (std::abs(double(p) - double(focusing_positionCursor_)) > 0.4 / double(waveZoom_))
            focusOnCursorTriggerOffset_ = true;
        waveOffsetAnimate_ = focusing_positionCursor_ - 0.5f / waveZoom_;
        if (waveOffsetAnimate_ != waveOffset_) {
            // While following the cursor the offset jumps to its target, which leaves the gradual
            // slide below nothing to do.
            waveOffset_ = waveOffsetAnimate_;
            changed = true;
        }
    }
    if (waveOffsetAnimate_ != waveOffset_) {
        // Without cursor focus the offset slides: from 0 to 0.25 it takes 0.1, 0.2, 0.25.
        if (waveOffsetAnimate_ > waveOffset_)
            waveOffset_ = std::min(waveOffset_ + kOffsetStep, waveOffsetAnimate_);
        else
            waveOffset_ = std::max(waveOffset_ - kOffsetStep, waveOffsetAnimate_);
        changed = true;
    }
    if (changed) {
        resizeWaveView();
        // Forced, because a new strip width changes the share of a tile even where its block
        // number stays.
        reapplyWaveformSubviewsAndForce();
    }
    repositionCursor();
}

void WaveformViewController::setFocusOnCursor(bool on) {
    focusOnCursor_ = on;
    if (on) {
        if (durationSeconds_ != 0) {
            focusOnCursorTriggerOffset_ = true;
            // Half the length in seconds as zoom leaves two seconds in view: 240 s gives 120.
            // Tracks under two seconds stay at 1. With a length of 0 the targets are left as they
            // are.
            waveZoomAnimate_ = std::max(durationSeconds_ * 0.5f, 1.f);
        }
    } else {
        // Returns to the loop's framing if that is still wanted, otherwise to the whole track.
        focusOnLoopUpdate();
    }
}

void WaveformViewController::setFocusOnLoop(bool on) {
    focusOnLoop_ = on;
    focusOnLoopUpdate();
}

void WaveformViewController::focusOnLoopUpdate() {
    if (focusOnLoop_) {
        waveOffsetAnimate_ = waveOffsetForLoop_;
        waveZoomAnimate_ = waveZoomForLoop_;
    } else {
        // The offset target can stay: at zoom 1 resizeWaveView holds the strip at x 0 whatever the
        // offset.
        waveZoomAnimate_ = 1;
    }
}

// Frames the span from..end with a tenth of its length free on both sides. For 200 s and a span of
// 0.25 to 0.375, c is 25 s, then 25 / 200 * 1.2 = 0.15, so the zoom target is about 6.67 and the
// offset target 0.2375.
void WaveformViewController::displayLoopDisplayTo(double from, double to, double end) {
    // A song of no length has no loop to frame: the whole track shows.
    double c = 2;
    if (durationSeconds_ > 0) {
        c = double(durationSeconds_) * (end - from);
        // Spans under a second are framed as one second, which limits the zoom.
        if (c < 1)
            c = 1;
        c = c / durationSeconds_ * 1.2;
    }
    // A span wider than the track when padded, or the default of 2, shows the whole track.
    if (c > 1)
        waveZoomForLoop_ = waveZoomAnimate_ = 1;
    else if (c > 0)
        waveZoomForLoop_ = waveZoomAnimate_ = static_cast<float>(1 / c);
    selectionFrom_ = static_cast<float>(from);
    selectionTo_ = static_cast<float>(to);
    // The shading ends at to, while end sets the framing, so the two may differ.
    selectionDisplayTo_ = static_cast<float>(end);
    selectionActive_ = true;
    focusOnLoop_ = true;
    waveOffsetForLoop_ = waveOffsetAnimate_ = static_cast<float>(from - 0.1 * (end - from));
    resizeWaveView();
    // The new selection reaches the tiles now; zoom and offset follow with later position updates.
    reapplyWaveformSubviewsAndForce();
}

void WaveformViewController::deactivateLoop() {
    waveZoomAnimate_ = 1;
    selectionFrom_ = selectionTo_ = 0;
    selectionActive_ = false;
    // focusOnLoop_ is not cleared here, so the stored loop zoom has to be 1 for focusOnLoopUpdate
    // to show the whole track.
    waveZoomForLoop_ = 1;
    resizeWaveView();
    reapplyWaveformSubviewsAndForce();
}

void WaveformViewController::setProgressLevel(float level) {
    if (!isViewLoaded())
        view();
    if (!progressLine_)
        return;
    Rect const b = view()->bounds();
    if (level != 0) {
        progressLine_->setAlpha(1);
        // The line starts at a tenth of the width, so a small level is visible: 0.5 gives 55
        // percent.
        progressLine_->setFrame({1, b.height() - 2, (b.width() - 1) * (0.1f + 0.9f * level), 1});
    } else {
        // The closure holds its own reference, so the line outlives the controller if the fade
        // does.
        Animation::animate(1.0, [line = progressLine_] { line->setAlpha(0); });
    }
}

// The cursor is not moved here; it moves when setPositionCursor is called.
void WaveformViewController::fingerTracked() {
    if (delegate_ && fingerTracker_)
        delegate_->waveformSetPosition(*this, fingerTracker_->value());
}

// With wavesDisplay_ gone, the resize, cursor and tile methods return early.
void WaveformViewController::releaseOutlets() {
    activity_.reset();
    preanalisysLabel_.reset();
    wavesDisplay_.reset();
    wavePositionCursor_.reset();
    waveData_.reset();
    beats_.reset();
}
