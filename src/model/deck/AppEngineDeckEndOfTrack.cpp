// Seeking, the end of the song by the mixer's end mode, and the next song
// of the list the song was picked from.

#include <algorithm>

#include "audio/engine/DspEngine.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "pymo/ScopedLock.h"
#include "tessel/zenta/engine/Deck.h"

void AppEngineDeck::setPlaybackPosition(float position) {
    // An active loop is dropped first, even when there is no engine deck to move.
    if (loopIsActive_)
        setLoopIndex(0);
    if (!engineDeck_)
        return;
    // NaN seeks to the start.
    const double to = position >= 0.0f ? std::min(static_cast<double>(position), 1.0) : 0.0;
    // The target is within 0..1 by now: 1.3 has become 1.0 and -0.2 has become 0.
    engineDeck_->SetPosition(to);
    Pymo::ScopedLock lock(&engineDeck_->mpEngine->mLock);
    engineDeck_->mpDspDeck->JumpToNearestBeat();
}

void AppEngineDeck::deckPositionChanged(float position) { setPlaybackPosition(position); }

bool AppEngineDeck::trackEndModeIsNextSong() const { return appEngine_ && appEngine_->trackEndMode() == 1; }

void AppEngineDeck::processEndOfSong() {
    // Without an engine the -1 falls to the default case and nothing happens. Mode 2 goes back to
    // the start without calling playbackToOff.
    switch (appEngine_ ? appEngine_->trackEndMode() : -1) {
        case 0: playbackToOff(); break;
        case 1:
            playbackToOff();
            playNextSongInAllSongs();
            break;
        case 2: setPlaybackPosition(0.0f); break;
        default: break;
    }
}

void AppEngineDeck::playNextSongInAllSongs() {
    if (queryMediaItems_.empty() || queryMediaIndex_ < 0 ||
        static_cast<std::size_t>(queryMediaIndex_) >= queryMediaItems_.size()) {
        queryMediaItems_.clear();
        playbackToOff();
        return;
    }
    // The list wraps: in a list of 5, index 4 goes to (4 + 1) % 5 = 0. A list of one opens the
    // same song again.
    queryMediaIndex_ = static_cast<int>((static_cast<std::size_t>(queryMediaIndex_) + 1) % queryMediaItems_.size());
    // A row that is no song is kept as null, and openMediaItem answers it by clearing the deck.
    openMediaItem(queryMediaItems_[static_cast<std::size_t>(queryMediaIndex_)]);
    saveLastMediaItemsQuery();
}

void AppEngineDeck::updateAllCues() {
    if (!delegate_)
        return;
    for (int cue = 0; cue < 4; ++cue)
        delegate_->onAppEngineDeckCueUpdatedIndex(*this, cue);
}

// Repeats the present state to the delegate without changing it; the three messages after the cues
// go out whatever the state is.
void AppEngineDeck::updateAllStatesAndValues() {
    updateAllCues();
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckCanStartPlayback);
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckWaveformUpdate);
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckUpdateLoop);
}
