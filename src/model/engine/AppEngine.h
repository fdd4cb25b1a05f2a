#pragma once
// The mixer model: owns the audio engine and both deck models, keeps the
// mixer settings and applies them to the engine, feeds the meters, drives the
// decks from the display frame and the 0.1 s tick, counts the nested pauses
// of song analysis, records the mix and passes activation on to the engine.
// Made once by the application centre. Main thread only.
//
// The implementation is split by concern:
//   AppEngine.cpp           creation and the settings' setters
//   AppEngineSettings.cpp   the <engine> block of "settings.xml"
//   AppEngineUpdates.cpp    ticks, meters, live-input tempo, drift, pauses
//   AppEngineRecording.cpp  the mix recording and activation
//   AppEngineSampler.cpp    bank slots, pads, preview, sample recording, the
//                           pads' headphone cue
//   AppEngineRecorderBrowser.cpp  the recordings browser and its delegate
//
// The engine lock is not re-entrant: it is never held around an engine call
// that takes it itself (Open, Close, SetPosition, RecordStart, RecordStop).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngineDelegate.h"
#include "model/engine/TiltAccelerometer.h"
#include "model/services/RecordingsBrowserPanel.h"

class DJSamplesBank;
class DJSamplesEntry;
class DspEngine;
class NXXmlNode;

class AppEngine : public TiltAccelerometerDelegate, public DJRB_MainViewDelegate {
public:
    // Reaches the centre under construction for the physics objects and the
    // audio device.
    AppEngine();
    ~AppEngine() override;
    AppEngine(const AppEngine&) = delete;
    AppEngine& operator=(const AppEngine&) = delete;

    DspEngine* getDspEngine() const { return dspEngine_.get(); }
    const std::shared_ptr<AppEngineDeck>& trackA() const { return trackA_; }
    const std::shared_ptr<AppEngineDeck>& trackB() const { return trackB_; }
    std::vector<std::shared_ptr<AppEngineDeck>> tracks() const { return {trackA_, trackB_}; }

    // --- Sampler ----------------------------------------------------------------
    // Engine slots 0..8 are the pads, slot 9 the browsers' preview. Bank slots
    // are 0..3; other bank slots and pads are ignored (no title, getters 0).
    // Pending pad changes go back to the bank before another bank is loaded,
    // the pads are unloaded, or a browser opens.
    void loadSamplerSlot(int slot);
    void loadSamplerCurrentSlot();
    void unloadSamplerSlots();
    void samplerSyncToDatabase();
    void samplerCloneFactoryToUser();
    int currentSamplerSlot() const { return currentSamplerSlot_; }
    void setCurrentSamplerSlot(int slot);
    bool currentSlotBankIsFactory() const { return currentSlotBankIsFactory_; }
    void setCurrentSlotBankIsFactory(bool factory) { currentSlotBankIsFactory_ = factory; }
    bool currentSlotPendingUpdate() const { return currentSlotPendingUpdate_; }
    void setCurrentSlotPendingUpdate(bool pending) { currentSlotPendingUpdate_ = pending; }
    // Starts or stops the pad; the pad's sample length in seconds, 0 for none.
    float samplerPadPlay(int pad, bool play);
    bool samplerPadIsPlaying(int pad) const;
    // None when the slot has no bank.
    std::optional<std::string> getSamplePadTitle(int pad) const;
    // 0..1, 0.5 the centre.
    float getSamplePadVolume(int pad) const;
    float getSamplePadPitch(int pad) const;
    bool getSamplePadLooped(int pad) const;
    float getSamplesVolume() const;
    // A factory bank on the pads is first copied into a user bank in its slot.
    void setSamplePadVolume(int pad, float volume);
    void setSamplePadPitch(int pad, float pitch);
    void setSamplePadLooped(int pad, bool looped);
    void setSamplesVolume(float volume);
    void setSamplePadEmpty(int pad);
    // Plays the file on the preview slot; none stops and empties it.
    void previewPlayAtPath(const std::optional<std::string>& path);
    float previewGetDuration() const;
    // The audio input into a new "Rec N" sample of the pad, after a count-in
    // at the tempo; the stop binds the recording to the pad.
    void startRecordingSampleForEntryWithBpm(int pad, float bpm);
    void stopRecordingSample();
    // The pad receiving the running sample recording, -1 when none runs.
    int lastRecordingEntry() const { return lastRecordingEntry_; }
    // 0 the pads' cue joins deck A's side, non-zero deck B's.
    void setHpPadsDeck(int deck);
    int hpPadsDeck() const { return hpPadsDeck_; }
    void incSamplerHeadphoneSend();
    void applySampleHeadphonesSend();
    // What the mix gets: 0 none, 1 with deck A's side, 2 with deck B's.
    void setSamplerHeadphoneSend(int send);
    int samplerHeadphoneSend() const { return samplerHeadphoneSend_; }

