/*
 * Feeds one deck voice from a streamed file and keeps the voice's beats and tempo in step with
 * what is known about the song. Open clears the previous song, binds the new stream under the
 * engine lock, then loads the cached waveform and beat grid and starts a background analysis
 * unless both were found. Analysis callbacks store their results in atomics and post a message
 * stamped with mLoadNumber, which is checked again on delivery. mpEngine and mpDspDeck must be set
 * before a song is opened, as they are used without a null test.
 */
#include "audio/engine/DspEngineDeck.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "audio/engine/DspEngine.h"
#include "platform/runloop/RunLoop.h"
#include "pymo/ScopedLock.h"
#include "pymo/ThreadAudioStream.h"
#include "tessel/zenta/engine/Deck.h"

using Orbel::Tessel::FX::Zenta::Engine::Deck;

namespace {

// NaN counts as 0.
double Clamp01(double fraction) { return fraction >= 0.0 ? std::min(fraction, 1.0) : 0.0; }

// Converting a double beyond the int range is undefined, so long songs are capped at INT_MAX.
// Callers pass non-negative frames.
int FrameToInt(double frame) { return static_cast<int>(std::min(frame, static_cast<double>(INT_MAX))); }

}  // namespace

DspEngineDeck::DspEngineDeck() : mAlive(std::make_shared<DspEngineDeck*>(this)) {}

// Cleanup ends the analysis first, so nothing new is posted; dropping mAlive then turns messages
// already queued into no-ops.
DspEngineDeck::~DspEngineDeck() {
    Cleanup();
    mAlive.reset();
}

int DspEngineDeck::GetNumFrames() const { return static_cast<int>(static_cast<std::uint32_t>(mDuration)); }

int DspEngineDeck::GetNumChannels() const { return mChannels; }

int DspEngineDeck::GetFrames(float** out, int start, int frames, bool reverse) {
    if (!mpThreadStream)
        return 0;
    auto const from = static_cast<unsigned long long>(static_cast<long long>(start));
    auto const count = static_cast<unsigned long long>(static_cast<long long>(frames));
    return mpThreadStream->Read(out, from, count, reverse) ? 1 : 0;
}

