/*
 * Shows and changes the settings of the application and its audio engine. Loading ties the sliders
 * and buttons to handlers; a handler for a setting changes it in the engine or the application
 * centre and then calls UpdateControls, which redraws titles and levels from there. Meter levels
 * and input route changes arrive through delegates, set when the panel is about to appear and
 * taken back when it is about to disappear, which is also when the settings are saved. Library
 * analysis and the metadata backup stop the decks before they start.
 */
#include "screens/panels/SettingsViewController.h"

#include "foundation/text/CNumbers.h"
#include "foundation/timers/SimplifiedDelay.h"
#include "libraries/media/MediaLibraryModel.h"
#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "model/product/ProductInformation.h"
#include "model/songs/DJSongsDatabase.h"
#include "platform/media/MediaQuery.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/LayoutLoader.h"
#include "widgets/alerts/UXDeferredAlert.h"
#include "widgets/knobs/UXKnobsLayout.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {

constexpr char const* kBackupTitle = "Songs Metadata Backup";

// Prefers the model registered with the application's services and falls back to the shared one,
// so the result is a usable reference either way.
MediaLibraryModel& mediaModel() {
    auto const& model = AppCenter::services().mediaLibraryModel;
    return model ? *model : MediaLibraryModel::shared();
}

// Every song of the music library; none without a library.
platform::media::MediaItemCollection everySong() {
    auto const* library = mediaModel().mediaLibrary();
    if (!library)
        return platform::media::MediaItemCollection({});
    return platform::media::MediaItemCollection(platform::media::MediaQuery::songsQuery(*library).items());
}

// Steps 0, 1, 2 and back to 0. A stored value above 2 also returns to 0, so a tap brings an odd
// value back into range.
int nextThreeWay(int v) { return v >= 2 ? 0 : v + 1; }
// Any value other than 0 counts as on and goes to 0, so the result is 0 or 1 whatever was stored.
int nextSwitch(int v) { return v == 0 ? 1 : 0; }

}  // namespace

SettingsViewController::~SettingsViewController() { unlinkSubobjects(); }

void SettingsViewController::registerLayoutClasses() {
    // The initialiser of the static runs once, so loadView can call this for each panel without
    // registering anything twice.
    static bool const done = [] {
        using S = SettingsViewController;
        using LR = LayoutRegistry;
        // One name stands for the whole group of knob classes: if it is known, the group is taken
        // as registered.
        if (!LR::hasClass("UXLevel"))
            registerUXKnobLayoutClasses();
        LR::registerOutlet<S, View>("scrollContent", &S::setScrollContent);
        LR::registerOutlet<S, ScrollView>("scrollView", &S::setScrollView);
        // These four helpers fix the view class that goes with each kind of setter, so the list
        // below only pairs a layout name with a member. A name here has to match the one in the
        // layout file.
        auto label = [](char const* name, void (S::*set)(Text)) { LR::registerOutlet<S, Label>(name, set); };
        auto meter = [](char const* name, void (S::*set)(Meter)) { LR::registerOutlet<S, UXLevel>(name, set); };
        auto slider = [](char const* name, void (S::*set)(Slider)) { LR::registerOutlet<S, UXLevelCursor>(name, set); };
        auto button = [](char const* name, void (S::*set)(Button)) { LR::registerOutlet<S, UXButton>(name, set); };
        label("systemInfoLabel", &S::setSystemInfoLabel);
        meter("levelMicMeter", &S::setLevelMicMeter);
        label("levelMicValue", &S::setLevelMicValue);
        slider("levelMicSlider", &S::setLevelMicSlider);
        meter("levelMicSliderDisplay", &S::setLevelMicSliderDisplay);
        meter("levelOutMeter", &S::setLevelOutMeter);
        label("levelOutValue", &S::setLevelOutValue);
        slider("levelOutSlider", &S::setLevelOutSlider);
        meter("levelOutSliderDisplay", &S::setLevelOutSliderDisplay);
        label("levelHPMeterTitle", &S::setLevelHPMeterTitle);
        meter("levelHPMeter", &S::setLevelHPMeter);
        label("levelHPValueTitle", &S::setLevelHPValueTitle);
        label("levelHPValue", &S::setLevelHPValue);
        slider("levelHPSlider", &S::setLevelHPSlider);
        meter("levelHPSliderDisplay", &S::setLevelHPSliderDisplay);
        button("outputMode", &S::setOutputMode);
        button("viewLock", &S::setViewLock);
        button("crossfaderCurve", &S::setCrossfaderCurve);
        button("crossfaderEq", &S::setCrossfaderEq);
        button("crossfaderPlay", &S::setCrossfaderPlay);
        button("trackEnd", &S::setTrackEnd);
        button("autoLevel", &S::setAutoLevel);
        button("autoBPM", &S::setAutoBPM);
        button("inputXSync", &S::setInputXSync);
        button("digitalDeck", &S::setDigitalDeck);
        button("BPMRange", &S::setBPMRange);
        button("waveformRectified", &S::setWaveformRectified);
        button("autoPlay", &S::setAutoPlay);
        button("fullAlbumArtwork", &S::setFullAlbumArtwork);
        button("soundCloudSettings", &S::setSoundCloudSettings);
        button("retainSettings", &S::setRetainSettings);
        button("autoSleep", &S::setAutoSleep);
        button("backgroundAudio", &S::setBackgroundAudio);
        button("backgroundAnalysis", &S::setBackgroundAnalysis);
        button("backupSongMetadata", &S::setBackupSongMetadata);
        button("cueToTheBeat", &S::setCueToTheBeat);
        button("enableBuiltInMic", &S::setEnableBuiltInMic);
        button("songSwitchWarning", &S::setSongSwitchWarning);
        button("tapCorrectBpm", &S::setTapCorrectBpm);
        label("outputModeLeftTitle", &S::setOutputModeLeftTitle);
        label("outputModeRightTitle", &S::setOutputModeRightTitle);
        label("inputRoute", &S::setInputRoute);
        // These two actions are connected by name from the layout, unlike the sliders and buttons
        // that get their targets in viewDidLoad.
        LR::registerAction<S>("backupSongMetadataCreate", &S::backupSongMetadataCreateFrom);
        LR::registerAction<S>("backupSongMetadataRestore", &S::backupSongMetadataRestoreFrom);
        return true;
    }();
    (void)done;
}

