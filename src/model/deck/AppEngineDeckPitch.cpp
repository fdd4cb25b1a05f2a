// The pitch ratio and the slider across the shown range. The slider's
// arithmetic is single precision with its clamps done in double precision.

#include <algorithm>

#include "audio/engine/DspEngine.h"
#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "model/physics/DeckPhisic.h"
#include "model/songs/DJSongsDatabase.h"

namespace {

// std::clamp needs its lower bound first, so the ends are sorted; a negative range, which puts lo
// above hi, still clamps.
double clampBetween(double v, double a, double b) { return std::clamp(v, std::min(a, b), std::max(a, b)); }

}  // namespace

// Stores the ratio (1.0 is normal speed) and hands it to the engine deck and the platter. No
// delegate call is made here, so callers that need the display refreshed follow with one of the
// propagate methods.
void AppEngineDeck::setPitch(float pitch) {
    if (pitch == pitch_)
        return;
    if (pitch < 0.0f)
        pitch = 0.0f;
    pitch_ = pitch;
    if (auto* deck = dspDeck())
        deck->SetPitchSliderValue(pitch);
    if (deckPhisic_)
        deckPhisic_->setSpeed(pitch);
}

// Maps the slider's -1..1 onto 1 ± pitchRange_. With a range of 0.08 and v = 0.5: lo = 0.92, hi =
// 1.08, p = 0.92 + 0.16 * 1.5 * 0.5 = 1.04.
void AppEngineDeck::setPitchInRange(float v) {
    const float lo = 1.0f - pitchRange_;
    const float hi = 1.0f + pitchRange_;
    const float c = static_cast<float>(std::clamp(static_cast<double>(v), -1.0, 1.0));
    const float p = lo + (hi - lo) * (c + 1.0f) * 0.5f;
    // Single precision rounding can put p just past an end, so it is held to the range again.
    setPitch(static_cast<float>(clampBetween(p, lo, hi)));
}

// The inverse of setPitchInRange: with a range of 0.08, 1.04 gives 0.12 / 0.16 * 2 - 1 = 0.5. A
// pitch outside the range shows as the nearer end.
float AppEngineDeck::pitchInRange() const {
    const float lo = 1.0f - pitchRange_;
    const float hi = 1.0f + pitchRange_;
    // A zero range (a loaded BPMRange of 0) has no slider to show.
    if (hi - lo == 0.0f)
        return 0.0f;
    const float p = static_cast<float>(clampBetween(pitch_, lo, hi));
    return static_cast<float>(std::clamp(static_cast<double>((p - lo) / (hi - lo) * 2.0f - 1.0f), -1.0, 1.0));
}

// Here the engine's pitch is the source: it is read back, then passed to the platter. The range
// stays as it is, unlike in propagatePitchChangeAdjustRange.
void AppEngineDeck::propagatePitchChange() {
    if (engineDeck_)
        pitch_ = engineDeck_->GetPitchSliderValue();
    if (deckPhisic_)
        deckPhisic_->setSpeed(pitch_);
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckSyncInfoChanged);
}

float AppEngineDeck::databaseBpmForMediaItem(const platform::media::MediaItemPtr& item) const {
    if (!item || !AppCenter::hasShared())
        return 0.0f;
    // The mixer model is made before the song database.
    DJSongsDatabase* songs = AppCenter::shared().songsDatabase();
    return songs ? songs->songBpmForMediaItem(item.get()) : 0.0f;
}

// Returns the range to the mixer's percentage, 8 becoming 0.08, and so drops any widening done by
// adjustPitchRange.
void AppEngineDeck::pitchRangeReset() {
    if (const float bpm = databaseBpmForMediaItem(mediaItem_); bpm != 0.0f)
        if (auto* deck = dspDeck())
            deck->SetDetectedBPM(bpm);
    const int range = appEngine_ ? appEngine_->BPMRange() : 0;
    pitchRangeMax_ = pitchRange_ = static_cast<float>(range) / 100.0f;
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckSyncInfoChanged);
}

// The range has to be reset first because setPitchInRange reads it; slider 0 then means a pitch of
// 1.0.
void AppEngineDeck::bpmRangeUpdated() {
    pitchRangeReset();
    setPitchInRange(0.0f);
    propagatePitchChange();
}

void AppEngineDeck::validXSyncDetectedChanged() {
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckSyncInfoChanged);
}
