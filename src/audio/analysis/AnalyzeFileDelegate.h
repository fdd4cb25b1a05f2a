#pragma once
// What a song analysis reports, in this order for a full analysis:
// WaveformLoadStarts, BpmAndLevelExtracted, WaveformLoadEnds, AnalisysStarts
// (songs of 30 s or more), AnalisysEnds, Done; or Error alone when the song
// cannot be opened. Called on the analysis thread; nothing once it is stopped.

class AnalyzeFileDelegate {
public:
    virtual void OnAnalyzeFileWaveformLoadStarts() {}
    // Never called by the analysis.
    virtual void OnAnalyzeFileWaveformLoadUpdated() {}
    virtual void OnAnalyzeFileWaveformLoadEnds() {}
    virtual void OnAnalyzeFileBpmAndLevelExtracted() {}
    virtual void OnAnalyzeFileAnalisysStarts() {}
    virtual void OnAnalyzeFileAnalisysEnds() {}
    virtual void OnAnalyzeFileDone() {}
    virtual void OnAnalyzeFileError() {}

protected:
    ~AnalyzeFileDelegate() = default;  // never deleted through this interface
};