// Needs a panel already owned by a shared pointer, so it cannot be used in the constructor or the
// destructor.
std::shared_ptr<SettingsViewController> SettingsViewController::self() {
    return std::static_pointer_cast<SettingsViewController>(shared_from_this());
}

// Fractions are cut towards zero: 3.7 gives "+3", -2.5 gives "-2", and everything between -1 and 1
// gives a plain "0" without a sign.
std::string SettingsViewController::getValueAsString(float dB) {
    if (dB >= 1)
        return CXText::FormatC("+%d", static_cast<int>(std::trunc(dB)));
    if (dB <= -1)
        return CXText::FormatC("%d", static_cast<int>(std::trunc(dB)));
    return "0";
}

// Taps run through 8, 16, 20, then in tens up to 100, and back to 8. The first comparisons take
// ranges, not exact values, so a starting value of 0 is treated like 8 and leads to 16.
int SettingsViewController::nextBPMRange(float b) {
    if (b <= 8)
        return 16;
    if (b <= 16)
        return 20;
    if (b < 100)
        return static_cast<int>(std::trunc(b + 10));
    return 8;
}

void SettingsViewController::loadView() {
    // Has to come before the base loads the layout, which looks up the classes, outlets and
    // actions by name.
    registerLayoutClasses();
    DJModalViewController::loadView();
}

