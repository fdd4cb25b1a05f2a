/*
 * Analyses a song on a background thread for its tempo, loudness, waveform and beat grid. Open
 * stores the paths and starts the thread, which enters OnThreadRun and makes a waveform pass and a
 * beat pass, each only if its path is set. When both run on a long enough song, the first also
 * feeds the whole-song detector, so the second can go straight to extraction. Progress, tempo and
 * level reach other threads through atomics. The worker checks Running between chunks and before
 * it saves or calls the delegate, so a stopped run winds down quietly.
 */
#include "audio/analysis/AnalyzeFile.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/analysis/DspEnginePreanalysis.h"
#include "foundation/text/CNumbers.h"
#include "pymo/AudioBuffer.h"
#include "pymo/AudioFile.h"
#include "pymo/ScopedTimeEvaluation.h"
#include "tessel/tk/Denormals.h"
#include "tessel/zenta/autolevel/AutoLevel_Module.h"

namespace {

// A song of at least two windows is measured on its second window, which ends at this frame.
constexpr unsigned long long kSixtySeconds = 2 * AnalyzeFile::kWindowFrames;

// The detectors take their length as an int, so a longer count is capped at INT_MAX instead of
// wrapping to a negative one.
int ClampToInt(unsigned long long frames) { return static_cast<int>(std::min<unsigned long long>(frames, INT_MAX)); }

// A chunk the decoder could not deliver is taken as silence.
void ReadChunk(Pymo::AudioFile& file, Pymo::AudioBuffer& buffer, unsigned long long pos, unsigned long long n) {
    if (!file.Read(buffer.mBuffers, pos, n, false)) {
        std::memset(buffer.mBuffers[0], 0, n * sizeof(float));
        std::memset(buffer.mBuffers[1], 0, n * sizeof(float));
    }
}

}  // namespace

AnalyzeFile::AnalyzeFile() = default;

// The worker uses the members of this object, so it has to be stopped before they are destroyed.
AnalyzeFile::~AnalyzeFile() { StopThread(); }

// The order matters. The abort lets a running extraction return early, the stop request makes
// Running false, and the wake-up gets a paused worker to notice it. Only then is the thread
// stopped, and the pointer released last, because the worker reads it through Running.
void AnalyzeFile::StopThread() {
    if (!mpThread)
        return;
    mWholeSongDetector.ExtractBeatsAbort();
    mpThread->RequestStop();
    WakePausedThread();
    mpThread->Stop();
    mpThread.reset();
}

bool AnalyzeFile::Running() const { return mpThread && mpThread->ShouldContinue(); }

// Only sets the flag. The worker looks at it before a chunk and before the beat extraction, so the
// chunk in hand is finished first and an extraction already under way is not held up.
void AnalyzeFile::Pause() { mPaused.store(true, std::memory_order_relaxed); }

void AnalyzeFile::Unpause() {
    mPaused.store(false, std::memory_order_relaxed);
    WakePausedThread();
}

// Taking the mutex closes the gap between the waiter's check of the flag and its sleep; a
// notification sent in that gap would be lost until the timeout.
void AnalyzeFile::WakePausedThread() {
    std::lock_guard<std::mutex> lock(mPauseMutex);
    mPauseWake.notify_all();
}

// Returns on Unpause or when a stop is requested. The one-second limit makes the loop check both
// again even without a notification.
void AnalyzeFile::WaitWhilePaused() {
    std::unique_lock<std::mutex> lock(mPauseMutex);
    while (mPaused.load(std::memory_order_relaxed) && Running())
        mPauseWake.wait_for(lock, std::chrono::seconds(1));
}

// During extraction the detector's own progress fills the upper half: 0.4 there reads as 0.7 here.
// Otherwise the value last stored by the worker is returned.
float AnalyzeFile::GetProgress() const {
    if (mExtracting.load(std::memory_order_relaxed))
        return 0.5f + 0.5f * mWholeSongDetector.ExtractBeatsProgress();
    return mProgress.load(std::memory_order_relaxed);
}

