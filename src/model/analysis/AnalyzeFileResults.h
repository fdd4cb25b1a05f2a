#pragma once
// Hands one song analysis's reports from the analysis thread to the batch
// analyser on the main run loop. Each post holds the analyser weakly and
// carries the run it belongs to, so none reaches a destroyed analyser or a
// later run.

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/analysis/AnalyzeFileDelegate.h"

class BatchAnalyzer;

class AnalyzeFileResults : public AnalyzeFileDelegate {
public:
    AnalyzeFileResults(std::weak_ptr<BatchAnalyzer> owner, std::uint64_t run) : owner_(std::move(owner)), run_(run) {}

    // The second pass has begun; read by the main thread's progress tick.
    bool analysisStarted() const { return analysisStarted_.load(std::memory_order_relaxed); }

    void OnAnalyzeFileWaveformLoadStarts() override;
    void OnAnalyzeFileWaveformLoadEnds() override;
    void OnAnalyzeFileBpmAndLevelExtracted() override;
    void OnAnalyzeFileAnalisysStarts() override;
    void OnAnalyzeFileDone() override;
    void OnAnalyzeFileError() override;

private:
    void post(void (BatchAnalyzer::*message)()) const;

    const std::weak_ptr<BatchAnalyzer> owner_;
    const std::uint64_t run_;
    std::atomic<bool> analysisStarted_{false};
};