void SettingsViewController::viewDidLoad() {
    DJModalViewController::viewDidLoad();
    // Kept for the life of the panel. It is checked here and in UpdateControls: without an engine
    // the sliders start from a level of 0 and the redraw does nothing.
    engine_ = AppCenter::shared().engine();
    if (scrollView_) {
        if (scrollContent_) {
            // The content is an outlet of its own and is put into the scroll view here; the
            // content size taken from its frame sets how far the view can scroll.
            scrollView_->addSubview(scrollContent_);
            scrollView_->setContentSize(scrollContent_->frame().size);
        }
        // The pointer shares the panel's ownership, and the cast picks the ScrollViewDelegate base
        // out of the panel's several bases.
        scrollView_->setDelegate(std::shared_ptr<ScrollViewDelegate>(self(), static_cast<ScrollViewDelegate*>(this)));
    }
    if (systemInfoLabel_)
        systemInfoLabel_->setText(ProductInformation::displayVersion());

    // The panel owns the controls and the controls own these callbacks, so a strong pointer inside
    // them would form a cycle and the panel would never be freed.
    std::weak_ptr<SettingsViewController> weak = self();
    auto on = [weak](void (SettingsViewController::*action)()) {
        return [weak, action](Control&) {
            if (auto s = weak.lock())
                ((*s).*action)();
        };
    };
    // A row refers to the slider member instead of copying it, which is fine because the rows do
    // not outlive the loop.
    struct SliderRow {
        Slider const& slider;
        void (SettingsViewController::*action)();
        float dB;
    };
    for (auto const& row : {SliderRow{levelMicSlider_, &SettingsViewController::levelMicSliderTouched,
                                      engine_ ? engine_->levelMic() : 0.0f},
                            SliderRow{levelOutSlider_, &SettingsViewController::levelOutSliderTouched,
                                      engine_ ? engine_->levelOut() : 0.0f},
                            SliderRow{levelHPSlider_, &SettingsViewController::levelHPSliderTouched,
                                      engine_ ? engine_->levelHP() : 0.0f}}) {
        if (!row.slider)
            continue;
        row.slider->addTarget(weak, on(row.action), ControlEvent::ValueChanged);
        row.slider->setDoubleTapSetsValue(0.5f);
        // The engine stores a level and the slider a position; sliderValueForLevel turns the one
        // into the other, and the slider handlers go the opposite way with levelForSliderValue.
        row.slider->setValue(sliderValueForLevel(row.dB));
    }
    using S = SettingsViewController;
    // A new button needs an entry here, an outlet in registerLayoutClasses, a reset in
    // unlinkSubobjects and, if its title shows a state, a line in UpdateControls.
    std::pair<Button const&, void (S::*)()> const buttons[] = {
        {outputMode_, &S::outputModeTouched},
        {viewLock_, &S::viewLockTouched},
        {crossfaderCurve_, &S::crossfaderCurveTouched},
        {crossfaderEq_, &S::crossfaderEqTouched},
        {crossfaderPlay_, &S::crossfaderPlayTouched},
        {trackEnd_, &S::trackEndTouched},
        {autoLevel_, &S::autoLevelTouched},
        {autoBPM_, &S::autoBPMTouched},
        {inputXSync_, &S::inputXSyncTouched},
        {digitalDeck_, &S::digitalDeckTouched},
        {BPMRange_, &S::BPMRangeTouched},
        {waveformRectified_, &S::waveformRectifiedTouched},
        {autoPlay_, &S::autoPlayTouched},
        {fullAlbumArtwork_, &S::fullAlbumArtworkTouched},
        {soundCloudSettings_, nullptr},  // stays hidden and does nothing
        {retainSettings_, &S::retainSettingsTouched},
        {autoSleep_, &S::autoSleepTouched},
        {backgroundAudio_, &S::backgroundAudioTouched},
        {backgroundAnalysis_, &S::backgroundAnalysisTouched},
        {backupSongMetadata_, &S::backupSongMetadataTouched},
        {cueToTheBeat_, &S::cueToTheBeatTouched},
        {enableBuiltInMic_, &S::enableBuiltInMicTouched},
        {songSwitchWarning_, &S::songSwitchWarningTouched},
        {tapCorrectBpm_, &S::tapCorrectBpmTouched},
    };
    // An outlet absent from the layout is skipped, and so is an entry without a handler.
    for (auto const& [button, action] : buttons)
        if (button && action)
            button->addTarget(weak, on(action), ControlEvent::TouchUpInside);
    if (soundCloudSettings_)
        soundCloudSettings_->setHidden(true);

    // Made once on loading, but it has no delegate until viewWillAppear, so route changes reach
    // the panel only around the time it is shown.
    notifier_ = std::make_unique<BuiltInRouteNotifier>();
    notifier_->setWantsToUseBuiltInInput(true);
    UpdateControls();
}

// Accepts null, so UpdateControls can pass outlets without checking each one.
void SettingsViewController::UpdateOnOffSwitchWithValue(UXButton* button, bool on) {
    if (button)
        button->setTitle(on ? "ON" : "OFF", ControlState::Normal);
}

