// The sampler side of the mixer model: the bank slot on the pads, pad
// settings written back to the sample library, pad play, the preview slot,
// sample recording into a pad and the pads' headphone cue.
//
// No file is opened or closed under the engine lock: a pad is stopped under
// it and then loaded or emptied outside it, or a file is prepared first and
// only swapped in under it.

#include "audio/engine/DspEngine.h"
#include "libraries/samples/DJSamplesDatabase.h"
#include "model/center/AppCenter.h"
#include "model/engine/AppEngine.h"
#include "pymo/ScopedLock.h"

using Orbel::Tessel::FX::Zenta::Engine::Decks;

namespace {

constexpr int kPreviewSlot = 9;

bool isPad(int pad) { return pad >= 0 && pad < DspEngine::kNumPads; }

bool isBankSlot(int slot) { return slot >= 0 && slot < DJSamplesDatabase::kSlots; }

DJSamplesDatabase* samplesDatabase() {
    return AppCenter::hasShared() ? AppCenter::shared().samplesDatabase().get() : nullptr;
}

void stopSlot(DspEngine& engine, int slot) {
    Pymo::ScopedLock lock(&engine.mLock);
    engine.SetSamplerSamplePlay(slot, false);
}

// The file (or none) becomes the slot's under the lock; the stream it
// replaces is closed when `file` goes, after the lock.
void swapSlotFile(DspEngine& engine, int slot, DspEngineSynth::Prepared& file, bool play) {
    Pymo::ScopedLock lock(&engine.mLock);
    engine.SetSamplerSamplePlay(slot, false);
    engine.BindSamplerSampleFile(slot, file);
    if (play)
        engine.SetSamplerSamplePlay(slot, true);
}

}  // namespace

std::shared_ptr<DJSamplesBank> AppEngine::currentBank() const {
    DJSamplesDatabase* database = samplesDatabase();
    return database ? database->getBankInSlot(currentSamplerSlot_) : nullptr;
}

std::shared_ptr<DJSamplesEntry> AppEngine::currentEntry(int pad) const {
    if (!isPad(pad))
        return nullptr;
    const std::shared_ptr<DJSamplesBank> bank = currentBank();
    return bank ? bank->entries()[static_cast<std::size_t>(pad)] : nullptr;
}

void AppEngine::setCurrentSamplerSlot(int slot) {
    if (isBankSlot(slot))
        currentSamplerSlot_ = slot;
}

// --- Bank slots -------------------------------------------------------------

void AppEngine::loadSamplerSlot(int slot) {
    if (!isBankSlot(slot))
        return;
    samplerSyncToDatabase();
    currentSamplerSlot_ = slot;
    unloadSamplerSlots();

    DJSamplesDatabase* database = samplesDatabase();
    const std::shared_ptr<DJSamplesBank> bank = database ? database->getBankInSlot(slot) : nullptr;
    currentSlotBankIsFactory_ = database && database->isSlotFactory(slot);
    if (!bank)
        return;
    // Every pad was stopped by the unload: the files are bound without the lock.
    for (int pad = 0; pad < DspEngine::kNumPads; ++pad) {
        const std::shared_ptr<DJSamplesEntry>& entry = bank->entries()[static_cast<std::size_t>(pad)];
        const std::string path = entry ? entry->fullPath() : std::string();
        dspEngine_->SetSamplerSampleFile(pad, path.empty() ? nullptr : path.c_str(), false);
        if (entry) {
            dspEngine_->SetSamplerSampleVolume(pad, entry->volume());
            dspEngine_->SetSamplerSamplePitch(pad, entry->pitch());
            dspEngine_->SetSamplerSampleLooped(pad, entry->looped());
        }
        dspEngine_->SetSamplerMasterVolume(bank->volume());
    }
}

void AppEngine::loadSamplerCurrentSlot() { loadSamplerSlot(currentSamplerSlot_); }

void AppEngine::unloadSamplerSlots() {
    samplerSyncToDatabase();
    for (int pad = 0; pad < DspEngine::kNumPads; ++pad)
        stopSlot(*dspEngine_, pad);
    for (int pad = 0; pad < DspEngine::kNumPads; ++pad)
        dspEngine_->SetSamplerSampleFile(pad, nullptr, false);
}

void AppEngine::samplerSyncToDatabase() {
    if (!currentSlotPendingUpdate_)
        return;
    if (const std::shared_ptr<DJSamplesBank> bank = currentBank()) {
        const DspSamplerBank& pads = dspEngine_->mSamplerBank;
        for (int pad = 0; pad < DspEngine::kNumPads; ++pad) {
            const std::shared_ptr<DJSamplesEntry>& entry = bank->entries()[static_cast<std::size_t>(pad)];
            if (!entry)
                continue;
            entry->setVolume(pads.mSamples[pad].mVolume);
            entry->setPitch(pads.mSamples[pad].mPitch);
            entry->setLooped(pads.mSamples[pad].mLooped);
        }
        bank->setVolume(pads.mMasterVolume);
    }
    currentSlotPendingUpdate_ = false;
}

void AppEngine::samplerCloneFactoryToUser() {
    if (!currentSlotBankIsFactory_)
        return;
    if (DJSamplesDatabase* database = samplesDatabase())
        database->cloneFactorySlotToUser(currentSamplerSlot_);
    currentSlotBankIsFactory_ = false;
}

// --- Pads ---------------------------------------------------------------------

float AppEngine::samplerPadPlay(int pad, bool play) {
    if (!isPad(pad))
        return 0.0f;
    {
        Pymo::ScopedLock lock(&dspEngine_->mLock);
        dspEngine_->SetSamplerSamplePlay(pad, play);
    }
    return dspEngine_->GetSamplerSampleFileDuration(pad);
}