// Zero stands for no result yet, and then both arguments are left as they were. The acquire load
// pairs with the release store in the waveform pass, so once the tempo is seen, the level stored
// before it is visible too.
bool AnalyzeFile::GetDetectedBpmAndLevel(float& bpm, float& level) const {
    float const found = mBpm.load(std::memory_order_acquire);
    if (found == 0.0f)
        return false;
    bpm = found;
    level = mLevel.load(std::memory_order_relaxed);
    return true;
}

WaveformDataCollect* AnalyzeFile::GetWaveform() { return mWaveformPath.empty() ? nullptr : &mWaveform; }

void AnalyzeFile::Open(char const* audioPath, char const* waveformPath, char const* preanalysisPath) {
    StopThread();
    // An abort asked of a detector that was not extracting would end the next extraction at once.
    mWholeSongDetector.mAbortRequest.store(false, std::memory_order_relaxed);
    // Results of the previous song are cleared before the new thread starts, so a caller polling
    // right after Open does not take them for the new ones.
    mBpm.store(0.0f, std::memory_order_relaxed);
    mProgress.store(0.0f, std::memory_order_relaxed);
    mExtracting.store(false, std::memory_order_relaxed);
    // A null argument keeps the path of an earlier call, and with it the pass that path turns on.
    if (audioPath != nullptr)
        mAudioPath = audioPath;
    if (waveformPath != nullptr)
        mWaveformPath = waveformPath;
    if (preanalysisPath != nullptr)
        mPreanalysisPath = preanalysisPath;
    // The waveform of an earlier run goes here, on the thread that reads it,
    // so the analysis thread only ever fills a fresh buffer.
    mWaveform.SetDuration(0);
    // The pointer is set before Start because the worker tests it in Running from its first steps.
    mpThread = std::make_unique<Pymo::Thread>();
    mpThread->Start(this);
}

// Treats the whole length as one bar of four beats, 240 / seconds, then doubles or halves it into
// 75 to 150. Eight seconds give 30, then 60, then 120; one second gives 240, then 120. An empty
// song returns 0 early, since the division would give infinity and the halving loop would not end.
float AnalyzeFile::TempoFromLength(unsigned long long frames) {
    float const seconds = static_cast<float>(static_cast<double>(frames) / kSampleRate);
    if (seconds <= 0.0f)
        return 0.0f;
    float bpm = 240.0f / seconds;
    while (bpm < 75.0f)
        bpm *= 2.0f;
    while (bpm > 150.0f)
        bpm *= 0.5f;
    return bpm;
}

void AnalyzeFile::OnThreadRun() {
    mPaused.store(false, std::memory_order_relaxed);
    Orbel::Tessel::TK::ScopedFlushDenormals flush;
    mProgress.store(0.0f, std::memory_order_relaxed);

    Pymo::AudioFile file;
    if (!file.Open(mAudioPath.c_str())) {
        std::fputs("Errors opening file\n", stdout);
        if (Running() && mpDelegate)
            mpDelegate->OnAnalyzeFileError();
        return;
    }
    // Decoding is a third of the work: with both passes, the song is decoded once.
    bool const bothPasses =
        !mWaveformPath.empty() && !mPreanalysisPath.empty() && file.DurationFrames() >= kWindowFrames;
    // True means the whole-song detector has had every chunk and is still initialised. ReadBeats
    // then releases it, or the branch below does when a stop keeps ReadBeats from running.
    bool fed = false;
    if (Running() && !mWaveformPath.empty())
        fed = ReadWaveformBpmAndLevel(file, bothPasses);
    if (Running() && !mPreanalysisPath.empty())
        ReadBeats(file, fed);
    else if (fed)
        mWholeSongDetector.Deinitialize();
    if (Running() && mpDelegate)
        mpDelegate->OnAnalyzeFileDone();
    file.Close();
}

void AnalyzeFile::StartWholeSongDetector(unsigned long long frames) {
    mWholeSongDetector.Initialize();
    mWholeSongDetector.SetInputLength(ClampToInt(frames));
    mWholeSongDetector.SetInputSampleRate(static_cast<float>(kSampleRate));
}

