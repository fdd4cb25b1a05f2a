#pragma once
// One deck's song: the file streamed to the deck voice through a block cache,
// its cached waveform and beat grid, and the background analysis of whatever
// of those is missing. The engine binds it to its deck voice at start-up.
//
// Main thread, except the Streamer operations (render thread, under the
// engine lock) and the analysis callbacks (analysis thread), which reach the
// deck model by posts to the main run loop.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/analysis/AnalyzeFile.h"
#include "audio/analysis/AnalyzeFileDelegate.h"
#include "audio/analysis/DspEnginePreanalysis.h"
#include "audio/analysis/WaveformDataCollect.h"
#include "audio/engine/DspEngineDeckDelegate.h"
#include "tessel/zenta/engine/Streamer.h"

namespace Orbel::Tessel::FX::Zenta::Engine {
class Deck;
}

namespace Pymo {
class ThreadAudioStream;
}

class DspEngine;

class DspEngineDeck : public Orbel::Tessel::FX::Zenta::Engine::Streamer, public AnalyzeFileDelegate {
public:
    static constexpr int kStreamMaxFrames = 2048;

    DspEngineDeck();
    ~DspEngineDeck();
    DspEngineDeck(DspEngineDeck const&) = delete;
    DspEngineDeck& operator=(DspEngineDeck const&) = delete;

    // The low 32 bits of the duration.
    int GetNumFrames() const override;
    int GetNumChannels() const override;
    // Without a song: 0, out untouched (the deck voice is unbound then).
    int GetFrames(float** out, int start, int frames, bool reverse) override;

    void OnAnalyzeFileWaveformLoadStarts() override;
    void OnAnalyzeFileWaveformLoadUpdated() override {}
    void OnAnalyzeFileWaveformLoadEnds() override;
    void OnAnalyzeFileBpmAndLevelExtracted() override;
    void OnAnalyzeFileAnalisysStarts() override;
    void OnAnalyzeFileAnalisysEnds() override;
    void OnAnalyzeFileDone() override;
    void OnAnalyzeFileError() override;

    // False (and no message) when the file cannot be played: not decodable, or
    // shorter than two frames. The previous song is unloaded in any case.
    bool Open(char const* audioPath, char const* waveformPath, char const* preanalysisPath);
    void Close() { Cleanup(); }
    void Cleanup();

    // Positions are fractions: play position and seek frame / (duration - 1),
    // loop points, cues and beats frame / duration. 0 without a song.
    void SetPosition(double fraction);
    double GetPosition() const;
    double GetNearestBeatPosition() const;
    // The caller holds the engine lock (the deck voice's loop fields change).
    void MakeLoop(int mode, double* loopStart, double* loopEnd, double* longestEnd);
    void CuePlaybackPreload(double fraction, int cueIndex);
    void ReloadPreanalisys(bool keepBpm);
    void ReadPreanalisysBeats(std::vector<float>& out) const;

    WaveformDataCollect* GetWaveform();
    AnalyzeFile* GetAnalyzeFile() { return mpAnalyzeFile.get(); }
    void Pause();
    void Unpause();

    float GetAnalisysDetectedBPM() const { return mAnalisysDetectedBpm.load(std::memory_order_relaxed); }
    float GetDetectedLevel() const { return mDetectedLevel.load(std::memory_order_relaxed); }
    bool IsFastBpmAvailable() const { return mFastBpmAvailable.load(std::memory_order_relaxed); }
    bool IsDeepBeatsAvailable() const { return mDeepBeatsAvailable.load(std::memory_order_relaxed); }
    bool IsFastCalculating() const { return mFastCalculating.load(std::memory_order_relaxed); }
    bool IsDeepCalculating() const { return mDeepCalculating.load(std::memory_order_relaxed); }
    float GetDurationSeconds() const;
    float GetPitchSliderValue() const;

    // The deck model; not owned.
    void SetAppEngineDeck(DspEngineDeckDelegate* deck) { mpAppEngineDeck = deck; }
    // Changes with every Open and Cleanup; messages carry the one they belong to.
    std::uint64_t GetLoadNumber() const { return mLoadNumber; }

    int mDeckIndex = 0;
    DspEngine* mpEngine = nullptr;
    Orbel::Tessel::FX::Zenta::Engine::Deck* mpDspDeck = nullptr;
    DspEngineDeckDelegate* mpAppEngineDeck = nullptr;
    std::atomic<bool> mFastBpmAvailable{false};
    std::atomic<bool> mDeepBeatsAvailable{false};
    std::atomic<bool> mFastCalculating{false};
    std::atomic<bool> mDeepCalculating{false};
    std::unique_ptr<AnalyzeFile> mpAnalyzeFile;
    std::unique_ptr<Pymo::ThreadAudioStream> mpThreadStream;
    WaveformDataCollect mWaveform;
    std::uint64_t mDuration = 0;
    int mChannels = 0;
    DspEnginePreanalysis mPreanalisys;
    std::string mPath;
    std::atomic<float> mDetectedLevel{-10.0f};
    int mCurrentLoopIndex = 0;
    std::string mPreanalisysPath;
    std::atomic<float> mAnalisysDetectedBpm{0.0f};

private:
    using Message = void (DspEngineDeckDelegate::*)(std::uint64_t);
    // From the analysis thread: delivered on the main thread unless a newer
    // load (or the binding's end) came first.
    void PostToModel(Message message);
    void UnloadAnalysis();

    std::uint64_t mLoadNumber = 0;
    // The analysis the callbacks come from; changes only while no analysis thread runs.
    AnalyzeFile* mpReportingAnalysis = nullptr;
    // Posted messages hold it weakly, so none arrives after the binding is gone.
    std::shared_ptr<DspEngineDeck*> mAlive;
};
