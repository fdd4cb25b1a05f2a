#pragma once
// The outcome of one conversion dialog: exactly one of the two is told.

class AudioFormatConverterController;

class AudioFormatConverterDelegate {
public:
    virtual ~AudioFormatConverterDelegate() = default;
    // The destination file is complete.
    virtual void onAudioFormatConverterDone(AudioFormatConverterController& sender) = 0;
    // Cancelled by the user, or the conversion failed: the destination may be partial.
    virtual void onAudioFormatConverterCancelled(AudioFormatConverterController& sender) = 0;
};
