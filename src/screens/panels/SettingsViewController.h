/*
 * Carries the panel's state in two directions. A press or slider move goes through a touch handler
 * into AppEngine or AppCenter, while meter levels, input route changes and the end of the library
 * analysis come back through the delegate bases. stepEngine and stepCenter read the current value
 * through a getter of the model, so the pressed button isn't their source of truth. The outlets
 * are shared pointers that stay null until the layout's setters have filled them, so code that
 * draws into them depends on the view having been loaded first.
 */
#pragma once
// The settings panel: the three levels with their meters, the output routing,
// the crossfader, deck and application modes, the input route, the song
// database's backup and restore, and the analysis of the whole music library.
// Every control writes into the mixer or application model and then redraws
// every control from the model; the settings file is written each time the
// panel starts to close. The one panel below the top bar, and the one that
// keeps the frame rate full while open.

#include "model/analysis/BatchAnalyzer.h"
#include "model/engine/AppEngineDelegate.h"
#include "model/route/BuiltInRouteNotifier.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "screens/panels/DJModalViewController.h"
#include "widgets/buttons/UXButton.h"
#include "widgets/knobs/UXLevel.h"
#include "widgets/knobs/UXLevelCursor.h"

#include <memory>
#include <string>

// Forward declarations are enough here, because the header only holds a pointer to AppEngine and
// names member function pointers of both classes. Code that calls into either one needs the full
// definition.
class AppCenter;
class AppEngine;

// The delegate bases let the scroll view, the meters, the analyzer and the route notifier call
// straight into this object. Whatever keeps a plain pointer to one of these bases must drop it
// before the controller is destroyed.
class SettingsViewController : public DJModalViewController,
                               public platform::ui::ScrollViewDelegate,
                               public AppEngineMetersDelegate,
                               public BatchAnalyzerDelegate,
                               public BuiltInRouteNotifierDelegate {
public:
    using Button = std::shared_ptr<UXButton>;
    using Text = std::shared_ptr<platform::ui::Label>;
    using Meter = std::shared_ptr<UXLevel>;
    using Slider = std::shared_ptr<UXLevelCursor>;

    static constexpr double kReopenDeckA = 0.3;
    static constexpr double kReopenDeckB = 0.5;
    static constexpr double kBackupDelay = 0.1;

    using DJModalViewController::DJModalViewController;
    ~SettingsViewController() override;
    // The layout file's outlets and actions.
    static void registerLayoutClasses();

    // Level mapping: slider 0..1 is -15..+15 dB.
    static float levelForSliderValue(float v) { return v * 30 - 15; }
    // Exact inverse of levelForSliderValue, so the two must change together. 0 dB gives 15 / 30 =
    // 0.5, and a slider at 0.75 gives 0.75 * 30 - 15 = 7.5 dB. Neither one clamps: 18 dB would
    // give 1.1, past the slider's end, so callers keep values in range.
    static float sliderValueForLevel(float dB) { return (dB + 15) / 30; }
    // "+%d" from 1 dB, "%d" from -1 dB down, else "0", truncated toward zero.
    static std::string getValueAsString(float dB);
    // The tempo range's next step from the button's own value.
    static int nextBPMRange(float current);

    bool isPanelBelowTopBar() const override { return true; }
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didEndModalViewShowSequence() override;
    // The empty body replaces whatever the base class does at this point of a rotation, and both
    // arguments are ignored.
    void willRotateToInterfaceOrientationDuration(int, double) override {}

    void UpdateControls();
    // Takes a plain pointer and doesn't share ownership, so callers pass outlet.get() and the
    // outlet field keeps the button alive.
    void UpdateOnOffSwitchWithValue(UXButton* button, bool on);
    void UpdateHPControlsStatus(bool enabled);

    // Buttons.
    void outputModeTouched();
    void viewLockTouched();
    void crossfaderCurveTouched();
    void crossfaderEqTouched();
    void crossfaderPlayTouched();
    void trackEndTouched();
    void autoLevelTouched();
    void autoBPMTouched();
    void inputXSyncTouched();
    void digitalDeckTouched();
    void BPMRangeTouched();
    void waveformRectifiedTouched();
    void autoPlayTouched();
    void fullAlbumArtworkTouched();
    void retainSettingsTouched();
    void autoSleepTouched();
    void backgroundAudioTouched();
    void cueToTheBeatTouched();
    void enableBuiltInMicTouched();
    void songSwitchWarningTouched();
    void tapCorrectBpmTouched();
    void backgroundAnalysisTouched();
    void backupSongMetadataTouched() {}
    void backupSongMetadataCreate();
    void backupSongMetadataRestore();
    // The layout file's two buttons.
    void backupSongMetadataCreateFrom(platform::ui::Control&) { backupSongMetadataCreate(); }
    // Layout actions hand over the control that sent them. This adapter and the one above drop it,
    // so the restore and create methods can also be called from code that has no control at hand.
    void backupSongMetadataRestoreFrom(platform::ui::Control&) { backupSongMetadataRestore(); }
    void doCreateBackup();
    void delayedCreateBackup();
    // Sliders.
    void levelMicSliderTouched();
    void levelOutSliderTouched();
    void levelHPSliderTouched();

    // Delegates.
    void onAppEngineMetersUpdatedMicLevelOutLevelHpLevel(float mic, float out, float hp) override;
    // This and the next two methods take one level each and override nothing, unlike the combined
    // callback above. That callback receives three floats in the order mic, out, hp, and a mix-up
    // there would still compile.
    void onAppEngineMicMeterIn(float v);
    void onAppEngineOutMeterIn(float v);
    void onAppEngineHPMeterIn(float v);
    // The call carries no route, so the new state has to be read from elsewhere.
    void onBuiltInRouteNotifierChanged() override;
    void onBatchAnalyzerClosed() override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView&) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView&) override;

    void unlinkSubobjects();

    // Outlets.