bool DspEngineDeck::Open(char const* audioPath, char const* waveformPath, char const* preanalysisPath) {
    // Unbinds the voice and ends the old analysis before any member is overwritten, so a failed
    // Open leaves the deck empty.
    Cleanup();
    mPath = audioPath != nullptr ? audioPath : "";
    mPreanalisysPath = preanalysisPath != nullptr ? preanalysisPath : "";

    mpThreadStream = std::make_unique<Pymo::ThreadAudioStream>();
    mpThreadStream->SetMaxFrames(kStreamMaxFrames);
    bool opened = mpThreadStream->Open(mPath.c_str(), false, false, false);
    // Positions are fractions of (length - 1): a song needs two frames to have any.
    if (opened && mpThreadStream->DurationFrames() < 2) {
        std::printf("Song too short to play: %s\n", mPath.c_str());
        opened = false;
    }
    if (!opened) {
        // The voice has not been given this stream yet, so it can be closed without the lock.
        mpThreadStream->Close();
        mpThreadStream.reset();
        return false;
    }

    // Length and channel count are set before LoadSong hands this object to the voice, which may
    // ask for them from then on.
    mDuration = mpThreadStream->DurationFrames();
    mChannels = mpThreadStream->NumChannels();
    mWaveform.SetDuration(mDuration);
    {
        Pymo::ScopedLock lock(&mpEngine->mLock);
        // The voice starts without beats and at a provisional 120 BPM until a cached or analysed
        // tempo replaces it.
        mpDspDeck->SetBeats(nullptr);
        mpDspDeck->SetDetectedBPM(120.0f);
        mpDspDeck->LoadSong(this);
    }

    bool const wf = waveformPath != nullptr && mWaveform.Load(waveformPath);
    bool const pre = !mPreanalisysPath.empty() && mPreanalisys.Load(mPreanalisysPath.c_str());
    // The grid of the song before must not pass for this one's.
    if (!pre) {
        mPreanalisys.SetNumBeats(0);
        mPreanalisys.SetDetectedBPM(0.0f);
    }

    Message ready = nullptr;
    // Only a waveform and a beat grid together spare the analysis. A grid without a waveform takes
    // the last branch: it is not given to the voice here, and the analysis runs as if nothing were
    // cached.
    if (wf && pre) {
        mFastBpmAvailable = true;
        {
            Pymo::ScopedLock lock(&mpEngine->mLock);
            mAnalisysDetectedBpm = mPreanalisys.mBPM;
            mpDspDeck->SetBeats(mPreanalisys.mBeats.empty() ? nullptr : &mPreanalisys);
            mpDspDeck->SetDetectedBPM(mAnalisysDetectedBpm);
            mDeepBeatsAvailable = true;
        }
        ready = &DspEngineDeckDelegate::doReadyToPlayWithFullAnalisys;
    } else if (wf) {
        mFastBpmAvailable = true;
        mDeepCalculating = true;
        ready = &DspEngineDeckDelegate::doReadyToPlayWithWaveform;
    } else {
        mFastCalculating = true;
        mDeepCalculating = true;
        ready = &DspEngineDeckDelegate::doReadyToPlay;
    }
    // A direct call, made before the analysis is started, so the ready message comes ahead of
    // every analysis message of this load.
    if (mpAppEngineDeck != nullptr)
        (mpAppEngineDeck->*ready)(mLoadNumber);

    if (!mDeepBeatsAvailable) {
        mpAnalyzeFile = std::make_unique<AnalyzeFile>();
        // Set before the analysis is opened because its callbacks go through this pointer and may
        // come as soon as the thread runs.
        mpReportingAnalysis = mpAnalyzeFile.get();
        mpAnalyzeFile->SetDelegate(this);
        // A null waveform path is passed when the cached waveform has already been loaded.
        mpAnalyzeFile->Open(mPath.c_str(), wf ? nullptr : waveformPath, mPreanalisysPath.c_str());
    }
    return true;
}

void DspEngineDeck::UnloadAnalysis() {
    if (!mpAnalyzeFile)
        return;
    // Joins the analysis thread before the callbacks lose their source.
    std::unique_ptr<AnalyzeFile> analysis = std::move(mpAnalyzeFile);
    analysis.reset();
    // Callbacks may still arrive while the analysis is being destroyed, so their pointer is
    // cleared only afterwards.
    mpReportingAnalysis = nullptr;
}

// The order matters: the voice lets go of the song under the lock, so no piece is still reading
// when the stream is closed, and the closing itself happens outside the lock. It can be called
// repeatedly; without a stream the voice is left alone.
void DspEngineDeck::Cleanup() {
    if (mpThreadStream) {
        {
            Pymo::ScopedLock lock(&mpEngine->mLock);
            mpDspDeck->SetBeats(nullptr);
            mpDspDeck->SetDetectedBPM(120.0f);
            mpDspDeck->LoadSong(nullptr);
        }
        mpThreadStream->Close();
        mpThreadStream.reset();
    }
    UnloadAnalysis();
    // The state is reset only after the analysis has ended, since its callbacks write the same
    // flags and tempo.
    mDuration = 0;
    mChannels = 0;
    mFastBpmAvailable = false;
    mDeepBeatsAvailable = false;
    mFastCalculating = false;
    mDeepCalculating = false;
    mAnalisysDetectedBpm = 0.0f;
    // Whatever the analysis of the song before still has on its way is dropped.
    ++mLoadNumber;
}

void DspEngineDeck::SetPosition(double fraction) {
    Pymo::ScopedLock lock(&mpEngine->mLock);
    if (!mpThreadStream)
        return;
    // With 1001 frames, 0.5 seeks to frame 500 and 1.0 to frame 1000, the last one. Open
    // guarantees at least two frames, so the subtraction cannot wrap.
    mpDspDeck->SetFrame(FrameToInt(static_cast<double>(mDuration - 1) * Clamp01(fraction)));
}

