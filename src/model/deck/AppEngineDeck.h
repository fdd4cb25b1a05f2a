#pragma once
// The model of one turntable deck as the screens see it: deck A has index 0,
// deck B index 1. The mixer model makes both and hands each its engine deck
// and its turntable physics; the screens drive it and hear from it through
// AppEngineDeckDelegate. Main thread only.
//
// The implementation is split by concern:
//   AppEngineDeck.cpp           creation, wiring, the delegate
//   AppEngineDeckTransport.cpp  motor, friction, play state, touch, drift
//   AppEngineDeckLevels.cpp     volume, equaliser, headphone send, meter, mute
//   AppEngineDeckPitch.cpp      pitch, the pitch slider and its range
//   AppEngineDeckUpdates.cpp    the display-frame and 0.1 s ticks, analysis pause
//   AppEngineDeckLoading.cpp    the picker, the query memory, the library copy,
//                               demo and start-up songs, clear
//   AppEngineDeckAnalysis.cpp   ready states, auto-play, analysis events
//   AppEngineDeckEndOfTrack.cpp seek, end of track, the next song
//   AppEngineDeckSampleRecording.cpp  recording a sample at the deck's tempo

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/engine/DspEngineDeckDelegate.h"
#include "audio/import/AVAssetAsyncExporter.h"
#include "model/deck/AppEngineDeckDelegate.h"
#include "model/physics/DeckPhisicDelegate.h"
#include "model/services/Handles.h"
#include "model/services/MediaPickerPanel.h"
#include "platform/defaults/Value.h"
#include "platform/media/MediaItem.h"

class AppEngine;
class AutoMix;
class DJSong;
class DJSongCue;
struct TapTempo;
class DeckPhisic;
class NXTimer;
class DspEngineDeck;
class StateChangeDelay;

namespace Orbel::Tessel::FX::Zenta::Engine {
class Deck;
class FXSection;
}  // namespace Orbel::Tessel::FX::Zenta::Engine

