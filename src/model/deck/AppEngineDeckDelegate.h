#pragma once
// What a deck model tells the screen that shows it. Every method is
// optional; the deck sends each one with itself as first argument. The two
// progress forms with an amount go only to a delegate that answers for them.

class AppEngineDeck;

class AppEngineDeckDelegate {
public:
    virtual ~AppEngineDeckDelegate() = default;

    virtual void onAppEngineDeckFileImportStarts(AppEngineDeck&) {}
    virtual void onAppEngineDeckFileImportEnds(AppEngineDeck&) {}
    virtual void onAppEngineDeckCleanup(AppEngineDeck&) {}
    virtual void onAppEngineDeckCanStartPlayback(AppEngineDeck&) {}
    virtual void onAppEngineDeckWaveformLoadStarts(AppEngineDeck&) {}
    virtual void onAppEngineDeckWaveformUpdate(AppEngineDeck&) {}
    // 0..1.
    virtual void onAppEngineDeckWaveformUpdateAmount(AppEngineDeck&, float) {}
    virtual bool answersOnAppEngineDeckWaveformUpdateAmount() const { return false; }
    virtual void onAppEngineDeckWaveformLoadEnds(AppEngineDeck&) {}
    virtual void onAppEngineDeckPreanalisysStart(AppEngineDeck&) {}
    // 0..1.
    virtual void onAppEngineDeckPreanalisysUpdate(AppEngineDeck&, float) {}
    virtual bool answersOnAppEngineDeckPreanalisysUpdate() const { return false; }
    virtual void onAppEngineDeckPreanalisysEnd(AppEngineDeck&) {}
    virtual void onAppEngineDeckPreanalisysDisplay(AppEngineDeck&) {}
    virtual void onAppEngineDeckSyncInfoChanged(AppEngineDeck&) {}
    virtual void onAppEngineDeckUpdatePlayStatus(AppEngineDeck&) {}
    virtual void onAppEngineDeckUpdateVolume(AppEngineDeck&) {}
    virtual void onAppEngineDeckIsTouchingDeckUpdated(AppEngineDeck&) {}
    virtual void onAppEngineDeckPositionOnStartLoop(AppEngineDeck&) {}
    virtual void onAppEngineDeckUpdateLoop(AppEngineDeck&) {}
    // Cue 0..3.
    virtual void onAppEngineDeckCueUpdatedIndex(AppEngineDeck&, int) {}
    // Play position 0..1, every 0.1 s.
    virtual void onAppEngineDeckUpdatePosition(AppEngineDeck&, double) {}
    virtual void onAppEngineDeckChangedStateForRecordingMetronome(AppEngineDeck&, bool) {}
    virtual void onAppEngineDeckEffectUpdatedXY(AppEngineDeck&) {}
};
