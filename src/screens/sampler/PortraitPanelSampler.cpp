/*
 * Runs a grid of nine sample pads and the bank, LOOP, EMPTY, RECORD and BROWSE buttons on top of
 * the engine. Pads are built when the view loads, and setting the delegate wires the buttons.
 * State turns on focusOnSampleIndex_, where -1 means the bank, and on a flag that
 * setFocusOnSampleIndex keeps in step with it; the button handlers consult these before touching
 * the engine. Titles and loop marks are read back from the engine rather than tracked here. A bank
 * choice or a closed browser leads to a delayed slot load, then a refresh of the pads and a call
 * to the host.
 */
#include "screens/sampler/PortraitPanelSampler.h"

#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/LayoutLoader.h"
#include "screens/panels/DJModalViewController.h"
#include "widgets/alerts/UXDeferredAlert.h"
#include "foundation/timers/SimplifiedDelay.h"

using namespace platform::ui;

PortraitPanelSampler::~PortraitPanelSampler() { unlinkSubobjects(); }

void PortraitPanelSampler::registerLayoutClasses() {
    using R = LayoutRegistry;
    R::registerClass<DJBankSelectButton>("DJBankSelectButton");
}

void PortraitPanelSampler::viewDidLoad() {
    engine_ = AppCenter::shared().engine();
    ETViewController::viewDidLoad();
    placeButtons();
}

void PortraitPanelSampler::placeButtons() {
    buttonsList_.clear();
    auto self = std::static_pointer_cast<PortraitPanelSampler>(shared_from_this());
    for (int i = 0; i < kPads; ++i) {
        // padOrigin is virtual, so a subclass moves the grid without touching this loop. Pad 5 is
        // column 2, row 1: (139, 70) here and (137, 70) in LandscapePanelSampler.
        Point const o = padOrigin(i);
        auto pad =
            SamplerSingleButton::initWithFrame({o.x, o.y, SamplerSingleButton::kWidth, SamplerSingleButton::kHeight});
        pad->setReference(i);
        pad->setTextNumber(std::to_string(i + 1));
        if (engine_ != nullptr) {
            pad->setTextDescription(engine_->getSamplePadTitle(i).value_or(""));
            pad->setLooped(engine_->getSamplePadLooped(i));
        }
        pad->setTouchDownAction(NXTargetAction::createWithTargetWithAction(self, &PortraitPanelSampler::buttonHitDown));
        pad->setTouchUpAction(NXTargetAction::createWithTargetWithAction(self, &PortraitPanelSampler::buttonHitUp));
        pad->setIsPlayingAction(
            NXTargetAction::createWithTargetWithAction(self, &PortraitPanelSampler::buttonIsPlaying));
        view()->addSubview(pad);
        buttonsList_.push_back(pad);
    }
}

void PortraitPanelSampler::wireButtons() {
    std::weak_ptr<PortraitPanelSampler> weak = std::static_pointer_cast<PortraitPanelSampler>(shared_from_this());
    auto wire = [&](Control* c, unsigned events, auto action) {
        if (c == nullptr)
            return;
        // A second delegate must not make every action run twice.
        c->removeTarget(this);
        // The panel owns these buttons, so a handler holding a strong pointer would form a cycle
        // and keep both alive. The weak pointer is locked at the time of the event, and an event
        // after the panel's end does nothing.
        c->addTarget(
            weak,
            [weak, action](Control& sender) {
                if (auto self = weak.lock())
                    action(*self, sender);
            },
            events);
    };
    auto plain = [](void (PortraitPanelSampler::*m)()) {
        return [m](PortraitPanelSampler& p, Control&) { (p.*m)(); };
    };
    wire(record_.get(), ControlEvent::ValueChanged, plain(&PortraitPanelSampler::onRecordSample));
    wire(browser_.get(), ControlEvent::TouchUpInside, plain(&PortraitPanelSampler::onBrowseSamples));
    wire(empty_.get(), ControlEvent::TouchUpInside, plain(&PortraitPanelSampler::onEmptySample));
    wire(loop_.get(), ControlEvent::ValueChanged, plain(&PortraitPanelSampler::onLoopChanged));
    for (int k = 0; k < kBanks; ++k) {
        if (!banks_[std::size_t(k)])
            continue;
        banks_[std::size_t(k)]->setBankText(std::to_string(k + 1));
        wire(banks_[std::size_t(k)].get(), ControlEvent::ValueChanged,
             [](PortraitPanelSampler& p, Control& sender) { p.onBankChanged(sender); });
    }
}

// The delegate is stored first, so the host is called back before this returns: on the first call,
// twice for the bank buttons and once for the focus. If the bank has the focus already,
// setFocusOnSampleIndex returns early and the final refresh brings the pads up to date. Buttons
// handed over later stay unwired until the next call.
void PortraitPanelSampler::setDelegate(PortraitPanelSamplerDelegate* d) {
    delegate_ = d;
    wireButtons();
    setFocusOnSampleIndex(-1);
    if (loop_)
        loop_->setValue(0);
    updateButtonsTitlesAndStatus();
}