    // --- The recordings browser ---------------------------------------------------
    void showRecorderBrowser();
    bool onDJRBMainViewStartRecordingAtPath(RecordingsBrowserPanel& sender, const std::string& path) override;
    void onDJRBMainViewStopRecording(RecordingsBrowserPanel& sender) override;
    bool onDJRBMainViewIsRecording(RecordingsBrowserPanel& sender) override;
    float onDJRBMainViewRecordedSeconds(RecordingsBrowserPanel& sender) override;
    float onDJRBMainViewStartPreview(const std::optional<std::string>& path) override;
    void onDJRBMainViewDidClose(RecordingsBrowserPanel& sender) override;
    // --- End of sampler and recordings browser --------------------------------------

    // --- Settings --------------------------------------------------------------
    void setCrossfade(float x);
    float crossfade() const { return crossfade_; }
    void setCrossFaderCurve(int curve);
    int crossFaderCurve() const { return crossFaderCurve_; }
    void setCrossFaderCut(int cut);
    int crossFaderCut() const { return crossFaderCut_; }
    void setCrossFaderPlay(int v) { crossFaderPlay_ = v; }
    int crossFaderPlay() const { return crossFaderPlay_; }
    // 0 master left and cue right, 1 stereo master, 2 deck A left and deck B right.
    void setOutputMode(int mode);
    int outputMode() const { return outputMode_; }
    // Decibels.
    void setLevelMic(float dB);
    float levelMic() const { return levelMic_; }
    void setLevelOut(float dB);
    float levelOut() const { return levelOut_; }
    void setLevelHP(float dB);
    float levelHP() const { return levelHP_; }
    void setInputXSyncMode(int mode);
    int inputXSyncMode() const { return inputXSyncMode_; }
    void setEnableBuiltInMic(int enable);
    int enableBuiltInMic() const { return enableBuiltInMic_; }
    // Percent.
    void setBPMRange(int range);
    int BPMRange() const { return BPMRange_; }
    // Stored only: the decks read them when they need them.
    void setTrackEndMode(int v) { trackEndMode_ = v; }
    int trackEndMode() const { return trackEndMode_; }
    void setAutoLevel(int v) { autoLevel_ = v; }
    int autoLevel() const { return autoLevel_; }
    void setAutoBPM(int v) { autoBPM_ = v; }
    int autoBPM() const { return autoBPM_; }
    void setAutoPlay(int v) { autoPlay_ = v; }
    int autoPlay() const { return autoPlay_; }
    void setCueToTheBeat(int v) { cueToTheBeat_ = v; }
    int cueToTheBeat() const { return cueToTheBeat_; }
    void setSongSwitchWarning(int v) { songSwitchWarning_ = v; }
    int songSwitchWarning() const { return songSwitchWarning_; }
    void setTapCorrectBpm(int v) { tapCorrectBpm_ = v; }
    int tapCorrectBpm() const { return tapCorrectBpm_; }

    // "<engine>" and its sixteen values, one line.
    std::string xmlSaveSettings() const;
    // From the "engine" child of the given "settings" element.
    void xmlLoadSettings(const NXXmlNode& settings);

    // --- Live-input tempo and drift ---------------------------------------------
    float getXSyncBpm() const;
    bool detectedValidXSync() const { return detectedValidXSync_; }
    bool calculatingXSync() const { return calculatingXSync_; }
    // The engine's beat drift between the decks, -1 while it is not shown.
    float decksBeatDrift() const;
    void updateXSyncDriftUpdateConditions();
    bool driftUpdateEnabled() const { return driftUpdateEnabled_; }