// Dims the whole headphone group to half opacity when it is off.
void SettingsViewController::UpdateHPControlsStatus(bool enabled) {
    float const alpha = enabled ? 1.0f : 0.5f;
    for (View* v :
         std::initializer_list<View*>{levelHPMeterTitle_.get(), levelHPMeter_.get(), levelHPValueTitle_.get(),
                                      levelHPValue_.get(), levelHPSlider_.get(), levelHPSliderDisplay_.get()}) {
        if (!v)
            continue;
        v->setAlpha(alpha);
        // Only the views that are controls can be disabled; the cast gives null for the labels,
        // which are merely dimmed.
        if (auto* control = dynamic_cast<Control*>(v))
            control->setEnabled(enabled);
    }
}

// Redraws everything from the current values instead of following single changes, so it can be
// called after any of them and as often as needed. The level sliders themselves are not moved
// here.
void SettingsViewController::UpdateControls() {
    if (!engine_)
        return;
    auto& center = AppCenter::shared();
    struct LevelRow {
        Text const& value;
        float dB;
        Meter const& display;
        Slider const& slider;
    };
    for (auto const& row : {LevelRow{levelMicValue_, engine_->levelMic(), levelMicSliderDisplay_, levelMicSlider_},
                            LevelRow{levelOutValue_, engine_->levelOut(), levelOutSliderDisplay_, levelOutSlider_},
                            LevelRow{levelHPValue_, engine_->levelHP(), levelHPSliderDisplay_, levelHPSlider_}}) {
        if (row.value)
            row.value->setText(getValueAsString(row.dB));
        // The bar beside a slider copies the slider's position and is not worked out from the
        // level. Whoever changes a level from outside has to move the slider first, or the bar
        // shows the old position.
        if (row.display && row.slider)
            row.display->setValue(row.slider->value());
    }

    // The three tables share the output mode as their index and have to stay in the same order:
    // mode 2 reads "SPLIT", with deck A on the left and deck B on the right.
    static char const* const kModes[] = {"DJ", "FULL", "SPLIT"};
    static char const* const kLeft[] = {"L: Main Output", "L: Main Output L", "L: Deck A Output"};
    static char const* const kRight[] = {"R: Headphone", "R: Main Output R", "R: Deck B Output"};
    // A mode outside 0 to 2 would read past the tables, so it leaves the titles and the headphone
    // group as they were.
    if (int const mode = engine_->outputMode(); mode >= 0 && mode <= 2) {
        if (outputMode_)
            outputMode_->setTitle(kModes[mode], ControlState::Normal);
        if (outputModeLeftTitle_)
            outputModeLeftTitle_->setText(kLeft[mode]);
        if (outputModeRightTitle_)
            outputModeRightTitle_->setText(kRight[mode]);
        // In mode 0 the right channel carries the headphone signal; in the other two it carries
        // part of the main output or a deck, so the headphone level is switched off.
        UpdateHPControlsStatus(mode == 0);
    }
    UpdateOnOffSwitchWithValue(viewLock_.get(), AppCenter::viewLockMode());
    // Taking the titles as a reference to an array of exactly three lets the compiler reject a
    // table that does not fit the range check.
    auto threeWay = [](Button const& button, int v, char const* const(&titles)[3]) {
        if (button && v >= 0 && v <= 2)
            button->setTitle(titles[v], ControlState::Normal);
    };
    static char const* const kCurves[] = {"CLASSIC", "CUT", "S"};
    static char const* const kCuts[] = {"OFF", "BASS", "HIGH"};
    static char const* const kEnds[] = {"STOP", "NEXT", "LOOP"};
    threeWay(crossfaderCurve_, engine_->crossFaderCurve(), kCurves);
    threeWay(crossfaderEq_, engine_->crossFaderCut(), kCuts);
    UpdateOnOffSwitchWithValue(crossfaderPlay_.get(), engine_->crossFaderPlay() != 0);
    threeWay(trackEnd_, engine_->trackEndMode(), kEnds);
    UpdateOnOffSwitchWithValue(autoLevel_.get(), engine_->autoLevel() != 0);
    UpdateOnOffSwitchWithValue(autoBPM_.get(), engine_->autoBPM() != 0);
    UpdateOnOffSwitchWithValue(inputXSync_.get(), engine_->inputXSyncMode() != 0);
    UpdateOnOffSwitchWithValue(digitalDeck_.get(), center.digitalDeckMode() != 0);
    // The doubled sign prints one percent sign, so a range of 16 reads "16%".
    if (BPMRange_)
        BPMRange_->setTitle(CXText::FormatC("%d%%", engine_->BPMRange()), ControlState::Normal);
    UpdateOnOffSwitchWithValue(waveformRectified_.get(), center.waveformRectifiedMode() != 0);
    UpdateOnOffSwitchWithValue(autoPlay_.get(), engine_->autoPlay() != 0);
    UpdateOnOffSwitchWithValue(fullAlbumArtwork_.get(), center.fullAlbumArtworkMode() != 0);
    UpdateOnOffSwitchWithValue(retainSettings_.get(), center.retainSettingsMode() != 0);
    UpdateOnOffSwitchWithValue(autoSleep_.get(), center.autoSleepMode() != 0);
    UpdateOnOffSwitchWithValue(backgroundAudio_.get(), center.backgroundAudioMode() != 0);
    UpdateOnOffSwitchWithValue(cueToTheBeat_.get(), engine_->cueToTheBeat() != 0);
    UpdateOnOffSwitchWithValue(enableBuiltInMic_.get(), engine_->enableBuiltInMic() != 0);
    UpdateOnOffSwitchWithValue(songSwitchWarning_.get(), engine_->songSwitchWarning() != 0);
    UpdateOnOffSwitchWithValue(tapCorrectBpm_.get(), engine_->tapCorrectBpm() != 0);
    if (inputRoute_ && notifier_)
        inputRoute_->setText(notifier_->builtInRouteString());
}