void PortraitPanelSampler::focusChanged() {
    if (delegate_ != nullptr)
        delegate_->onPortraitPanelSamplerFocusChanged();
}

// Null while the bank has the focus, and also before the view has loaded, when the list is still
// empty.
PortraitPanelSampler::Pad PortraitPanelSampler::focusedPad() const {
    if (focusOnSampleIndex_ < 0 || std::size_t(focusOnSampleIndex_) >= buttonsList_.size())
        return nullptr;
    return buttonsList_[std::size_t(focusOnSampleIndex_)];
}

void PortraitPanelSampler::setFocusOnSampleIndex(int index) {
    if (index == focusOnSampleIndex_)
        return;
    focusOnSampleIndex_ = index;
    // The flag flips only when the focus crosses between bank and pads, so moving from pad 2 to
    // pad 5 leaves the bank buttons alone, while going from -1 to 5 enables LOOP and EMPTY again.
    if (index == -1 && !focusOnSamplerBanks_) {
        focusOnSamplerBanks_ = true;
        updateBanksSelectionAndHighlight();
    } else if (index != -1 && focusOnSamplerBanks_) {
        focusOnSamplerBanks_ = false;
        updateBanksSelectionAndHighlight();
    }
    // The host is called when index and flag agree, but before LOOP and the pads' selection have
    // followed.
    focusChanged();
    updateLoopStatus();
    // An index of -1 matches no pad, so all are deselected here; updateButtonsTitlesAndStatus is
    // what selects the whole set for a focused bank.
    for (auto const& pad : buttonsList_)
        pad->setSelected(pad->reference() == index);
}

void PortraitPanelSampler::updateBanksSelectionAndHighlight() {
    bool const padFocus = !focusOnSamplerBanks_;
    for (int k = 0; k < kBanks; ++k) {
        if (auto const& b = banks_[std::size_t(k)]) {
            b->setBankSelected(currentSlot_ == k);
            b->setBankHighlighted(currentSlot_ == k && focusOnSamplerBanks_);
        }
    }
    if (loop_)
        loop_->setEnabled(padFocus);
    if (empty_)
        empty_->setEnabled(padFocus);
    // RECORD also needs the engine's input sync mode to be 0, hence inputXSyncModeChanged reruns
    // this method.
    if (record_)
        record_->setEnabled(padFocus && engine_ != nullptr && engine_->inputXSyncMode() == 0);
    if (browser_)
        browser_->setEnabled(true);
    // Sent on each refresh, changed or not, so a host handler must not call back into this method
    // or it would recurse.
    if (delegate_ != nullptr)
        delegate_->onPortraitPanelSamplerBankChanged();
}

void PortraitPanelSampler::updateButtonsTitlesAndStatus() {
    updateBanksSelectionAndHighlight();
    for (auto const& pad : buttonsList_) {
        int const r = pad->reference();
        pad->setSelected(focusOnSamplerBanks_ || r == focusOnSampleIndex_);
        if (engine_ != nullptr) {
            pad->setTextDescription(engine_->getSamplePadTitle(r).value_or(""));
            pad->setLooped(engine_->getSamplePadLooped(r));
        }
    }
}

void PortraitPanelSampler::updateLoopStatus() {
    if (!loop_)
        return;
    // The bank test comes first because the index is -1 then and must not reach the engine.
    if (focusOnSamplerBanks_ || engine_ == nullptr)
        loop_->setValue(0);
    else
        loop_->setValue(engine_->getSamplePadLooped(focusOnSampleIndex_) ? 1 : 0);
}

void PortraitPanelSampler::inputXSyncModeChanged() { updateBanksSelectionAndHighlight(); }

void PortraitPanelSampler::changeButtonStateForRecordingMetronome(bool on) {
    auto focused = focusedPad();
    if (!focused)
        return;
    // The pulse follows the focus: a pad the focus left does not stay lit.
    for (auto const& pad : buttonsList_)
        pad->setPulse(pad == focused && on);
}

void PortraitPanelSampler::makeSureRecordingIsOff() {
    // The switch is cleared first, so that onRecordSample reads 0 and takes its stop branch.
    if (record_ && record_->value() != 0) {
        record_->setValue(0);
        onRecordSample();
    }
}

void PortraitPanelSampler::onBankChanged(Control& button) {
    // Choosing a bank takes the focus from the pad. If the bank had it already, this call returns
    // early, which is why the host is told again below.
    setFocusOnSampleIndex(-1);
    if (loop_)
        loop_->setValue(0);
    // The tag has to equal the button's place in banks_, 0 to 3, because
    // updateBanksSelectionAndHighlight compares the slot with that place. Pressing the current
    // bank only refreshes, without loading the slot again.
    if (button.tag() == currentSlot_) {
        updateButtonsTitlesAndStatus();
        focusChanged();
    } else {
        currentSlot_ = button.tag();
        auto self = std::static_pointer_cast<PortraitPanelSampler>(shared_from_this());
        SimplifiedDelay::performSelectorAfterDelay(self, &PortraitPanelSampler::delayedBankChanged, kDelay);
    }
    updateBanksSelectionAndHighlight();
}

