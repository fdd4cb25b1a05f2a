#pragma once
// Plays a list of songs on both decks one after another, crossfading to the
// other deck over the last three seconds of each song. The decks report their
// 0.1 s position to the one they are given (not owned). Nothing in the
// application makes one. Main thread only.

#include <memory>
#include <vector>

#include "platform/media/MediaItem.h"

class AppEngine;
class AppEngineDeck;

namespace platform::runloop {
class Timer;
}

class AutoMix {
public:
    AutoMix() = default;
    virtual ~AutoMix();
    AutoMix(const AutoMix&) = delete;
    AutoMix& operator=(const AutoMix&) = delete;

    // Deck A starts the first song at once; deck B loads the next one 1 s later.
    void runInEngineMediaList(AppEngine* engine, std::vector<platform::media::MediaItemPtr> mediaList);
    // The item for that deck: the one after the other deck's song, wrapping;
    // the first when there is no deck, the other deck has no song or one
    // outside the list; none for an empty list.
    platform::media::MediaItemPtr nextItemFor(const AppEngineDeck* deck) const;
    AppEngineDeck* standbyDeck() const;
    void calculateCrossFadeTime();
    // Position 0..1 of the deck's song, every 0.1 s.
    virtual void deckPosition(AppEngineDeck& deck, double position);

    // Not owned.
    AppEngine* engine() const { return engine_; }
    void setEngine(AppEngine* engine) { engine_ = engine; }
    const std::vector<platform::media::MediaItemPtr>& mediaList() const { return mediaList_; }
    void setMediaList(std::vector<platform::media::MediaItemPtr> list) { mediaList_ = std::move(list); }
    // Not owned.
    AppEngineDeck* playing() const { return playing_; }
    void setPlaying(AppEngineDeck* deck) { playing_ = deck; }
    double autoCrossFadeFromPosition() const { return autoCrossFadeFromPosition_; }
    void setAutoCrossFadeFromPosition(double position) { autoCrossFadeFromPosition_ = position; }
    bool playNextTrack() const { return playNextTrack_; }
    void setPlayNextTrack(bool play) { playNextTrack_ = play; }

private:
    void setCrossfadeAndTell(float x);

    AppEngine* engine_ = nullptr;
    std::vector<platform::media::MediaItemPtr> mediaList_;
    AppEngineDeck* playing_ = nullptr;
    double autoCrossFadeFromPosition_ = 0.0;
    bool playNextTrack_ = false;
    // Deck B's first song, dropped with this object.
    std::shared_ptr<platform::runloop::Timer> openStandby_;
};