double DspEngineDeck::GetPosition() const {
    if (!mpThreadStream || mDuration < 2)
        return 0.0;
    return static_cast<double>(mpDspDeck->GetFrame()) / static_cast<double>(mDuration - 1);
}

double DspEngineDeck::GetNearestBeatPosition() const {
    if (!mpThreadStream || mDuration < 2)
        return 0.0;
    // Frame 0 is taken to mean that there is no nearest beat, and the play position is returned
    // instead.
    int frame = mpDspDeck->GetFrameOfNearestBeat();
    if (frame == 0)
        frame = mpDspDeck->GetFrame();
    return static_cast<double>(frame) / static_cast<double>(mDuration - 1);
}

// Switches the voice's loop and reports its points, all 0 when there is no loop; each output
// pointer may be null. Hot position 0 of the stream belongs to the loop start. An unknown mode
// counts as loop off.
void DspEngineDeck::MakeLoop(int mode, double* loopStart, double* loopEnd, double* longestEnd) {
    if (mode < Deck::kLoopOff || mode > Deck::kLoop1_8)
        mode = Deck::kLoopOff;
    // Tests the previous mode, so it must come before mCurrentLoopIndex is updated; the hot
    // position is released only if a loop had been on.
    if (mode == Deck::kLoopOff && mCurrentLoopIndex != 0 && mpThreadStream)
        mpThreadStream->UnsetHotPosition(0);
    mpDspDeck->MakeLoop(static_cast<Deck::LoopMode>(mode));
    mCurrentLoopIndex = mode;
    int start = 0, end = 0, longest = 0;
    double s = 0.0, e = 0.0, l = 0.0;
    if (mpDspDeck->GetLoopFrames(start, end, longest)) {
        if (mpThreadStream)
            mpThreadStream->SetHotPosition(static_cast<unsigned long long>(static_cast<long long>(start)), 0);
        if (mDuration != 0) {
            double const d = static_cast<double>(mDuration);
            // A loop start at frame 44100 of 441000 gives 0.1.
            s = start / d;
            e = end / d;
            l = longest / d;
        }
    }
    if (loopStart)
        *loopStart = s;
    if (loopEnd)
        *loopEnd = e;
    if (longestEnd)
        *longestEnd = l;
}

void DspEngineDeck::CuePlaybackPreload(double fraction, int cueIndex) {
    if (!mpThreadStream || cueIndex < 0 || cueIndex > 3)
        return;
    auto const frame = static_cast<unsigned long long>(Clamp01(fraction) * static_cast<double>(mDuration));
    // Cues 0 to 3 use hot positions 1 to 4, leaving 0 to the loop. Fraction 0.25 of 441000 frames
    // is frame 110250.
    mpThreadStream->SetHotPosition(frame, cueIndex + 1);
}

void DspEngineDeck::ReloadPreanalisys(bool keepBpm) {
    // The file is read into a temporary before the lock is taken, so the render thread does not
    // wait for the disk and a failed load leaves the present grid in place.
    DspEnginePreanalysis fresh;
    if (mPreanalisysPath.empty() || !fresh.Load(mPreanalisysPath.c_str()))
        return;
    {
        Pymo::ScopedLock lock(&mpEngine->mLock);
        mPreanalisys.mBeats.swap(fresh.mBeats);  // the old list is freed after the lock
        mPreanalisys.SetDetectedBPM(fresh.mBPM);
        mAnalisysDetectedBpm = fresh.mBPM;
        // keepBpm preserves the tempo the voice has now; the stored analysis tempo is updated
        // either way.
        if (!keepBpm)
            mpDspDeck->SetDetectedBPM(fresh.mBPM);
        mpDspDeck->SetBeats(mPreanalisys.mBeats.empty() ? nullptr : &mPreanalisys);
    }
}