// --- Buttons -------------------------------------------------------------------

void SettingsViewController::stepEngine(int (AppEngine::*get)() const, void (AppEngine::*set)(int), int (*next)(int)) {
    (engine_->*set)(next((engine_->*get)()));
    // The redraw asks the engine again, so the title shows the value the engine now reports and
    // not the one that was sent to it.
    UpdateControls();
}

// The counterpart of stepEngine for settings kept by the application centre. It takes no step
// function, since the settings passed to it are plain on and off switches.
void SettingsViewController::stepCenter(int (AppCenter::*get)() const, void (AppCenter::*set)(int)) {
    auto& center = AppCenter::shared();
    (center.*set)(nextSwitch((center.*get)()));
    UpdateControls();
}

// Taps go from "DJ" to "FULL" to "SPLIT" and round again; the redraw also changes the channel
// titles and enables or disables the headphone group.
void SettingsViewController::outputModeTouched() {
    stepEngine(&AppEngine::outputMode, &AppEngine::setOutputMode, nextThreeWay);
}

// The view lock is reached through static functions of the application centre, which do not fit
// the member pointers of stepCenter, so the flip is written out here.
void SettingsViewController::viewLockTouched() {
    AppCenter::setViewLockMode(!AppCenter::viewLockMode());
    UpdateControls();
}

void SettingsViewController::crossfaderCurveTouched() {
    stepEngine(&AppEngine::crossFaderCurve, &AppEngine::setCrossFaderCurve, nextThreeWay);
}

// The button named for the equaliser steps the engine's crossfader cut: off, bass, high.
void SettingsViewController::crossfaderEqTouched() {
    stepEngine(&AppEngine::crossFaderCut, &AppEngine::setCrossFaderCut, nextThreeWay);
}

void SettingsViewController::crossfaderPlayTouched() {
    stepEngine(&AppEngine::crossFaderPlay, &AppEngine::setCrossFaderPlay, nextSwitch);
}

// Steps through stop, next and loop, in the order of the titles in UpdateControls.
void SettingsViewController::trackEndTouched() {
    stepEngine(&AppEngine::trackEndMode, &AppEngine::setTrackEndMode, nextThreeWay);
}

void SettingsViewController::autoLevelTouched() {
    stepEngine(&AppEngine::autoLevel, &AppEngine::setAutoLevel, nextSwitch);
}

void SettingsViewController::autoBPMTouched() { stepEngine(&AppEngine::autoBPM, &AppEngine::setAutoBPM, nextSwitch); }

void SettingsViewController::inputXSyncTouched() {
    stepEngine(&AppEngine::inputXSyncMode, &AppEngine::setInputXSyncMode, nextSwitch);
}

void SettingsViewController::digitalDeckTouched() {
    stepCenter(&AppCenter::digitalDeckMode, &AppCenter::setDigitalDeckMode);
}

