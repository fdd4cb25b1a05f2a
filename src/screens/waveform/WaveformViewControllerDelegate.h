#pragma once
// Told where the user touched the waveform, as a fraction of the track.

class WaveformViewController;

class WaveformViewControllerDelegate {
public:
    virtual ~WaveformViewControllerDelegate() = default;
    virtual void waveformSetPosition(WaveformViewController& controller, float position) = 0;
};
