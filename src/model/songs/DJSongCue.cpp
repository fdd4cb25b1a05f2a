/*
 * Writes a cue as three sibling chunks with no enclosing element of its own and reads them back by
 * the same names.
 */
#include "model/songs/DJSongCue.h"

#include "foundation/xml/NXXmlNode.h"
#include "foundation/xml/XmlArchiver.h"
#include "model/songs/SongValues.h"

std::string DJSongCue::xmlSave() const {
    std::string xml;
    CXXmlArchiver::addXmlChunkWithFloat(xml, "pos", mPosition);
    CXXmlArchiver::addXmlChunkWithFloat(xml, "ang", mAngle);
    CXXmlArchiver::addXmlChunkWithInteger(xml, "rdy", mReady ? 1 : 0);
    return xml;
}

void DJSongCue::xmlLoad(const NXXmlNode& node) {
    mPosition = songs::floatValue(node, "pos");
    mAngle = songs::floatValue(node, "ang");
    // Saved as 1 or 0, but any non-zero number reads as ready.
    mReady = songs::integerValue(node, "rdy") != 0;
}