// Reads the song once in chunks for the waveform, and measures tempo and level on a window of it.
// Returns true if the whole-song detector got the complete song; it is then left open for
// ReadBeats, and in all other cases released here.
bool AnalyzeFile::ReadWaveformBpmAndLevel(Pymo::AudioFile& file, bool feedBeats) {
    Pymo::ScopedTimeEvaluation timing("ReadBeatsWaveAndLevel");
    unsigned long long const N = file.DurationFrames();
    // Picks the window from S to E. With W for kWindowFrames, a song of 5W uses W to 2W, one of
    // 1.5W its last W, from 0.5W to the end, and one shorter than W its whole length.
    unsigned long long S = 0, E = N;
    if (N >= kSixtySeconds) {
        S = kWindowFrames;
        E = kSixtySeconds;
    } else if (N >= kWindowFrames) {
        S = N - kWindowFrames;
    }

    mWindowDetector.Initialize();
    mWindowDetector.SetInputLength(ClampToInt(E - S));
    mWindowDetector.SetInputSampleRate(static_cast<float>(kSampleRate));
    file.SetMaxFrames(static_cast<int>(kChunkFrames));
    Pymo::AudioBuffer buffer;
    bool const haveBuffer = buffer.AllocateMaxFrames(static_cast<int>(kChunkFrames));
    Orbel::Tessel::FX::Zenta::AutoLevel::Module loudness;
    loudness.Initialize();
    loudness.SetSampleRate(static_cast<float>(kSampleRate));
    loudness.SetMaxBufferSize(static_cast<int>(kChunkFrames));

    if (Running() && mpDelegate)
        mpDelegate->OnAnalyzeFileWaveformLoadStarts();
    mWaveform.SetDuration(N);

    bool const useDetector = N >= kWindowFrames;
    bool extracted = false, reached = false;
    if (feedBeats)
        StartWholeSongDetector(N);
    unsigned long long pos = 0;
    // Publishes the result once. The level is stored before the tempo, whose release store is the
    // signal GetDetectedBpmAndLevel waits for; swapped, a reader could pair the new tempo with an
    // old level.
    auto extract = [&] {
        float bpm = 0.0f;
        if (useDetector) {
            std::vector<int> beats;
            mWindowDetector.ExtractBeats(beats, bpm);
        } else {
            bpm = TempoFromLength(N);
        }
        mLevel.store(loudness.Level(), std::memory_order_relaxed);
        mBpm.store(bpm, std::memory_order_release);
        if (Running() && mpDelegate)
            mpDelegate->OnAnalyzeFileBpmAndLevelExtracted();
        extracted = true;
    };

    if (N > 0 && haveBuffer && Running()) {
        do {
            WaitWhilePaused();
            unsigned long long const n = std::min(N - pos, kChunkFrames);
            ReadChunk(file, buffer, pos, n);
            float const* channels[2] = {buffer.mBuffers[0], buffer.mBuffers[1]};
            if (feedBeats)
                mWholeSongDetector.Feed(channels, static_cast<int>(n & ~3ull));
            // A chunk counts for the window when its first frame lies inside it.
            if (pos > S && pos < E) {
                // Rounds down to a multiple of four frames, so 1003 become 1000. The waveform
                // below still takes all n frames.
                int const nf = static_cast<int>(n & ~3ull);
                if (useDetector)
                    mWindowDetector.Feed(channels, nf);
                loudness.Process(channels, nf);
            }
            // The first chunk starting at or beyond the window's end triggers the extraction, so
            // tempo and level of a long song are reported while the rest is still being read.
            if (pos > S && pos >= E)
                reached = true;
            mWaveform.Process(channels, n);
            if (reached && !extracted)
                extract();
            pos += n;
            mProgress.store(static_cast<float>(static_cast<double>(pos) / static_cast<double>(N)),
                            std::memory_order_relaxed);
        } while (pos < N && Running());
    }
    // Catches the cases the loop cannot: a window that ends with the song, where pos does not
    // reach E at the start of a chunk, an empty song, and a buffer that could not be allocated.
    if (Running() && !extracted)
        extract();

    mWindowDetector.Deinitialize();
    loudness.Deinitialize();
    if (Running())
        mWaveform.Save(mWaveformPath.c_str());
    if (Running() && mpDelegate)
        mpDelegate->OnAnalyzeFileWaveformLoadEnds();
    // A stop during the loop leaves pos short of N. The detector then holds only part of the song,
    // so it is released here and false is returned.
    bool const fedAll = feedBeats && haveBuffer && pos == N;
    if (feedBeats && !fedAll)
        mWholeSongDetector.Deinitialize();
    return fedAll;
}

