#pragma once
// What a deck binding tells its deck model, always on the main thread. Each
// message carries the binding's load number (DspEngineDeck::GetLoadNumber);
// the binding drops analysis events of an earlier load itself.

#include <cstdint>

class DspEngineDeckDelegate {
public:
    // Exactly one of these three during a successful Open.
    virtual void doReadyToPlay(std::uint64_t load) { (void)load; }
    virtual void doReadyToPlayWithWaveform(std::uint64_t load) { (void)load; }
    virtual void doReadyToPlayWithFullAnalisys(std::uint64_t load) { (void)load; }

    virtual void onAnalyzeFileWaveformLoadStarts(std::uint64_t load) { (void)load; }
    virtual void onAnalyzeFileWaveformLoadEnds(std::uint64_t load) { (void)load; }
    virtual void onAnalyzeFileBpmAndLevelExtracted(std::uint64_t load) { (void)load; }
    virtual void onAnalyzeFileAnalisysStarts(std::uint64_t load) { (void)load; }
    virtual void onAnalyzeFileAnalisysEnds(std::uint64_t load) { (void)load; }
    // The beat file is written: the model answers with ReloadPreanalisys.
    virtual void onAnalyzeFileDone(std::uint64_t load) { (void)load; }
    virtual void onAnalyzeFileError(std::uint64_t load) { (void)load; }

protected:
    ~DspEngineDeckDelegate() = default;  // not owned by the binding
};
