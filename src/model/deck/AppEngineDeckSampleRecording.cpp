// Recording a sample from the audio input into a pad, counted in at this
// deck's tempo, and the metronome lamp while it runs.

#include "audio/engine/DspEngine.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"

void AppEngineDeck::startRecordingSampleForEntry(int pad) {
    if (!appEngine_)
        return;
    appEngine_->startRecordingSampleForEntryWithBpm(pad, getRunningBPM());
    recordingSampleActive_ = true;
}

void AppEngineDeck::stopRecordingSample() {
    if (appEngine_)
        appEngine_->stopRecordingSample();
    recordingSampleActive_ = false;
}

void AppEngineDeck::reportRecordingMetronome() {
    if (!recordingSampleActive_ || !appEngine_)
        return;
    const bool on = appEngine_->getDspEngine()->mMixer.mSampler.IsBeatLedOn();
    if (on == recordingSampleBlinkState_)
        return;
    recordingSampleBlinkState_ = on;
    if (delegate_)
        delegate_->onAppEngineDeckChangedStateForRecordingMetronome(*this, on);
}
