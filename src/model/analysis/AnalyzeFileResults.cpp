/*
 * Turns analysis reports into BatchAnalyzer calls on the main run loop, except for the two that
 * only switch the atomic pass flag.
 */
#include "model/analysis/AnalyzeFileResults.h"

#include "model/analysis/BatchAnalyzer.h"
#include "platform/runloop/RunLoop.h"

void AnalyzeFileResults::post(void (BatchAnalyzer::*message)()) const {
    // Captures copies and not this object, which may be gone when the call runs. The run is
    // compared on the main loop, where the analyser changes it.
    platform::runloop::RunLoop::main().post([owner = owner_, run = run_, message] {
        const auto analyzer = owner.lock();
        if (!analyzer || analyzer->run() != run)
            return;
        ((*analyzer).*message)();
    });
}

void AnalyzeFileResults::OnAnalyzeFileWaveformLoadStarts() { analysisStarted_.store(false, std::memory_order_relaxed); }

void AnalyzeFileResults::OnAnalyzeFileWaveformLoadEnds() { post(&BatchAnalyzer::doAnalyzeHasWaveform); }

void AnalyzeFileResults::OnAnalyzeFileBpmAndLevelExtracted() { post(&BatchAnalyzer::doAnalyzeHasBpm); }

void AnalyzeFileResults::OnAnalyzeFileAnalisysStarts() { analysisStarted_.store(true, std::memory_order_relaxed); }

void AnalyzeFileResults::OnAnalyzeFileDone() { post(&BatchAnalyzer::doAnalyzeEnd); }

// A failed analysis ends the song like a finished one, so the batch goes on.
void AnalyzeFileResults::OnAnalyzeFileError() { post(&BatchAnalyzer::doAnalyzeEnd); }
