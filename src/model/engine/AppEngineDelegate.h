#pragma once
// What the mixer model tells the active screen, and the level meters it
// feeds every display frame to whoever shows them.

class AppEngineDelegate {
public:
    virtual ~AppEngineDelegate() = default;
    virtual void onAppEngineOutputModeChanged() = 0;
    virtual void onAppEngineInputXSyncModeChanged() = 0;
    virtual void onAppEngineUpdateRecordingStatus() = 0;
    virtual void onAppEngineWaveformRectifiedChanged() = 0;
    virtual void onAppEngineDeckDigitalModeChanged() = 0;
    virtual void onAppEngineUpdateCrossFade() = 0;
};

class AppEngineMetersDelegate {
public:
    virtual ~AppEngineMetersDelegate() = default;
    // Each 0..1, the cube root of the linear peak.
    virtual void onAppEngineMetersUpdatedMicLevelOutLevelHpLevel(float mic, float out, float hp) = 0;
};
