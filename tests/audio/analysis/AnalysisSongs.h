#pragma once
// Songs for the analysis tests, written as 16-bit WAV so that their length in
// frames is exact: a click on every beat over a quiet tone.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/analysis/AnalyzeFileDelegate.h"

namespace orbel::test::analysis {

// Interleaved stereo, 44100 Hz.
std::vector<float> ClickSong(unsigned long long frames, double bpm);
// Throws when the file cannot be written.
void WriteSong(std::filesystem::path const& path, unsigned long long frames, double bpm = 120.0);
std::vector<unsigned char> ReadBytes(std::filesystem::path const& path);
std::string ReadText(std::filesystem::path const& path);

// Records the callbacks' names in order; Wait blocks until the analysis has
// made its last callback (Done or Error) or the time is up.
class RecordingDelegate : public AnalyzeFileDelegate {
public:
    RecordingDelegate();
    ~RecordingDelegate();
    void OnAnalyzeFileWaveformLoadStarts() override;
    void OnAnalyzeFileWaveformLoadEnds() override;
    void OnAnalyzeFileBpmAndLevelExtracted() override;
    void OnAnalyzeFileAnalisysStarts() override;
    void OnAnalyzeFileAnalisysEnds() override;
    void OnAnalyzeFileDone() override;
    void OnAnalyzeFileError() override;

    bool WaitFinished(double seconds = 120.0);
    // Blocks until the named callback has come.
    bool WaitFor(std::string const& name, double seconds = 120.0);
    std::vector<std::string> Events() const;

    // Runs on the analysis thread inside the named callback.
    std::string hookEvent;
    std::function<void()> hook;

private:
    void Record(char const* name, bool last = false);
    struct State;
    std::unique_ptr<State> mState;
};

}  // namespace orbel::test::analysis