// Saves the beat grid. A song of at least one window goes through the whole-song detector, fed
// here unless the waveform pass already did it; a shorter one gets a tempo from its length and no
// beats.
void AnalyzeFile::ReadBeats(Pymo::AudioFile& file, bool fed) {
    unsigned long long const N = file.DurationFrames();
    if (N >= kWindowFrames) {
        Pymo::ScopedTimeEvaluation timing("ReadBeatDetector");
        if (!fed)
            StartWholeSongDetector(N);
        Pymo::AudioBuffer buffer;
        // No buffer is needed when the detector is already fed, so that case counts as having one.
        bool const haveBuffer = fed || buffer.AllocateMaxFrames(static_cast<int>(kChunkFrames));
        file.SetMaxFrames(static_cast<int>(kChunkFrames));
        mProgress.store(0.0f, std::memory_order_relaxed);
        if (Running() && mpDelegate)
            mpDelegate->OnAnalyzeFileAnalisysStarts();
        {
            Pymo::ScopedTimeEvaluation feedTiming("ReadBeatDetector-Feed");
            if (fed) {
                mProgress.store(0.5f, std::memory_order_relaxed);
            } else if (haveBuffer && Running()) {
                unsigned long long pos = 0;
                do {
                    WaitWhilePaused();
                    unsigned long long const n = std::min(N - pos, kChunkFrames);
                    ReadChunk(file, buffer, pos, n);
                    float const* channels[2] = {buffer.mBuffers[0], buffer.mBuffers[1]};
                    mWholeSongDetector.Feed(channels, static_cast<int>(n & ~3ull));
                    pos += n;
                    // Feeding takes the lower half of the progress, ending at 0.5 where the
                    // extraction carries on.
                    mProgress.store(static_cast<float>(0.5 * static_cast<double>(pos) / static_cast<double>(N)),
                                    std::memory_order_relaxed);
                } while (pos < N && Running());
            }
        }
        // A detector fed during the waveform pass reads no chunk here, so a
        // pause asked for at the start of this pass is honoured before the
        // extraction, the heaviest step.
        WaitWhilePaused();
        mProgress.store(0.5f, std::memory_order_relaxed);
        // From here GetProgress asks the detector instead of mProgress, which stays at 0.5.
        mExtracting.store(true, std::memory_order_relaxed);
        std::vector<int> beats;
        float bpm = 0.0f;
        // A stopped analysis writes nothing, so its extraction is not worth running.
        if (Running()) {
            Pymo::ScopedTimeEvaluation extractTiming("ReadBeatDetector-Extracting");
            mWholeSongDetector.ExtractBeats(beats, bpm);
            std::fputs(CXText::FormatC("Extracted beats avg bpm %2.2f\n", static_cast<double>(bpm)).c_str(), stdout);
        }
        // Checked again because an abort makes the extraction return early, and its beats must not
        // overwrite a saved grid.
        if (Running()) {
            DspEnginePreanalysis grid;
            grid.LoadBeats(bpm, beats);
            grid.Save(mPreanalysisPath.c_str());
        }
        mWholeSongDetector.Deinitialize();
    } else {
        float const bpm = TempoFromLength(N);
        if (Running()) {
            DspEnginePreanalysis grid;
            std::vector<int> none;
            grid.LoadBeats(bpm, none);
            grid.Save(mPreanalysisPath.c_str());
        }
    }
    // Progress is set to 1 before the extracting flag is cleared; the other way round, a reader
    // could briefly see it fall back to 0.5.
    mProgress.store(1.0f, std::memory_order_relaxed);
    mExtracting.store(false, std::memory_order_relaxed);
    if (Running() && mpDelegate)
        mpDelegate->OnAnalyzeFileAnalisysEnds();
}