// The button's own number and the engine's range are set to the same step: from 16 both go to 20,
// and the title is then drawn from the engine.
void SettingsViewController::BPMRangeTouched() {
    int const next = nextBPMRange(BPMRange_ ? BPMRange_->value() : 0.0f);
    if (BPMRange_)
        BPMRange_->setValue(static_cast<float>(next));
    engine_->setBPMRange(next);
    UpdateControls();
}

void SettingsViewController::waveformRectifiedTouched() {
    stepCenter(&AppCenter::waveformRectifiedMode, &AppCenter::setWaveformRectifiedMode);
}

void SettingsViewController::autoPlayTouched() {
    stepEngine(&AppEngine::autoPlay, &AppEngine::setAutoPlay, nextSwitch);
}

void SettingsViewController::fullAlbumArtworkTouched() {
    stepCenter(&AppCenter::fullAlbumArtworkMode, &AppCenter::setFullAlbumArtworkMode);
}

void SettingsViewController::retainSettingsTouched() {
    stepCenter(&AppCenter::retainSettingsMode, &AppCenter::setRetainSettingsMode);
}

void SettingsViewController::autoSleepTouched() { stepCenter(&AppCenter::autoSleepMode, &AppCenter::setAutoSleepMode); }

void SettingsViewController::backgroundAudioTouched() {
    stepCenter(&AppCenter::backgroundAudioMode, &AppCenter::setBackgroundAudioMode);
}

void SettingsViewController::cueToTheBeatTouched() {
    stepEngine(&AppEngine::cueToTheBeat, &AppEngine::setCueToTheBeat, nextSwitch);
}

void SettingsViewController::enableBuiltInMicTouched() {
    stepEngine(&AppEngine::enableBuiltInMic, &AppEngine::setEnableBuiltInMic, nextSwitch);
}

void SettingsViewController::songSwitchWarningTouched() {
    stepEngine(&AppEngine::songSwitchWarning, &AppEngine::setSongSwitchWarning, nextSwitch);
}

void SettingsViewController::tapCorrectBpmTouched() {
    stepEngine(&AppEngine::tapCorrectBpm, &AppEngine::setTapCorrectBpm, nextSwitch);
}

// --- Sliders -------------------------------------------------------------------

void SettingsViewController::levelMicSliderTouched() {
    // Runs as the target of this very slider, so the slider exists. The redraw then writes the
    // engine's level as text and copies the slider's position to the bar beside it.
    engine_->setLevelMic(levelForSliderValue(levelMicSlider_->value()));
    UpdateControls();
}

void SettingsViewController::levelOutSliderTouched() {
    engine_->setLevelOut(levelForSliderValue(levelOutSlider_->value()));
    UpdateControls();
}

// The slider is disabled outside output mode 0, as UpdateHPControlsStatus switches the headphone
// group off there.
void SettingsViewController::levelHPSliderTouched() {
    engine_->setLevelHP(levelForSliderValue(levelHPSlider_->value()));
    UpdateControls();
}

// --- Library analysis and the backup -----------------------------------------------

void SettingsViewController::backgroundAnalysisTouched() {
    // The decks are emptied before the analysis begins; onBatchAnalyzerClosed gives them a song
    // again afterwards.
    engine_->clearAndStopDecks();
    auto const songs = everySong();
    auto const& analyzer = AppCenter::shared().batchAnalyzer();
    if (!analyzer)
        return;
    // Set before the run starts, so that its closing is reported to this panel.
    analyzer->setDelegate(this);
    analyzer->runInViewWithCollection(ViewHandle(view()), songs);
}

// Gives each deck its startup song back, by one timer per deck with a delay of its own. The timers
// hold the panel weakly, so one that fires after the panel has gone does nothing.
void SettingsViewController::onBatchAnalyzerClosed() {
    std::weak_ptr<SettingsViewController> weak = self();
    auto reopen = [weak](bool deckA) {
        return [weak, deckA] {
            auto s = weak.lock();
            if (!s || !s->engine_)
                return;
            // The deck is looked up when the timer fires, not when it is set, and may be null.
            if (auto const& deck = deckA ? s->engine_->trackA() : s->engine_->trackB())
                deck->openStartupSong();
        };
    };
    auto& loop = platform::runloop::RunLoop::current();
    loop.scheduleTimer(kReopenDeckA, false, reopen(true));
    loop.scheduleTimer(kReopenDeckB, false, reopen(false));
}

