/*
 * Runs the mix from the position reports of the decks. runInEngineMediaList resets both decks,
 * starts deck A and leaves deck B to a timer; after that deckPosition does the work, and playing_
 * decides whose reports count. Near the end of a song it starts the standby deck once, slides the
 * crossfade across, then reloads the finished deck and swaps the roles. calculateCrossFadeTime has
 * to run for each new playing deck, because it sets the fade's start and arms the next start.
 */
#include "model/automix/AutoMix.h"

#include <algorithm>

#include "audio/engine/DspEngineDeck.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/runloop/RunLoop.h"

AutoMix::~AutoMix() {
    if (openStandby_)
        openStandby_->invalidate();
}

void AutoMix::setCrossfadeAndTell(float x) {
    engine_->setCrossfade(x);
    if (AppEngineDelegate* delegate = engine_->delegate())
        delegate->onAppEngineUpdateCrossFade();
}

void AutoMix::runInEngineMediaList(AppEngine* engine, std::vector<platform::media::MediaItemPtr> mediaList) {
    engine_ = engine;
    mediaList_ = std::move(mediaList);
    if (!engine_)
        return;
    setCrossfadeAndTell(0.0f);
    AppEngineDeck* a = engine_->trackA().get();
    AppEngineDeck* b = engine_->trackB().get();
    for (AppEngineDeck* deck : {a, b}) {
        deck->setMotorOn(true);
        deck->playbackToOff();
    }
    playing_ = a;
    a->openMediaItem(nextItemFor(nullptr));
    a->setMotorOn(true);
    a->playbackToOn();
    calculateCrossFadeTime();
    if (openStandby_)
        openStandby_->invalidate();
    // The timer's callback holds a bare this, so the destructor and a new run both invalidate the
    // old timer first. By the time it fires deck A has its item, which nextItemFor needs to pick
    // the second song.
    openStandby_ = platform::runloop::RunLoop::current().scheduleTimer(1.0, false, [this] {
        if (AppEngineDeck* deck = engine_ ? engine_->trackB().get() : nullptr)
            deck->openMediaItem(nextItemFor(deck));
    });
}

platform::media::MediaItemPtr AutoMix::nextItemFor(const AppEngineDeck* deck) const {
    if (mediaList_.empty())
        return nullptr;
    const AppEngineDeck* other = deck ? deck->otherDeck() : nullptr;
    const platform::media::MediaItemPtr playingItem = other ? other->mediaItem() : nullptr;
    if (!playingItem)
        return mediaList_.front();
    // Matched by persistentID, so a different item object for the same song still counts; a song
    // listed twice is found at its first place.
    const auto found =
        std::find_if(mediaList_.begin(), mediaList_.end(), [&](const platform::media::MediaItemPtr& item) {
            return item && item->persistentID == playingItem->persistentID;
        });
    if (found == mediaList_.end() || found + 1 == mediaList_.end())
        return mediaList_.front();
    return *(found + 1);
}

AppEngineDeck* AutoMix::standbyDeck() const {
    if (!engine_)
        return nullptr;
    AppEngineDeck* a = engine_->trackA().get();
    return playing_ == a ? engine_->trackB().get() : a;
}

void AutoMix::calculateCrossFadeTime() {
    const DspEngineDeck* engineDeck = playing_ ? playing_->engineDeck() : nullptr;
    const double d = engineDeck ? engineDeck->GetDurationSeconds() : 0.0;
    if (d <= 0.0)
        return;
    // A fraction of the song: 150 s gives 147 / 150 = 0.98, while a song of 3 s or less gives 0
    // and fades from its start.
    autoCrossFadeFromPosition_ = std::max(0.0, d - 3.0) / d;
    playNextTrack_ = true;
}

void AutoMix::deckPosition(AppEngineDeck& deck, double position) {
    if (&deck != playing_ || !engine_ || position < autoCrossFadeFromPosition_ || !deck.frictionOn())
        return;
    AppEngineDeck* standby = standbyDeck();
    // The flag makes this a single start per song, though reports keep arriving throughout the
    // fade.
    if (playNextTrack_) {
        playNextTrack_ = false;
        standby->playbackToOn();
    }
    const double from = autoCrossFadeFromPosition_;
    // With a start of 0.98, position 0.995 gives f = 0.75: deck 0 pushes the crossfade up to 0.75,
    // deck 1 pulls it down to 0.25.
    const float f = std::clamp(static_cast<float>((position - from) / (1.0 - from)), 0.0f, 1.0f);
    // The crossfade only ever moves toward the standby deck.
    float x = engine_->crossfade();
    if (deck.index() == 0 && f > x)
        x = f;
    if (deck.index() == 1 && 1.0f - f < x)
        x = 1.0f - f;
    setCrossfadeAndTell(x);
    if (position >= 1.0) {
        deck.playbackToOff();
        // Looked up through the other deck, so this loads the song after the one now starting.
        // playing_ must change before the fade time is calculated, which reads the duration of the
        // playing deck.
        deck.openMediaItem(nextItemFor(&deck));
        playing_ = standby;
        calculateCrossFadeTime();
    }
}
