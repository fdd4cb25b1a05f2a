/*
 * Turns a song record into XML text and back. Both directions use the same short tag names, so a
 * tag changed in one must change in the other. Loading leaves the cue list at the length the text
 * gives, so allocateCues has to follow wherever four cues are needed.
 */
#include "model/songs/DJSong.h"

#include "foundation/xml/NXXmlNode.h"
#include "foundation/xml/XmlArchiver.h"
#include "foundation/xml/XmlSupport.h"
#include "model/songs/SongValues.h"

#include <optional>

namespace {
constexpr std::size_t kCueCount = 4;
}

void DJSong::allocateCues() {
    // Only grows the list: two cues become four with the new ones unset, while six stay six.
    if (mCues.size() < kCueCount)
        mCues.resize(kCueCount);
}

std::string DJSong::xmlSave() const {
    std::string xml;
    CXXmlArchiver::addXmlChunkWithString(xml, "id", mIdentifier);
    CXXmlArchiver::addXmlChunkWithInteger(xml, "hwa", mHaveWaveform ? 1 : 0);
    CXXmlArchiver::addXmlChunkWithInteger(xml, "hbt", mHaveBeats ? 1 : 0);
    CXXmlArchiver::addXmlChunkWithFloat(xml, "bpm", mBpm);
    CXXmlArchiver::addXmlChunkWithFloat(xml, "lev", mLevel);
    CXXmlArchiver::addXmlChunkWithString(
        xml, "cues", XmlSupport::saveObjectsAsNameWithSelector(mCues, "cue", [](const DJSongCue& cue) {
            return std::optional<std::string>(cue.xmlSave());
        }));
    return xml;
}

void DJSong::xmlLoad(const NXXmlNode& element) {
    mIdentifier = element.namedText("id").value_or(std::string());
    mHaveWaveform = songs::integerValue(element, "hwa") != 0;
    mHaveBeats = songs::integerValue(element, "hbt") != 0;
    mBpm = songs::floatValue(element, "bpm");
    mLevel = songs::floatValue(element, "lev");
    // Cues held before the load are dropped, so they cannot mix with those read.
    mCues.clear();
    auto cues = element.namedNode("cues");
    XmlSupport::createObjectsClassFromNodesOfClassWithNameWithSelector(
        mCues, cues.get(), [] { return DJSongCue(); }, "cue",
        [](DJSongCue& cue, const NXXmlNode& node) { cue.xmlLoad(node); });
}