// Only asks; nothing is written before "Yes" leads to doCreateBackup, while "No" has no action
// attached. The decks are stopped whatever the answer is.
void SettingsViewController::backupSongMetadataCreate() {
    engine_->clearAndStopDecks();
    auto* songs = AppCenter::shared().songsDatabase();
    // Without a database this counts as no stored file, so the question is still asked, and the
    // missing database is reported as an error when the backup is tried.
    bool const exists = songs && songs->backupZipExists();
    UXDeferredAlert::showWithTitleMessageTargetButtonCancelButton1ActionCancelAction1(
        kBackupTitle,
        exists ? "Songs Metadata Backup file already stored. Replace it?"
               : "Save Songs Metadata Backup File in the Velmora File Sharing on iTunes ?",
        self(), "No", "Yes", nullptr, &SettingsViewController::doCreateBackup);
}

void SettingsViewController::doCreateBackup() {
    // Puts the work off so that the alert's button handler returns before the backup is written.
    SimplifiedDelay::performSelectorAfterDelay(self(), &SettingsViewController::delayedCreateBackup, kBackupDelay);
}

void SettingsViewController::delayedCreateBackup() {
    // Fetched again instead of being carried over from the question, as time has passed since. A
    // missing database and a failed write end in the same message.
    auto* songs = AppCenter::shared().songsDatabase();
    bool const ok = songs && songs->backupZipCreate();
    UXDeferredAlert::showWithTitleMessage(
        kBackupTitle, ok ? "Songs Metadata Backup file stored in the Velmora File Sharing on iTunes."
                         : "Errors creating Metadata Backup.");
}

// Unlike creating a backup, this starts without a question, so the restore has been done or has
// failed by the time an alert appears.
void SettingsViewController::backupSongMetadataRestore() {
    engine_->clearAndStopDecks();
    auto* songs = AppCenter::shared().songsDatabase();
    // A missing database gives the same message as a missing file, and nothing is restored in
    // either case.
    if (!songs || !songs->backupZipExists()) {
        UXDeferredAlert::showWithTitleMessage(
            kBackupTitle, "Songs Metadata Backup file not present in Velmora File Sharing on iTunes.");
        return;
    }
    bool const ok = songs->backupZipRestore();
    UXDeferredAlert::showWithTitleMessage(
        kBackupTitle, ok ? "Songs Metadata Backup restored from Velmora File Sharing on iTunes."
                         : "Errors restoring Songs Metadata Backup file from Velmora File Sharing on iTunes.");
}

// --- Showing and closing -----------------------------------------------------------

void SettingsViewController::viewWillAppear(bool animated) {
    DJModalViewController::viewWillAppear(animated);
    if (scrollView_) {
        // Fitted again at each show, because the panel's bounds may have changed since the last
        // one.
        scrollView_->setFrame(view()->bounds());
        // The content keeps its phone width, in the middle of a wider panel.
        if (scrollContent_) {
            Rect c = scrollContent_->frame();
            // Content 320 wide in a panel of 480 starts at x 80. In a panel narrower than the
            // content the result would be negative, so the lower limit of 0 keeps the left edge in
            // view.
            scrollContent_->setFrame(
                {std::max(0.0f, (view()->bounds().width() - c.width()) / 2), 0, c.width(), c.height()});
        }
    }
    // From here until viewWillDisappear the engine reports its meter levels to this panel.
    if (engine_)
        engine_->setMetersDelegate(this);
    if (notifier_)
        notifier_->setDelegate(this);
    // The route may have changed while no delegate was set, so it is read once now instead of
    // waiting for the next report.
    if (inputRoute_ && notifier_)
        inputRoute_->setText(notifier_->builtInRouteString());
    // Values loaded from the settings file or changed on a screen since the
    // last redraw show at once, sliders included.
    if (engine_) {
        // The sliders have to be moved before UpdateControls runs, since the bars beside them copy
        // their positions.
        for (auto const& [slider, dB] :
             {std::pair{levelMicSlider_, engine_->levelMic()}, std::pair{levelOutSlider_, engine_->levelOut()},
              std::pair{levelHPSlider_, engine_->levelHP()}})
            if (slider)
                slider->setValue(sliderValueForLevel(dB));
    }
    UpdateControls();
}