bool AppEngine::samplerPadIsPlaying(int pad) const { return isPad(pad) && dspEngine_->SamplerSampleIsPlaying(pad); }

std::optional<std::string> AppEngine::getSamplePadTitle(int pad) const {
    const std::shared_ptr<DJSamplesEntry> entry = currentEntry(pad);
    if (!entry)
        return std::nullopt;
    return entry->title();
}

float AppEngine::getSamplePadVolume(int pad) const {
    return isPad(pad) ? dspEngine_->mSamplerBank.mSamples[pad].mVolume : 0.0f;
}

float AppEngine::getSamplePadPitch(int pad) const {
    return isPad(pad) ? dspEngine_->mSamplerBank.mSamples[pad].mPitch : 0.0f;
}

bool AppEngine::getSamplePadLooped(int pad) const {
    return isPad(pad) && dspEngine_->mSamplerBank.mSamples[pad].mLooped;
}

float AppEngine::getSamplesVolume() const { return dspEngine_->mSamplerBank.mMasterVolume; }

void AppEngine::setSamplePadVolume(int pad, float volume) {
    if (!isPad(pad))
        return;
    samplerCloneFactoryToUser();
    currentSlotPendingUpdate_ = true;
    dspEngine_->SetSamplerSampleVolume(pad, volume);
}

void AppEngine::setSamplePadPitch(int pad, float pitch) {
    if (!isPad(pad))
        return;
    samplerCloneFactoryToUser();
    currentSlotPendingUpdate_ = true;
    dspEngine_->SetSamplerSamplePitch(pad, pitch);
}

void AppEngine::setSamplePadLooped(int pad, bool looped) {
    if (!isPad(pad))
        return;
    samplerCloneFactoryToUser();
    currentSlotPendingUpdate_ = true;
    dspEngine_->SetSamplerSampleLooped(pad, looped);
}

void AppEngine::setSamplesVolume(float volume) {
    samplerCloneFactoryToUser();
    currentSlotPendingUpdate_ = true;
    dspEngine_->SetSamplerMasterVolume(volume);
}

void AppEngine::setSamplePadEmpty(int pad) {
    if (!isPad(pad))
        return;
    samplerCloneFactoryToUser();
    if (const std::shared_ptr<DJSamplesEntry> entry = currentEntry(pad))
        entry->setEmpty();
    // The pad is stopped before its stream goes, as before any replacement.
    DspEngineSynth::Prepared none = DspEngine::PrepareSamplerSampleFile(nullptr);
    swapSlotFile(*dspEngine_, pad, none, false);
}

// --- Preview --------------------------------------------------------------------

void AppEngine::previewPlayAtPath(const std::optional<std::string>& path) {
    // Opened before the lock is taken: the open waits for the file's first
    // blocks, and the render thread would wait with it.
    DspEngineSynth::Prepared file = DspEngine::PrepareSamplerSampleFile(path ? path->c_str() : nullptr);
    swapSlotFile(*dspEngine_, kPreviewSlot, file, path.has_value());
}

float AppEngine::previewGetDuration() const { return dspEngine_->GetSamplerSampleFileDuration(kPreviewSlot); }

// --- Recording a sample into a pad ----------------------------------------------

void AppEngine::startRecordingSampleForEntryWithBpm(int pad, float bpm) {
    if (!isPad(pad))
        return;
    // One sample recording at a time: the running one is finished and bound.
    if (lastRecordingEntry_ >= 0)
        stopRecordingSample();
    lastRecordingEntry_ = pad;
    stopSlot(*dspEngine_, pad);
    dspEngine_->SetSamplerSampleFile(pad, nullptr, false);
    samplerCloneFactoryToUser();
    DJSamplesDatabase* database = samplesDatabase();
    const std::optional<std::string> path =
        database ? database->pathAddUserRecordingInSlotAndPad(currentSamplerSlot_, pad) : std::nullopt;
    // Every "Rec N" taken: nothing to record into.
    if (!path) {
        lastRecordingEntry_ = -1;
        return;
    }
    dspEngine_->StartRecordingSampleWithBpm(bpm, path->c_str());
}

void AppEngine::stopRecordingSample() {
    const int pad = lastRecordingEntry_;
    lastRecordingEntry_ = -1;
    if (!dspEngine_->StopRecordingSample())
        return;
    const std::shared_ptr<DJSamplesEntry> entry = currentEntry(pad);
    const std::string path = entry ? entry->fullPath() : std::string();
    if (path.empty())
        return;
    DspEngineSynth::Prepared file = DspEngine::PrepareSamplerSampleFile(path.c_str());
    swapSlotFile(*dspEngine_, pad, file, false);
}

// --- Headphone cue -----------------------------------------------------------------

void AppEngine::applySampleHeadphonesSend() {
    const int send = samplerHeadphoneSend_ == 0 ? 0 : (hpPadsDeck_ != 0 ? 2 : 1);
    setSamplerHeadphoneSend(send);
}

void AppEngine::setSamplerHeadphoneSend(int send) {
    samplerHeadphoneSend_ = send;
    dspEngine_->mMixer.SetSamplerHeadphoneSend(static_cast<Decks::SamplerSend>(send));
}

void AppEngine::incSamplerHeadphoneSend() {
    samplerHeadphoneSend_ = samplerHeadphoneSend_ == 0 ? 1 : 0;
    applySampleHeadphonesSend();
}

void AppEngine::setHpPadsDeck(int deck) {
    hpPadsDeck_ = deck;
    applySampleHeadphonesSend();
}
