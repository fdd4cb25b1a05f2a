// Ready states from inside the engine deck's Open, auto-play, and the
// analysis events with their progress timers. The engine deck drops the
// events of an earlier load itself.

#include "audio/engine/DspEngine.h"
#include "foundation/timers/NXTimer.h"
#include "foundation/timers/SimplifiedDelay.h"
#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "model/songs/DJSongsDatabase.h"

namespace {

// Replaces the slot's timer by a new repeating one.
template <class M>
void restartTimer(std::shared_ptr<NXTimer>& slot, const std::shared_ptr<AppEngineDeck>& deck, M tick, double interval) {
    // Without this the earlier timer could go on ticking beside the new one once the slot is
    // overwritten.
    if (slot)
        slot->dismiss();
    slot = NXTimer::createOnTargetSelectorWithInterval(deck, tick, interval);
    slot->run();
}

}  // namespace

// The ready state with the least known about the song: unlike the two below it leaves
// temporaryBpmFromDatabase_ alone, so a tempo from the database can still stand in for a measured
// one. Auto-play is checked last, after the delegate and both decks have heard of the new song.
void AppEngineDeck::doReadyToPlay(std::uint64_t) {
    setCanPlay(true);
    setLoopIndex(0);
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckCanStartPlayback);
    doBothDecksSyncInfoChanged();
    checkAutoPlay();
}

void AppEngineDeck::doReadyToPlayWithWaveform(std::uint64_t) {
    setCanPlay(true);
    setLoopIndex(0);
    temporaryBpmFromDatabase_ = 0.0f;
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckCanStartPlayback);
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckWaveformUpdate);
    doBothDecksSyncInfoChanged();
    checkAutoLevelAndAutoBpm();
    checkAutoPlay();
}

void AppEngineDeck::doReadyToPlayWithFullAnalisys(std::uint64_t) {
    setCanPlay(true);
    setLoopIndex(0);
    temporaryBpmFromDatabase_ = 0.0f;
    // Raised before the overlap check and the delegate calls, so whatever they read from this deck
    // already counts the analysis as complete.
    hasFullAnalisys_ = true;
    checkToggleOffOverlapStatus();
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckCanStartPlayback);
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckWaveformUpdate);
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckPreanalisysDisplay);
    doBothDecksSyncInfoChanged();
    checkAutoLevelAndAutoBpm();
    checkAutoPlay();
}

// Starts the song only when this deck allows it and the engine's setting is exactly 1. The motor
// is switched on at once, and playback follows a quarter of a second later.
void AppEngineDeck::checkAutoPlay() {
    if (!autoPlayAllowed_ || !appEngine_ || appEngine_->autoPlay() != 1)
        return;
    setMotorOn(true);
    SimplifiedDelay::performSelectorAfterDelay(shared_from_this(), &AppEngineDeck::playbackToOn, 0.25);
}

// Sync compares the two decks, so a change on one can alter what the other shows. While unbound
// there is no other deck and only this one's delegate is told.
void AppEngineDeck::doBothDecksSyncInfoChanged() {
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckSyncInfoChanged);
    if (AppEngineDeck* other = otherDeck())
        other->performDelegate(&AppEngineDeckDelegate::onAppEngineDeckSyncInfoChanged);
}

void AppEngineDeck::onAnalyzeFileWaveformLoadStarts(std::uint64_t) {
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckWaveformLoadStarts);
    restartTimer(waveformUpdateTimer_, shared_from_this(), &AppEngineDeck::waveformUpdateTick, 1.0);
}

void AppEngineDeck::onAnalyzeFileWaveformLoadEnds(std::uint64_t) {
    // Stopped first, so no progress tick follows the final waveform notice.
    stopTimers();
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckWaveformUpdate);
    // Set before the save below, so that the stored record carries the flag.
    if (songForMedia_)
        songForMedia_->setHaveWaveform(true);
    saveSongForMedia();
}

