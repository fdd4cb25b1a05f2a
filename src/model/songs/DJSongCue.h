#pragma once
// One cue point of a song record: where it is and how the platter stood.

#include <string>

class NXXmlNode;

class DJSongCue {
public:
    float position() const { return mPosition; }  // 0..1 of the song
    void setPosition(float position) { mPosition = position; }
    float angle() const { return mAngle; }  // the record's angle in degrees
    void setAngle(float angle) { mAngle = angle; }
    bool ready() const { return mReady; }
    void setReady(bool ready) { mReady = ready; }

    // "<pos>…</pos><ang>…</ang><rdy>…</rdy>", numbers in the C locale.
    std::string xmlSave() const;
    // Missing or non-numeric values read as 0.
    void xmlLoad(const NXXmlNode& node);

private:
    float mPosition = 0;
    float mAngle = 0;
    bool mReady = false;
};
