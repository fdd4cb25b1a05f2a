#pragma once
// What is known of one music-library song: whether its waveform and beat
// files exist, its tempo, its level and its cue points.

#include "model/songs/DJSongCue.h"

#include <string>
#include <vector>

class NXXmlNode;

class DJSong {
public:
    // The persistent identifier as a decimal string; empty when there is none.
    const std::string& identifier() const { return mIdentifier; }
    void setIdentifier(std::string identifier) { mIdentifier = std::move(identifier); }
    bool haveWaveform() const { return mHaveWaveform; }
    void setHaveWaveform(bool have) { mHaveWaveform = have; }
    bool haveBeats() const { return mHaveBeats; }
    void setHaveBeats(bool have) { mHaveBeats = have; }
    float bpm() const { return mBpm; }  // 0 when there is none yet
    void setBpm(float bpm) { mBpm = bpm; }
    float level() const { return mLevel; }  // linear; 0 when there is none yet
    void setLevel(float level) { mLevel = level; }
    std::vector<DJSongCue>& cues() { return mCues; }
    const std::vector<DJSongCue>& cues() const { return mCues; }
    void setCues(std::vector<DJSongCue> cues) { mCues = std::move(cues); }

    // Up to at least four cues; more read from a file are kept.
    void allocateCues();
    // The record's text between "<el>" and "</el>".
    std::string xmlSave() const;
    // Fills the record from its "el" element; missing values read as 0.
    void xmlLoad(const NXXmlNode& element);

private:
    std::string mIdentifier;
    bool mHaveWaveform = false;
    bool mHaveBeats = false;
    float mBpm = 0;
    float mLevel = 0;
    std::vector<DJSongCue> mCues;
};