class AppEngineDeck : public std::enable_shared_from_this<AppEngineDeck>,
                      public DeckPhisicDelegate,
                      public DspEngineDeckDelegate,
                      public MediaSelectorDelegate,
                      public AVAssetAsyncExporterDelegate {
    struct Key {};

public:
    using Selector = void (AppEngineDeckDelegate::*)(AppEngineDeck&);

    // A new deck, initialised: the touch debouncer calls back into it, so it
    // is always held by a shared pointer.
    static std::shared_ptr<AppEngineDeck> create();
    explicit AppEngineDeck(Key);
    ~AppEngineDeck() override;
    AppEngineDeck(const AppEngineDeck&) = delete;
    AppEngineDeck& operator=(const AppEngineDeck&) = delete;

    // --- Creation and wiring -------------------------------------------------
    // setIndex, setAppEngine, setDeckPhisic, becomes the physics' delegate,
    // then setupDefaults.
    void setupIndexEnginePhisic(int index, AppEngine* engine, std::shared_ptr<DeckPhisic> phisic);
    void setIndex(int index) { index_ = index; }
    int index() const { return index_; }
    // Binds this model to the engine deck of its index (set the index first);
    // none unbinds it, as the mixer model does before it lets the engine go.
    void setAppEngine(AppEngine* engine);
    AppEngine* appEngine() const { return appEngine_; }
    void setDeckPhisic(std::shared_ptr<DeckPhisic> phisic) { deckPhisic_ = std::move(phisic); }
    const std::shared_ptr<DeckPhisic>& deckPhisic() const { return deckPhisic_; }
    DspEngineDeck* engineDeck() const { return engineDeck_; }
    void setupDefaults();
    // The other deck of the mixer model.
    AppEngineDeck* otherDeck() const;
    // Not owned.
    AppEngineDeckDelegate* delegate() const { return delegate_; }
    void setDelegate(AppEngineDeckDelegate* delegate) { delegate_ = delegate; }
    void performDelegate(Selector selector);

    // --- Transport -------------------------------------------------------------
    void setFrictionOn(bool on);
    bool frictionOn() const { return frictionOn_; }
    void setMotorOn(bool on);
    bool motorOn() const { return motorOn_; }
    void playbackToOn();
    void playbackToOff();
    void setCanPlay(bool canPlay);
    bool canPlay() const { return canPlay_; }
    bool autoPlayAllowed() const { return autoPlayAllowed_; }
    void digitalDeckModeChanged();
    bool isTouchingDeck() const { return isTouchingDeck_; }
    void onDeckTouchDelayed();
    // Playing, loaded, and with a finished beat grid.
    bool conditionsForDrift() const;

    // From the turntable physics.
    void deckIsTouching(bool touching) override;
    void deckArmUp(bool up) override;
    void deckSpeedChanged(float ratio) override;
    void deckPositionChanged(float position) override;
    void deckWasStopped(DeckPhisic& sender) override;

    // --- Levels ----------------------------------------------------------------
    // 0..1 maps linearly to -12..+12 dB.
    void setVolume(float volume);
    float volume() const { return volume_; }
    float getVolumeDB() const;
    void setVolumeDB(float dB);
    // 0..1 maps to -40..+12 dB, 0.5 flat.
    void setEqLow(float v);
    void setEqMid(float v);
    void setEqHigh(float v);
    float eqLow() const { return eqLow_; }
    float eqMid() const { return eqMid_; }
    float eqHigh() const { return eqHigh_; }
    void setHeadphoneSend(int send);
    void incHeadphoneSend();
    int headphoneSend() const { return headphoneSend_; }
    void setMute(bool mute);
    // 0..1, the square root of the engine deck's meter.
    float outLevelMeter() const;

    // --- Pitch -----------------------------------------------------------------
    void setPitch(float pitch);
    float pitch() const { return pitch_; }
    // -1..1 across the shown range.
    void setPitchInRange(float v);
    float pitchInRange() const;
    void propagatePitchChange();
    void pitchRangeReset();
    void bpmRangeUpdated();
    float pitchRange() const { return pitchRange_; }
    void setPitchRange(float range) { pitchRange_ = range; }
    float pitchRangeMax() const { return pitchRangeMax_; }
    void setPitchRangeMax(float range) { pitchRangeMax_ = range; }
    // The song database's tempo of the item; 0 when none is known.
    float databaseBpmForMediaItem(const platform::media::MediaItemPtr& item) const;
    const platform::media::MediaItemPtr& mediaItem() const { return mediaItem_; }
    // The live-input tempo state changed.
    void validXSyncDetectedChanged();

    // --- Sample recording ------------------------------------------------------
    // Records the audio input into the pad (0..8) of the bank on the pads,
    // counted in at this deck's running tempo; while it runs the 0.1 s tick
    // reports each change of the metronome lamp.
    void startRecordingSampleForEntry(int pad);
    void stopRecordingSample();
    bool recordingSampleActive() const { return recordingSampleActive_; }
    // --- End of sample recording -----------------------------------------------

    // --- Updates ---------------------------------------------------------------
    void displayLinkTime();
    void lowPriorityUiTime();
    void preanalisysPause(bool pause);

    // --- The road of a song: picker, copy, load, analysis, end of track -------
    // Picking.
    void showMediaPicker();
    void didSelect(MediaPickerPanel& sender) override;
    void didCancel(MediaPickerPanel& sender) override;
    float didRequestBPMForMediaItem(MediaPickerPanel& sender, const platform::media::MediaItemPtr& item) override;
    void delayedDidSelectMedia();
    void doOpenFromMediaSelectorDontShowAgain();
    void doSelectMedia();
    // Opening.
    void openMediaItem(const platform::media::MediaItemPtr& item);
    void openAudioUrl(const std::string& url);
    // False when the file cannot be played; the deck then stays empty.
    bool loadAudioPath(const std::string& path);
    void openDemoPath(const std::string& name);
    void openStartupSong();
    bool openLastSongInUserSettings();
    void cleanStartupSong();
    void clear();
    void stopTimers();
    int artworkSidePixelsForCurrentDevice() const;
    void onAVAssetAsyncExporterCompleteWithPath(AVAssetAsyncExporter& exporter, const std::string& path) override;
    void onAVAssetAsyncExporterFailedWithError(AVAssetAsyncExporter& exporter, const std::string& error) override;
    // Query memory, "DeckQuery-<index>.plist" in the private folder.
    std::string collectionPathForDeck() const;
    void saveLastMediaItemsQuery();
    void loadLastMediaItemsQuery();
    void cleanLastMediaItemsQuery();
    // Ready states, from inside the engine deck's Open.
    void doReadyToPlay(std::uint64_t load) override;
    void doReadyToPlayWithWaveform(std::uint64_t load) override;
    void doReadyToPlayWithFullAnalisys(std::uint64_t load) override;
    void checkAutoPlay();
    void doBothDecksSyncInfoChanged();
    // Analysis events, on the main thread.
    void onAnalyzeFileWaveformLoadStarts(std::uint64_t load) override;
    void onAnalyzeFileWaveformLoadEnds(std::uint64_t load) override;
    void onAnalyzeFileBpmAndLevelExtracted(std::uint64_t load) override;
    void onAnalyzeFileAnalisysStarts(std::uint64_t load) override;
    void onAnalyzeFileAnalisysEnds(std::uint64_t load) override;
    void onAnalyzeFileDone(std::uint64_t load) override;
    void onAnalyzeFileError(std::uint64_t load) override;
    void waveformUpdateTick();
    void preanalisysUpdateTick();
    // The waveform bytes so far; none before there are any.
    std::optional<std::vector<std::uint8_t>> waveData();
    // Beats as fractions of the song.
    std::vector<float> beatsList() const;
    void updateAllCues();
    // Seek, clamped to 0..1, then to the nearest beat.
    void setPlaybackPosition(float position);
    // End of track.
    void processEndOfSong();
    bool trackEndModeIsNextSong() const;
    void playNextSongInAllSongs();
    void updateAllStatesAndValues();

    const std::string& audioPath() const { return audioPath_; }
    const std::string& mediaText() const { return mediaText_; }
    const ImageHandle& mediaImage() const { return mediaImage_; }
    const TextureHandle& textureArtwork() const { return textureArtwork_; }
    const std::shared_ptr<DJSong>& songForMedia() const { return songForMedia_; }
    const std::shared_ptr<AVAssetAsyncExporter>& exporter() const { return exporter_; }
    bool hasFullAnalisys() const { return hasFullAnalisys_; }
    float temporaryBpmFromDatabase() const { return temporaryBpmFromDatabase_; }
    bool dontSetWorkingBpmTouchedByUser() const { return dontSetWorkingBpmTouchedByUser_; }
    bool syncIsSynced() const { return syncIsSynced_; }
    bool syncOverlapStatus() const { return syncOverlapStatus_; }
    void setSyncOverlapStatus(bool status) { syncOverlapStatus_ = status; }
    const std::vector<platform::media::MediaItemPtr>& queryMediaItems() const { return queryMediaItems_; }
    int queryMediaIndex() const { return queryMediaIndex_; }
    const platform::Value::Dictionary& queryMediaQuery() const { return queryMediaQuery_; }
    bool endTrackTrigger() const { return endTrackTrigger_; }
    // The automatic mix this deck reports its position to; not owned.
    void setAutoMix(AutoMix* autoMix) { autoMix_ = autoMix; }
    AutoMix* autoMix() const { return autoMix_; }
    // --- End of the road of a song ----------------------------------------------

    float effectParameterX() const { return effectParameterX_; }
    float effectParameterY() const { return effectParameterY_; }
    int filterCurrentType() const { return filterCurrentType_; }
    float adjustFactor() const { return adjustFactor_; }

private:
    void init();
    // The engine's voice of this deck; null while unbound.
    Orbel::Tessel::FX::Zenta::Engine::Deck* dspDeck() const;
    void updateDriftConditions();
    // Band 0 low, 1 mid, 2 high.
    void applyEqBand(int band, float v);

    // --- Sample recording ------------------------------------------------------
    // Step 2 of the 0.1 s tick.
    void reportRecordingMetronome();
    bool recordingSampleActive_ = false;
    bool recordingSampleBlinkState_ = false;
    // --- End of sample recording -----------------------------------------------

    int index_ = 0;
    AppEngine* appEngine_ = nullptr;
    AppEngineDeckDelegate* delegate_ = nullptr;
    std::shared_ptr<DeckPhisic> deckPhisic_;
    DspEngineDeck* engineDeck_ = nullptr;
    int filterCurrentType_ = -1;
    float effectParameterX_ = 0.0f;
    float effectParameterY_ = 0.0f;
    int headphoneSend_ = 0;
    float volume_ = 0.0f;
    float pitch_ = 0.0f;
    float eqLow_ = 0.0f;
    float eqMid_ = 0.0f;
    float eqHigh_ = 0.0f;
    bool canPlay_ = false;
    float pitchRange_ = 0.0f;
    float pitchRangeMax_ = 0.0f;
    bool motorOn_ = false;
    bool frictionOn_ = false;
    platform::media::MediaItemPtr mediaItem_;
    bool isTouchingDeck_ = false;
    std::unique_ptr<StateChangeDelay> deckTouchingDelay_;
    float adjustFactor_ = 1.0f;
    bool autoPlayAllowed_ = false;

    // --- Effects (AppEngineDeckEffects.cpp) ------------------------------------------
    // The XY pad, the mode and the chained filter drive the engine deck's
    // effect section; every group of engine calls is made under the engine
    // lock. Effects start disabled on index 0, each at its default mode.
public:
    static constexpr int kNumEffects = 12;
    // 0..11; other indexes are ignored.
    void setEffectSelected(int index);
    int effectSelected() const { return effectSelected_; }
    void setEffectEnabled(bool enabled);
    bool effectEnabled() const { return effectEnabled_; }
    // The filter follows the pad's Y and the effect its X.
    void setEffectFilterOn(bool on);
    bool effectFilterOn() const { return effectFilterOn_; }
    // Only kept for the screens.
    void setEffectLatchOn(bool on) { effectLatchOn_ = on; }
    bool effectLatchOn() const { return effectLatchOn_; }
    // The selected effect's mode, remembered per effect; a mode beyond the
    // effect's list (0 or 1 for a one-entry list) is ignored.
    void setEffectParameterMode(int mode);
    int effectParameterMode() const { return effectParameterMode_; }
    int effectThirdParam(int index) const;
    // 0..1 each: stores both and applies them.
    void setEffectParameterXAndY(float x, float y);
    // Store without applying (set-up).
    void setEffectParameterX(float x) { effectParameterX_ = x; }
    void setEffectParameterY(float y) { effectParameterY_ = y; }
    // Nonzero turns the chained filter on; switches, applies no pad values.
    void deckFxChainedFilterOn(int on);
    // The auto-wah in TILT mode: the device's tilt drives Y.
    bool needsAccelerometer() const;
    void accelerometerUpdate(float value);
    // The engine deck's effect section and the engine lock; null while unbound.
    Orbel::Tessel::FX::Zenta::Engine::FXSection* deckFxSection() const;
    std::atomic<int>* dspEngineLock() const;

private:
    static std::array<int, kNumEffects> defaultEffectThirdParams();
    void updateEffects();
    void updateEffectMode();
    void updateEffect();
    void updateEffectWithFilterOn();
    void updateEffectWithFilterOff();
    // Sends a type that differs from the last one sent; the caller holds the lock.
    void setFilterType(int type);

    int effectSelected_ = 0;
    bool effectEnabled_ = false;
    bool effectFilterOn_ = false;
    bool effectLatchOn_ = false;
    std::array<int, kNumEffects> effectThirdParam_ = defaultEffectThirdParams();
    int effectParameterMode_ = effectThirdParam_[0];

    // --- Tempo, sync, tap and bend (AppEngineDeckTempo.cpp); loops and cues
    // (AppEngineDeckLoops.cpp, AppEngineDeckCues.cpp) -----------------------------
public:
    // The database's tempo while the deck holds one, else the nominal tempo
    // once the fast estimate is there, else 0.
    float getBPM() const;
    // The nominal tempo: the detected tempo times the pitch ratio.
    float getRunningBPM() const;
    void propagatePitchChangeAdjustRange();
    void adjustPitchRange();
    // Widens this deck to x when it needs less; answers this deck's need.
    float checkMaxPitchRange(float x);
    void syncToOtherDeck();
    void syncToBpm(float bpm);
    bool syncIsAvailable() const;
    bool syncIsThisAvailable() const;
    bool syncIsCalculating() const;
    void checkToggleOffOverlapStatus();
    // The sync lamp's duty, -1 for no lamp.
    float beatDrift() const;
    void adjustTapTempoTap();
    float tapTempoBpm() const;
    void adjustBpmFactor(float factor);
    // Nonzero starts a bend, 0 ends it and restores the pitch.
    void adjustBpmAmount(float amount);
    float adjustContinuosBpmValue() const { return adjustContinuosBpmValue_; }
    void checkAutoLevelAndAutoBpm();
    float getDetectedLevelDB() const;

    // 0 ends a loop, 1..8 loop 16 down to 1/8 beats.
    void setLoopIndex(int index);
    int loopIndex() const { return loopIndex_; }
    bool loopIsActive() const { return loopIsActive_; }
    double loopFrom() const { return loopFrom_; }
    double loopTo() const { return loopTo_; }
    double loopLongestEnd() const { return loopLongestEnd_; }
    double degreesForLoopBegin() const { return degreesForLoopBegin_; }
    // Sets the position without ending a loop or moving to a beat.
    void trackPositionChanged(double position);
    double getDurationSeconds() const;

    // Cues 0..3; other indexes are ignored.
    bool isCueReady(int index) const;
    void storeCuePosition(int index);
    void goToCuePosition(int index);
    void resetCue(int index);
    void resetAllCues();

private:
    // The record's cue at index 0..3, null otherwise.
    DJSongCue* cueAt(int index) const;
    void saveSongForMedia() const;

    std::unique_ptr<TapTempo> tapTempo_;
    float adjustContinuosBpmValue_ = 0.0f;
    float adjustContinuosBpmBefore_ = 0.0f;
    int loopIndex_ = 0;
    bool loopIsActive_ = false;
    double loopFrom_ = 0.0;
    double loopTo_ = 0.0;
    double loopLongestEnd_ = 0.0;
    double degreesForLoopBegin_ = 0.0;
    double lastPosForLoopCheck_ = 0.0;

    // --- The road of a song ------------------------------------------------------
    void setMediaText(const platform::media::MediaItem& item);
    void showArtwork();
    std::shared_ptr<NXTimer> waveformUpdateTimer_;
    std::shared_ptr<NXTimer> preanalisysUpdateTimer_;
    std::string audioPath_;
    std::shared_ptr<AVAssetAsyncExporter> exporter_;
    ImageHandle mediaImage_;
    std::string mediaText_;
    TextureHandle textureArtwork_;
    std::shared_ptr<DJSong> songForMedia_;
    float temporaryBpmFromDatabase_ = 0.0f;
    bool hasFullAnalisys_ = false;
    bool dontSetWorkingBpmTouchedByUser_ = false;
    bool syncIsSynced_ = false;
    bool syncOverlapStatus_ = false;
    bool endTrackTrigger_ = false;
    std::vector<platform::media::MediaItemPtr> queryMediaItems_;
    int queryMediaIndex_ = 0;
    platform::Value::Dictionary queryMediaQuery_;
    AutoMix* autoMix_ = nullptr;
};