void PortraitPanelSampler::delayedBankChanged() {
    // Reads currentSlot_ when it runs, not when it was scheduled: picking slot 1 and then slot 2
    // within the delay loads 2, not 1.
    if (engine_ != nullptr)
        engine_->loadSamplerSlot(currentSlot_);
    updateButtonsTitlesAndStatus();
    focusChanged();
}

void PortraitPanelSampler::buttonHitDown(Pad const& pad) {
    if (!pad)
        return;
    setFocusOnSampleIndex(pad->reference());
    if (engine_ != nullptr)
        engine_->samplerPadPlay(pad->reference(), true);
}

void PortraitPanelSampler::buttonHitUp(Pad const& pad) {
    if (!pad)
        return;
    // A release takes the focus too: hold pad 2, press pad 5, let go of 2, and the focus is back
    // on 2.
    setFocusOnSampleIndex(pad->reference());
    if (engine_ != nullptr)
        engine_->samplerPadPlay(pad->reference(), false);
}

bool PortraitPanelSampler::buttonIsPlaying(Pad const& pad) {
    return pad && engine_ != nullptr && engine_->samplerPadIsPlaying(pad->reference());
}

void PortraitPanelSampler::onLoopChanged() {
    if (focusOnSamplerBanks_) {
        if (loop_)
            loop_->setValue(0);
        UXDeferredAlert::showWithMessage(kNoPadMessage);
        return;
    }
    if (engine_ == nullptr)
        return;
    engine_->setSamplePadLooped(focusOnSampleIndex_, loop_ && loop_->value() != 0);
    if (auto pad = focusedPad())
        pad->setLooped(engine_->getSamplePadLooped(focusOnSampleIndex_));
}

void PortraitPanelSampler::onEmptySample() {
    if (focusOnSamplerBanks_) {
        if (empty_)
            empty_->setValue(0);
        UXDeferredAlert::showWithMessage(kNoPadMessage);
        return;
    }
    if (engine_ == nullptr)
        return;
    engine_->setSamplePadEmpty(focusOnSampleIndex_);
    if (auto pad = focusedPad())
        pad->setTextDescription(engine_->getSamplePadTitle(focusOnSampleIndex_).value_or(""));
}

void PortraitPanelSampler::onRecordSample() {
    auto deck = engineTrack();
    // Stopping is tested before the focus, so a recording can be ended after the focus has gone to
    // the bank.
    if (!record_ || record_->value() == 0) {
        if (deck)
            deck->stopRecordingSample();
        changeButtonStateForRecordingMetronome(false);
        return;
    }
    if (focusOnSamplerBanks_) {
        UXDeferredAlert::showWithMessage(kNoPadMessage);
        record_->setValue(0);
        return;
    }
    if (deck)
        deck->startRecordingSampleForEntry(focusOnSampleIndex_);
    if (auto pad = focusedPad(); pad && engine_ != nullptr)
        pad->setTextDescription(engine_->getSamplePadTitle(focusOnSampleIndex_).value_or(""));
}

void PortraitPanelSampler::onBrowseSamples() {
    if (engine_ != nullptr)
        engine_->samplerSyncToDatabase();
    // The browser is registered by its own library; until then BROWSE opens nothing.
    auto panel = DJModalViewController::createByClassName(SampleBrowserPanel::kClassName);
    auto browser = std::dynamic_pointer_cast<SampleBrowserPanel>(panel);
    if (!browser)
        return;
    browser->setDatabase(AppCenter::shared().samplesDatabase());
    browser->setDelegate(this);
    browser->setCurrentSlot(currentSlot_);
    // With the bank in focus, pad mode is left unset and the index, -1 then, is not handed over.
    // All of this is set before the panel is shown.
    if (!focusOnSamplerBanks_) {
        browser->setPadBrowseMode(true);
        browser->setCurrentPad(focusOnSampleIndex_);
    }
    panel->showPanel();
}

float PortraitPanelSampler::onDJSBMainViewGetPreviewDuration() {
    return engine_ != nullptr ? engine_->previewGetDuration() : 0;
}

void PortraitPanelSampler::onDJSBMainViewStartPreview(std::optional<std::string> const& path) {
    if (engine_ != nullptr)
        engine_->previewPlayAtPath(path);
}

void PortraitPanelSampler::onDJSBMainViewDidClose(SampleBrowserPanel& browser) {
    // The slot is read now: the browser disposes of itself once hidden.
    int const slot = browser.currentSlot();
    std::weak_ptr<PortraitPanelSampler> weak = std::static_pointer_cast<PortraitPanelSampler>(shared_from_this());
    platform::runloop::RunLoop::current().scheduleTimer(kDelay, false, [weak, slot] {
        if (auto self = weak.lock())
            self->afterDJSBClose(slot);
    });
}

void PortraitPanelSampler::afterDJSBClose(int slot) {
    if (engine_ != nullptr)
        engine_->loadSamplerSlot(slot);
    updateButtonsTitlesAndStatus();
    focusChanged();
}

void PortraitPanelSampler::unlinkSubobjects() {
    for (auto& b : banks_)
        b.reset();
    browser_.reset();
    empty_.reset();
    loop_.reset();
    record_.reset();
}