#define ORBEL_SETTINGS_OUTLET(Type, name, Setter) \
    Type const& name() const { return name##_; }  \
    void Setter(Type v) { name##_ = std::move(v); }
    // The macro pastes an underscore onto the name, so every outlet line needs a private field
    // spelled exactly the same plus that underscore. The getter returns a reference to the field
    // itself: after a later setter call it shows the new object, so copy the pointer to hold on to
    // the old one. The setter takes its pointer by value and moves it, which saves a second
    // reference count change.
    ORBEL_SETTINGS_OUTLET(std::shared_ptr<platform::ui::View>, scrollContent, setScrollContent)
    ORBEL_SETTINGS_OUTLET(std::shared_ptr<platform::ui::ScrollView>, scrollView, setScrollView)
    ORBEL_SETTINGS_OUTLET(Text, systemInfoLabel, setSystemInfoLabel)
    ORBEL_SETTINGS_OUTLET(Meter, levelMicMeter, setLevelMicMeter)
    ORBEL_SETTINGS_OUTLET(Text, levelMicValue, setLevelMicValue)
    ORBEL_SETTINGS_OUTLET(Slider, levelMicSlider, setLevelMicSlider)
    ORBEL_SETTINGS_OUTLET(Meter, levelMicSliderDisplay, setLevelMicSliderDisplay)
    ORBEL_SETTINGS_OUTLET(Meter, levelOutMeter, setLevelOutMeter)
    ORBEL_SETTINGS_OUTLET(Text, levelOutValue, setLevelOutValue)
    ORBEL_SETTINGS_OUTLET(Slider, levelOutSlider, setLevelOutSlider)
    ORBEL_SETTINGS_OUTLET(Meter, levelOutSliderDisplay, setLevelOutSliderDisplay)
    ORBEL_SETTINGS_OUTLET(Text, levelHPMeterTitle, setLevelHPMeterTitle)
    ORBEL_SETTINGS_OUTLET(Meter, levelHPMeter, setLevelHPMeter)
    ORBEL_SETTINGS_OUTLET(Text, levelHPValueTitle, setLevelHPValueTitle)
    ORBEL_SETTINGS_OUTLET(Text, levelHPValue, setLevelHPValue)
    ORBEL_SETTINGS_OUTLET(Slider, levelHPSlider, setLevelHPSlider)
    ORBEL_SETTINGS_OUTLET(Meter, levelHPSliderDisplay, setLevelHPSliderDisplay)
    ORBEL_SETTINGS_OUTLET(Button, outputMode, setOutputMode)
    ORBEL_SETTINGS_OUTLET(Button, viewLock, setViewLock)
    ORBEL_SETTINGS_OUTLET(Button, crossfaderCurve, setCrossfaderCurve)
    ORBEL_SETTINGS_OUTLET(Button, crossfaderEq, setCrossfaderEq)
    ORBEL_SETTINGS_OUTLET(Button, crossfaderPlay, setCrossfaderPlay)
    ORBEL_SETTINGS_OUTLET(Button, trackEnd, setTrackEnd)
    ORBEL_SETTINGS_OUTLET(Button, autoLevel, setAutoLevel)
    ORBEL_SETTINGS_OUTLET(Button, autoBPM, setAutoBPM)
    ORBEL_SETTINGS_OUTLET(Button, inputXSync, setInputXSync)
    ORBEL_SETTINGS_OUTLET(Button, digitalDeck, setDigitalDeck)
    ORBEL_SETTINGS_OUTLET(Button, BPMRange, setBPMRange)
    ORBEL_SETTINGS_OUTLET(Button, waveformRectified, setWaveformRectified)
    ORBEL_SETTINGS_OUTLET(Button, autoPlay, setAutoPlay)
    ORBEL_SETTINGS_OUTLET(Button, fullAlbumArtwork, setFullAlbumArtwork)
    ORBEL_SETTINGS_OUTLET(Button, soundCloudSettings, setSoundCloudSettings)
    ORBEL_SETTINGS_OUTLET(Button, retainSettings, setRetainSettings)
    ORBEL_SETTINGS_OUTLET(Button, autoSleep, setAutoSleep)
    ORBEL_SETTINGS_OUTLET(Button, backgroundAudio, setBackgroundAudio)
    ORBEL_SETTINGS_OUTLET(Button, backgroundAnalysis, setBackgroundAnalysis)
    ORBEL_SETTINGS_OUTLET(Button, backupSongMetadata, setBackupSongMetadata)
    ORBEL_SETTINGS_OUTLET(Button, cueToTheBeat, setCueToTheBeat)
    ORBEL_SETTINGS_OUTLET(Button, enableBuiltInMic, setEnableBuiltInMic)
    ORBEL_SETTINGS_OUTLET(Button, songSwitchWarning, setSongSwitchWarning)
    ORBEL_SETTINGS_OUTLET(Button, tapCorrectBpm, setTapCorrectBpm)
    ORBEL_SETTINGS_OUTLET(Text, outputModeLeftTitle, setOutputModeLeftTitle)
    ORBEL_SETTINGS_OUTLET(Text, outputModeRightTitle, setOutputModeRightTitle)
    ORBEL_SETTINGS_OUTLET(Text, inputRoute, setInputRoute)
#undef ORBEL_SETTINGS_OUTLET
    BuiltInRouteNotifier* notifier() const { return notifier_.get(); }
    // Not owned.
    AppEngine* engine() const { return engine_; }

private:
    std::shared_ptr<SettingsViewController> self();
    // A press: the model's next value through its setter, then the redraw.
    void stepEngine(int (AppEngine::*get)() const, void (AppEngine::*set)(int), int (*next)(int));
    // Unlike stepEngine this takes no next function, so a caller can't choose how the value
    // advances. A setting that needs its own cycle of values has to go another way.
    void stepCenter(int (AppCenter::*get)() const, void (AppCenter::*set)(int));
    // The outlets are owning references. A view taken out of the view tree therefore stays alive
    // until its field is reset or the controller goes.
    std::shared_ptr<platform::ui::View> scrollContent_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    Text systemInfoLabel_;
    // Two UXLevel views for each of the three levels: the meter and the slider's display. They
    // share one type, so swapping them isn't caught by the compiler.
    Meter levelMicMeter_, levelMicSliderDisplay_, levelOutMeter_, levelOutSliderDisplay_, levelHPMeter_,
        levelHPSliderDisplay_;
    Slider levelMicSlider_, levelOutSlider_, levelHPSlider_;
    Text levelMicValue_, levelOutValue_, levelHPMeterTitle_, levelHPValueTitle_, levelHPValue_;
    Button outputMode_, viewLock_, crossfaderCurve_, crossfaderEq_, crossfaderPlay_, trackEnd_, autoLevel_, autoBPM_,
        inputXSync_, digitalDeck_, BPMRange_, waveformRectified_, autoPlay_, fullAlbumArtwork_, soundCloudSettings_,
        retainSettings_, autoSleep_, backgroundAudio_, backgroundAnalysis_, backupSongMetadata_, cueToTheBeat_,
        enableBuiltInMic_, songSwitchWarning_, tapCorrectBpm_;
    Text outputModeLeftTitle_, outputModeRightTitle_, inputRoute_;
    // Declared after the outlets and therefore destroyed before them, since members go in reverse
    // order. Keep it below them, so that the views still exist while the notifier is being torn
    // down.
    std::unique_ptr<BuiltInRouteNotifier> notifier_;
    // Null until it is assigned, and never deleted through this unowned pointer. The engine has to
    // outlive every use made of it here.
    AppEngine* engine_ = nullptr;
};
