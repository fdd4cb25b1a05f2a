// The four cue points of the song record. The index comes from the
// screens, so one outside 0..3 is ignored rather than read past the record.

#include "audio/engine/DspEngine.h"
#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "model/physics/DeckPhisic.h"
#include "model/songs/DJSong.h"
#include "model/songs/DJSongsDatabase.h"
#include "pymo/ScopedLock.h"

// Hands out a pointer into the song record itself, so a write through it changes the record. The
// size check covers a record with fewer than four cue entries. Callers must test for null.
DJSongCue* AppEngineDeck::cueAt(int index) const {
    if (!songForMedia_ || index < 0 || index > 3)
        return nullptr;
    auto& cues = songForMedia_->cues();
    return static_cast<std::size_t>(index) < cues.size() ? &cues[static_cast<std::size_t>(index)] : nullptr;
}

// Without a song, a shared AppCenter or a database this does nothing, so a cue change then lives
// in memory alone.
void AppEngineDeck::saveSongForMedia() const {
    if (!songForMedia_ || !AppCenter::hasShared())
        return;
    if (DJSongsDatabase* songs = AppCenter::shared().songsDatabase())
        songs->saveSongElement(*songForMedia_);
}

bool AppEngineDeck::isCueReady(int index) const {
    const DJSongCue* cue = cueAt(index);
    return cue && cue->ready();
}

void AppEngineDeck::storeCuePosition(int index) {
    DJSongCue* cue = cueAt(index);
    if (!cue || !engineDeck_)
        return;
    double position = 0.0;
    if (appEngine_ && appEngine_->cueToTheBeat()) {
        // The nearest beat is kept by the render thread.
        Pymo::ScopedLock lock(&engineDeck_->mpEngine->mLock);
        position = engineDeck_->GetNearestBeatPosition();
    } else {
        position = engineDeck_->GetPosition();
    }
    cue->setPosition(static_cast<float>(position));
    cue->setAngle(deckPhisic_ ? deckPhisic_->getDegrees() : 0.0f);
    cue->setReady(true);
    saveSongForMedia();
    // The position is read back from the cue, after its narrowing to float, so the preload gets
    // the same value that goToCuePosition later seeks to.
    engineDeck_->CuePlaybackPreload(cue->position(), index);
    if (delegate_)
        delegate_->onAppEngineDeckCueUpdatedIndex(*this, index);
}

void AppEngineDeck::goToCuePosition(int index) {
    if (!isCueReady(index))
        return;
    // isCueReady has already shown that cueAt gives a cue for this index, so the pointer needs no
    // second test.
    const DJSongCue& cue = *cueAt(index);
    // Going through setPlaybackPosition means an active loop is ended before the jump.
    setPlaybackPosition(cue.position());
    if (deckPhisic_)
        deckPhisic_->setDegrees(cue.angle());
}

void AppEngineDeck::resetCue(int index) {
    DJSongCue* cue = cueAt(index);
    if (!cue)
        return;
    // Just the ready flag falls; position and angle stay in the record until the next store
    // overwrites them.
    cue->setReady(false);
    if (delegate_)
        delegate_->onAppEngineDeckCueUpdatedIndex(*this, index);
    saveSongForMedia();
}

void AppEngineDeck::resetAllCues() {
    for (int i = 0; i < 4; ++i)
        if (DJSongCue* cue = cueAt(i))
            cue->setReady(false);
    // One save covers all four changes, and the delegate hears of them afterwards.
    saveSongForMedia();
    updateAllCues();
}
