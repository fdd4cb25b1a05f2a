#pragma once
// The sampler's nine pads over one deck area, with the logic of the bank and
// utility buttons (LOOP, EMPTY, RECORD, BROWSE) that the host hands over
// before it sets the delegate. Either one pad or the whole bank has the
// focus; a bank choice reloads the pads 0.01 s later; RECORD records a new
// sample into the focused pad at its deck's tempo; BROWSE opens the sample
// browser (made by class name), whose delegate the panel is.

#include "model/services/SampleBrowserPanel.h"
#include "screens/sampler/PortraitPanelSamplerDelegate.h"
#include "screens/utils/DJBankSelectButton.h"
#include "screens/utils/ETViewController.h"
#include "screens/utils/SamplerSingleButton.h"
#include "widgets/buttons/UXSwitches.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class AppEngine;

class PortraitPanelSampler : public ETViewController, public DJSB_MainViewDelegate {
public:
    using Pad = std::shared_ptr<SamplerSingleButton>;
    static constexpr int kPads = 9;
    static constexpr int kBanks = 4;
    static constexpr double kDelay = 0.01;
    static constexpr char const* kNoPadMessage = "Press a sample pad, first.";

    explicit PortraitPanelSampler(std::string nibName = "PortraitPanelSampler")
        : ETViewController(std::move(nibName)) {}
    ~PortraitPanelSampler() override;

    static void registerLayoutClasses();
    void viewDidLoad() override;

    AppEngine* engine() const { return engine_; }
    void setEngine(AppEngine* e) { engine_ = e; }
    PortraitPanelSamplerDelegate* delegate() const { return delegate_; }
    // Wires and initialises the handed-over buttons: once, after their setters.
    void setDelegate(PortraitPanelSamplerDelegate* d);
    int currentSlot() const { return currentSlot_; }
    void setCurrentSlot(int slot) { currentSlot_ = slot; }
    std::vector<Pad> const& buttonsList() const { return buttonsList_; }
    bool focusOnSampler() const { return focusOnSampler_; }
    void setFocusOnSampler(bool on) { focusOnSampler_ = on; }
    bool focusOnSamplerBanks() const { return focusOnSamplerBanks_; }
    void setFocusOnSamplerBanks(bool on) { focusOnSamplerBanks_ = on; }
    int focusOnSampleIndex() const { return focusOnSampleIndex_; }
    // -1 gives the bank the focus, 0..8 a pad.
    void setFocusOnSampleIndex(int index);

    // The handed-over buttons.
    std::shared_ptr<DJBankSelectButton> const& samplerBankSelect0() const { return banks_[0]; }
    std::shared_ptr<DJBankSelectButton> const& samplerBankSelect1() const { return banks_[1]; }
    std::shared_ptr<DJBankSelectButton> const& samplerBankSelect2() const { return banks_[2]; }
    std::shared_ptr<DJBankSelectButton> const& samplerBankSelect3() const { return banks_[3]; }
    void setSamplerBankSelect0(std::shared_ptr<DJBankSelectButton> b) { banks_[0] = std::move(b); }
    void setSamplerBankSelect1(std::shared_ptr<DJBankSelectButton> b) { banks_[1] = std::move(b); }
    void setSamplerBankSelect2(std::shared_ptr<DJBankSelectButton> b) { banks_[2] = std::move(b); }
    void setSamplerBankSelect3(std::shared_ptr<DJBankSelectButton> b) { banks_[3] = std::move(b); }
    std::shared_ptr<UXButton> const& samplerUtilsBrowser() const { return browser_; }
    void setSamplerUtilsBrowser(std::shared_ptr<UXButton> b) { browser_ = std::move(b); }
    std::shared_ptr<UXButton> const& samplerUtilsEmpty() const { return empty_; }
    void setSamplerUtilsEmpty(std::shared_ptr<UXButton> b) { empty_ = std::move(b); }
    std::shared_ptr<UXSwitch> const& samplerUtilsLoop() const { return loop_; }
    void setSamplerUtilsLoop(std::shared_ptr<UXSwitch> b) { loop_ = std::move(b); }
    std::shared_ptr<UXSwitch> const& samplerUtilsRecord() const { return record_; }
    void setSamplerUtilsRecord(std::shared_ptr<UXSwitch> b) { record_ = std::move(b); }

    void updateButtonsTitlesAndStatus();
    void updateBanksSelectionAndHighlight();
    void updateLoopStatus();
    void inputXSyncModeChanged();
    void changeButtonStateForRecordingMetronome(bool on);
    void makeSureRecordingIsOff();

    // Button actions.
    void onBankChanged(platform::ui::Control& button);
    void onLoopChanged();
    void onEmptySample();
    void onRecordSample();
    void onBrowseSamples();
    // Pad actions.
    void buttonHitDown(Pad const& pad);
    void buttonHitUp(Pad const& pad);
    bool buttonIsPlaying(Pad const& pad);

    // The sample browser's delegate.
    float onDJSBMainViewGetPreviewDuration() override;
    void onDJSBMainViewStartPreview(std::optional<std::string> const& path) override;
    void onDJSBMainViewDidClose(SampleBrowserPanel& browser) override;

    void placeButtons();
    void delayedBankChanged();
    // Puts the closed browser's slot on the pads.
    void afterDJSBClose(int slot);
    void unlinkSubobjects();

protected:
    // Where pad i stands in this kind of panel.
    virtual platform::ui::Point padOrigin(int i) const {
        return {69.0f * float(i % 3) + 1, 70.0f * float(i / 3)};
    }

private:
    void focusChanged();
    Pad focusedPad() const;
    void wireButtons();

    std::vector<Pad> buttonsList_;
    int currentSlot_ = 0;
    PortraitPanelSamplerDelegate* delegate_ = nullptr;
    AppEngine* engine_ = nullptr;
    std::array<std::shared_ptr<DJBankSelectButton>, kBanks> banks_;
    std::shared_ptr<UXButton> browser_, empty_;
    std::shared_ptr<UXSwitch> loop_, record_;
    bool focusOnSampler_ = false;
    bool focusOnSamplerBanks_ = false;
    // Pad 0 until setDelegate gives the bank the focus, which is the starting state.
    int focusOnSampleIndex_ = 0;
};