void DspEngineDeck::ReadPreanalisysBeats(std::vector<float>& out) const {
    // One entry per beat, left at 0 when no song is loaded. A beat at frame 22050 of 441000
    // becomes 0.05.
    out.assign(mPreanalisys.mBeats.size(), 0.0f);
    if (mDuration == 0)
        return;
    double const d = static_cast<double>(mDuration);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(mPreanalisys.mBeats[i] / d);
}

// The waveform of a started analysis takes precedence over the cached one until the analysis is
// unloaded.
WaveformDataCollect* DspEngineDeck::GetWaveform() {
    if (mpAnalyzeFile) {
        if (WaveformDataCollect* running = mpAnalyzeFile->GetWaveform())
            return running;
    }
    return &mWaveform;
}

void DspEngineDeck::Pause() {
    if (mpAnalyzeFile)
        mpAnalyzeFile->Pause();
}

void DspEngineDeck::Unpause() {
    if (mpAnalyzeFile)
        mpAnalyzeFile->Unpause();
}

// Whole seconds at 44100 frames each: the integer division turns 100000 frames into 2.
float DspEngineDeck::GetDurationSeconds() const { return static_cast<float>(mDuration / 44100); }

float DspEngineDeck::GetPitchSliderValue() const { return mpDspDeck->GetPitchSliderValue(); }

void DspEngineDeck::PostToModel(Message message) {
    std::weak_ptr<DspEngineDeck*> alive = mAlive;
    // Read without a lock on the analysis thread. That holds because Cleanup changes the number
    // only after the analysis has ended.
    std::uint64_t const load = mLoadNumber;
    platform::runloop::RunLoop::main().post([alive, load, message] {
        auto const self = alive.lock();
        if (!self)
            return;
        DspEngineDeck& deck = **self;
        // Checked on delivery rather than when posting, because another song may be loaded while
        // the message waits in the queue.
        if (deck.mLoadNumber != load || deck.mpAppEngineDeck == nullptr)
            return;
        (deck.mpAppEngineDeck->*message)(load);
    });
}

void DspEngineDeck::OnAnalyzeFileWaveformLoadStarts() {
    mFastCalculating = true;
    PostToModel(&DspEngineDeckDelegate::onAnalyzeFileWaveformLoadStarts);
}

void DspEngineDeck::OnAnalyzeFileWaveformLoadEnds() {
    PostToModel(&DspEngineDeckDelegate::onAnalyzeFileWaveformLoadEnds);
}

void DspEngineDeck::OnAnalyzeFileBpmAndLevelExtracted() {
    float bpm = 0.0f, level = 0.0f;
    if (mpReportingAnalysis == nullptr || !mpReportingAnalysis->GetDetectedBpmAndLevel(bpm, level))
        return;
    {
        // The voice's tempo is used while rendering, so it changes between pieces; the atomics
        // below need no lock.
        Pymo::ScopedLock lock(&mpEngine->mLock);
        mpDspDeck->SetDetectedBPM(bpm);
    }
    mDetectedLevel = level;
    mAnalisysDetectedBpm = bpm;
    mFastCalculating = false;
    mFastBpmAvailable = true;
    PostToModel(&DspEngineDeckDelegate::onAnalyzeFileBpmAndLevelExtracted);
}

void DspEngineDeck::OnAnalyzeFileAnalisysStarts() {
    mDeepCalculating = true;
    PostToModel(&DspEngineDeckDelegate::onAnalyzeFileAnalisysStarts);
}

void DspEngineDeck::OnAnalyzeFileAnalisysEnds() { PostToModel(&DspEngineDeckDelegate::onAnalyzeFileAnalisysEnds); }

// The voice is not touched here: the new beats reach it when ReloadPreanalisys reads the file.
void DspEngineDeck::OnAnalyzeFileDone() {
    mDeepBeatsAvailable = true;
    mDeepCalculating = false;
    PostToModel(&DspEngineDeckDelegate::onAnalyzeFileDone);
}

void DspEngineDeck::OnAnalyzeFileError() { PostToModel(&DspEngineDeckDelegate::onAnalyzeFileError); }
