#pragma once
// The background analysis of one song, on a thread of its own. Pass 1 reads
// the song for its waveform and, from a 30-second window, a fast tempo and
// the loudness, and writes the waveform file; pass 2 reads it again for the
// whole-song beat grid and writes the beat file. An empty path leaves its
// pass out.
//
// Every call but OnThreadRun belongs to the owner's thread. Deleting the
// object (or a new Open) stops the analysis and waits for its thread.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "audio/analysis/AnalyzeFileDelegate.h"
#include "audio/analysis/WaveformDataCollect.h"
#include "pymo/Thread.h"
#include "tessel/fx/beatdetection/BeatDetection_Module.h"

namespace Pymo {
class AudioFile;
}

class AnalyzeFile : public Pymo::ThreadDelegate {
public:
    static constexpr unsigned long long kChunkFrames = 100000;
    static constexpr unsigned long long kWindowFrames = 1323000;  // 30 s
    static constexpr double kSampleRate = 44100.0;

    AnalyzeFile();
    ~AnalyzeFile() override;
    AnalyzeFile(AnalyzeFile const&) = delete;
    AnalyzeFile& operator=(AnalyzeFile const&) = delete;

    void SetDelegate(AnalyzeFileDelegate* delegate) { mpDelegate = delegate; }
    // Null keeps the path stored before (empty in a new analyser).
    void Open(char const* audioPath, char const* waveformPath, char const* preanalysisPath);
    void Pause();
    void Unpause();
    float GetProgress() const;
    bool GetDetectedBpmAndLevel(float& bpm, float& level) const;
    // Null unless pass 1 is part of the job.
    WaveformDataCollect* GetWaveform();

    void OnThreadRun() override;

    // Songs under 30 s count as one bar of four beats.
    static float TempoFromLength(unsigned long long frames);

    std::unique_ptr<Pymo::Thread> mpThread;
    std::string mAudioPath;
    std::string mWaveformPath;
    std::string mPreanalysisPath;
    WaveformDataCollect mWaveform;
    std::atomic<float> mBpm{0.0f};
    std::atomic<float> mProgress{0.0f};
    std::atomic<float> mLevel{0.0f};
    Orbel::Tessel::FX::BeatDetection::Module mWholeSongDetector;
    Orbel::Tessel::FX::BeatDetection::Module mWindowDetector;
    AnalyzeFileDelegate* mpDelegate = nullptr;
    std::atomic<bool> mExtracting{false};
    std::atomic<bool> mPaused{false};

private:
    bool Running() const;
    // Before each chunk: waits while paused, looking again every second.
    void WaitWhilePaused();
    void WakePausedThread();
    void StopThread();
    // With feedBeats, pass 1 also feeds the whole-song detector each chunk it
    // decodes, so pass 2 need not decode the song again; true when it fed them all.
    bool ReadWaveformBpmAndLevel(Pymo::AudioFile& file, bool feedBeats);
    void ReadBeats(Pymo::AudioFile& file, bool fed);
    void StartWholeSongDetector(unsigned long long frames);

    std::mutex mPauseMutex;
    std::condition_variable mPauseWake;
};