    // --- Ticks and meters --------------------------------------------------------
    void displayLinkTime();
    void lowPriorityUiTime();
    float masterInMeter() const;
    float masterOutMeter() const;
    // Not owned.
    void setMetersDelegate(AppEngineMetersDelegate* delegate) { metersDelegate_ = delegate; }
    AppEngineMetersDelegate* metersDelegate() const { return metersDelegate_; }
    void setDelegate(AppEngineDelegate* delegate) { delegate_ = delegate; }
    AppEngineDelegate* delegate() const { return delegate_; }

    // --- Song analysis -------------------------------------------------------------
    void preanalisysPause(bool pause);
    int nestedPreanalisysPause() const { return nestedPreanalisysPause_; }

    // --- Recording and activation ----------------------------------------------------
    // False when already recording, when the path lies outside the
    // application's folders or its name is not a valid file name, or when the
    // engine cannot open the file.
    bool recordStart(const std::string& path);
    void recordStop();
    float recordedSeconds() const;
    bool isRecording() const { return isRecording_; }
    void applicationDidBecomeActive();
    void applicationWillResignWithBackgroundAudio(bool backgroundAudio);

    void digitalDeckModeChanged();

    // --- Decks -----------------------------------------------------------------
    // Stops both decks, A then B, then clears them.
    void clearAndStopDecks();

    // --- Sync to the live input (AppEngineDecksSync.cpp) ------------------------
    // Both decks follow the input's tempo while the input mode finds one.
    void syncToXSync();

private:
    std::unique_ptr<DspEngine> dspEngine_;
    bool driftUpdateEnabled_ = false;
    std::shared_ptr<AppEngineDeck> trackA_;
    std::shared_ptr<AppEngineDeck> trackB_;
    float levelMic_ = 0.0f;
    float levelOut_ = 0.0f;
    float levelHP_ = 0.0f;
    int outputMode_ = 0;
    int crossFaderCurve_ = 0;
    int crossFaderCut_ = 0;
    int crossFaderPlay_ = 0;
    int trackEndMode_ = 0;
    int autoLevel_ = 0;
    int autoBPM_ = 0;
    int inputXSyncMode_ = 0;
    int BPMRange_ = 0;
    int autoPlay_ = 0;
    AppEngineMetersDelegate* metersDelegate_ = nullptr;
    AppEngineDelegate* delegate_ = nullptr;
    bool isRecording_ = false;
    int cueToTheBeat_ = 0;
    int enableBuiltInMic_ = 0;
    int songSwitchWarning_ = 0;
    int tapCorrectBpm_ = 0;
    float crossfade_ = 0.0f;
    bool detectedValidXSync_ = false;
    bool calculatingXSync_ = false;
    int nestedPreanalisysPause_ = 0;

    // --- Sampler ----------------------------------------------------------------
    // The bank on the pads; none while the slot holds no bank.
    std::shared_ptr<DJSamplesBank> currentBank() const;
    std::shared_ptr<DJSamplesEntry> currentEntry(int pad) const;
    int samplerHeadphoneSend_ = 0;
    int currentSamplerSlot_ = 0;
    bool currentSlotBankIsFactory_ = false;
    bool currentSlotPendingUpdate_ = false;
    int hpPadsDeck_ = 0;
    // A member, not a global: two engines in one process keep their own.
    int lastRecordingEntry_ = -1;

    // --- Deck effects and tilt ---------------------------------------------------
    // AppEngineEffects.cpp: the effects' names, mode lists and default modes.
    // AppEngineTilt.cpp: the tilt reader that drives the auto-wah's Y.
public:
    // The interface effect's name and its X, Y and mode labels; any pointer
    // may be null. An index outside 0..11 writes nothing.
    static void getEffectIndexNameParam1Param2Param3(int index, std::string* name, std::string* param1,
                                                     std::string* param2, std::string* param3);
    // The names of the effect's modes; empty (no list) for other indexes.
    static std::vector<std::string> getEffectThirdParamList(int index);
    static int defaultForEffectParam(int index);
    // The tilt reader runs while either deck lets the tilt drive its pad.
    void checkNeedsAccelerometer();
    void onTiltAccelerometerChangedValue(float value) override;
    TiltAccelerometer& tiltAccelerometer() const { return *tiltAccelerometer_; }

private:
    static std::unique_ptr<TiltAccelerometer> makeTiltAccelerometer();
    std::unique_ptr<TiltAccelerometer> tiltAccelerometer_ = makeTiltAccelerometer();
};