// Replaces the base version without calling it, so it repeats the base's call to the application
// centre. It then turns the slow frame interval off, which scrolling turns on for as long as it
// lasts.
void SettingsViewController::didEndModalViewShowSequence() {
    AppCenter::setOpenGLSlowFrameAndPanelOpened(true);
    AppCenter::shared().setOpenGLViewDisplaySlowFrameInterval(false);
}

void SettingsViewController::viewWillDisappear(bool animated) {
    DJModalViewController::viewWillDisappear(animated);
    // Another object may have taken over the meters in the meantime; its delegate is left alone.
    if (engine_ && engine_->metersDelegate() == this)
        engine_->setMetersDelegate(nullptr);
    if (notifier_)
        notifier_->setDelegate(nullptr);
    // Handlers change the running values at once, and the settings are saved here in one go as the
    // panel leaves.
    AppCenter::shared().saveSettings();
}

// --- Delegates -------------------------------------------------------------------

void SettingsViewController::onAppEngineMetersUpdatedMicLevelOutLevelHpLevel(float mic, float out, float hp) {
    // One report carries all three levels; each is passed to its own meter, which may be absent
    // from the layout.
    onAppEngineMicMeterIn(mic);
    onAppEngineOutMeterIn(out);
    onAppEngineHPMeterIn(hp);
}

void SettingsViewController::onAppEngineMicMeterIn(float v) {
    if (levelMicMeter_)
        levelMicMeter_->setValue(v);
}

void SettingsViewController::onAppEngineOutMeterIn(float v) {
    if (levelOutMeter_)
        levelOutMeter_->setValue(v);
}

void SettingsViewController::onAppEngineHPMeterIn(float v) {
    if (levelHPMeter_)
        levelHPMeter_->setValue(v);
}

// Comes only while this panel is the notifier's delegate, from viewWillAppear to
// viewWillDisappear; the text is read from the notifier, as the call itself carries none.
void SettingsViewController::onBuiltInRouteNotifierChanged() {
    if (inputRoute_ && notifier_)
        inputRoute_->setText(notifier_->builtInRouteString());
}

// Slows the drawing of the OpenGL view while the list is being moved; the end of the glide sets it
// back.
void SettingsViewController::scrollViewWillBeginDragging(ScrollView&) {
    AppCenter::shared().setOpenGLViewDisplaySlowFrameInterval(true);
}

void SettingsViewController::scrollViewDidEndDecelerating(ScrollView&) {
    AppCenter::shared().setOpenGLViewDisplaySlowFrameInterval(false);
}

// Also runs from the destructor, so it must not call self(), which needs a living shared owner.
// The notifier loses its delegate before it is released, so it cannot call into a panel that is
// going away.
void SettingsViewController::unlinkSubobjects() {
    if (notifier_)
        notifier_->setDelegate(nullptr);
    notifier_.reset();
    scrollContent_.reset();
    scrollView_.reset();
    systemInfoLabel_.reset();
    // The lists hold addresses of the members, so the members themselves are emptied; a list of
    // the shared pointers would only reset copies.
    for (Meter* m : {&levelMicMeter_, &levelMicSliderDisplay_, &levelOutMeter_, &levelOutSliderDisplay_, &levelHPMeter_,
                     &levelHPSliderDisplay_})
        m->reset();
    for (Slider* s : {&levelMicSlider_, &levelOutSlider_, &levelHPSlider_})
        s->reset();
    for (Text* t : {&levelMicValue_, &levelOutValue_, &levelHPMeterTitle_, &levelHPValueTitle_, &levelHPValue_,
                    &outputModeLeftTitle_, &outputModeRightTitle_, &inputRoute_})
        t->reset();
    for (Button* b :
         {&outputMode_,     &viewLock_,          &crossfaderCurve_,   &crossfaderEq_,       &crossfaderPlay_,
          &trackEnd_,       &autoLevel_,         &autoBPM_,           &inputXSync_,         &digitalDeck_,
          &BPMRange_,       &waveformRectified_, &autoPlay_,          &fullAlbumArtwork_,   &soundCloudSettings_,
          &retainSettings_, &autoSleep_,         &backgroundAudio_,   &backgroundAnalysis_, &backupSongMetadata_,
          &cueToTheBeat_,   &enableBuiltInMic_,  &songSwitchWarning_, &tapCorrectBpm_})
        b->reset();
}