void AppEngineDeck::onAnalyzeFileBpmAndLevelExtracted(std::uint64_t) {
    temporaryBpmFromDatabase_ = 0.0f;
    if (songForMedia_ && engineDeck_) {
        songForMedia_->setBpm(engineDeck_->GetAnalisysDetectedBPM());
        songForMedia_->setLevel(engineDeck_->GetDetectedLevel());
        saveSongForMedia();
        if (DJSongsDatabase* songs = AppCenter::shared().songsDatabase())
            songs->markForSaveBpm();
    }
    doBothDecksSyncInfoChanged();
    checkAutoLevelAndAutoBpm();
    updateDriftConditions();
}

void AppEngineDeck::onAnalyzeFileAnalisysStarts(std::uint64_t) {
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckPreanalisysStart);
    restartTimer(preanalisysUpdateTimer_, shared_from_this(), &AppEngineDeck::preanalisysUpdateTick, 0.5);
}

// The order matters: the engine deck reloads the finished analysis first, so the drift conditions,
// the display and the sync notice that follow work from the new beats instead of the earlier ones.
void AppEngineDeck::onAnalyzeFileDone(std::uint64_t) {
    stopTimers();
    if (engineDeck_)
        engineDeck_->ReloadPreanalisys(dontSetWorkingBpmTouchedByUser_);
    updateDriftConditions();
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckPreanalisysDisplay);
    doBothDecksSyncInfoChanged();
    if (songForMedia_)
        songForMedia_->setHaveBeats(true);
    saveSongForMedia();
}

void AppEngineDeck::onAnalyzeFileAnalisysEnds(std::uint64_t) {
    stopTimers();
    hasFullAnalisys_ = true;
    checkToggleOffOverlapStatus();
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckPreanalisysEnd);
}

// Ends the progress ticks, then shows a message if an alert service exists; hasFullAnalisys_ is
// not raised here.
void AppEngineDeck::onAnalyzeFileError(std::uint64_t) {
    stopTimers();
    if (const auto& alerts = AppCenter::services().alerts)
        alerts->showWithMessage("Error occurred during audio file analisys");
}

// A delegate that takes amounts gets the progress figure, or nothing on a tick without a running
// analysis. Any other delegate gets the plain waveform notice on each tick instead.
void AppEngineDeck::waveformUpdateTick() {
    if (!delegate_)
        return;
    if (delegate_->answersOnAppEngineDeckWaveformUpdateAmount()) {
        if (AnalyzeFile* analysis = engineDeck_ ? engineDeck_->GetAnalyzeFile() : nullptr)
            delegate_->onAppEngineDeckWaveformUpdateAmount(*this, analysis->GetProgress());
        return;
    }
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckWaveformUpdate);
}

void AppEngineDeck::preanalisysUpdateTick() {
    if (!delegate_ || !delegate_->answersOnAppEngineDeckPreanalisysUpdate())
        return;
    // The analysis is fetched anew on each tick, not kept, because it may be absent by the time
    // the timer fires.
    if (AnalyzeFile* analysis = engineDeck_ ? engineDeck_->GetAnalyzeFile() : nullptr)
        delegate_->onAppEngineDeckPreanalisysUpdate(*this, analysis->GetProgress());
}

// Fills a buffer of its own and returns it by value, so the caller's bytes don't change as the
// waveform grows. An unbound deck, a missing waveform and a refused copy give the same nullopt.
std::optional<std::vector<std::uint8_t>> AppEngineDeck::waveData() {
    std::vector<std::uint8_t> bytes;
    WaveformDataCollect* waveform = engineDeck_ ? engineDeck_->GetWaveform() : nullptr;
    if (!waveform || !waveform->CopyBuffer(bytes))
        return std::nullopt;
    return bytes;
}

// An empty list can mean an unbound deck as well as a song without beats yet.
std::vector<float> AppEngineDeck::beatsList() const {
    std::vector<float> beats;
    if (engineDeck_)
        engineDeck_->ReadPreanalisysBeats(beats);
    return beats;
}
