/*
 * Writes the display modes and the engine's settings as one XML element and reads them back
 * through the same names, so a name changed on one side must change on the other. Loading goes
 * through the setters, which lets screens, engine delegate and idle timer follow the loaded
 * values.
 */
#include <fstream>
#include <iterator>

#include "foundation/paths/SomeFileManagerUtils.h"
#include "foundation/xml/NXXmlNode.h"
#include "foundation/xml/XmlArchiver.h"
#include "model/center/AppCenter.h"
#include "model/center/SettingsValues.h"
#include "model/engine/AppEngine.h"
#include "platform/files/AtomicWrite.h"

std::string AppCenter::pathForSettings() { return SomeFileManagerUtils::pathInAppPrivate("settings.xml"); }

// The text is complete before the file is touched, and the atomic write keeps the old file if it
// fails.
void AppCenter::saveSettings() { platform::files::WriteFileAtomically(pathForSettings(), xmlSaveSettings()); }

void AppCenter::loadSettings() {
    std::ifstream file(pathForSettings(), std::ios::binary);
    if (!file)
        return;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A broken file still gives the tree read up to the fault.
    if (std::shared_ptr<NXXmlNode> root = NXXmlNode::parseText(text))
        xmlLoadSettings(*root);
}

std::string AppCenter::xmlSaveSettings() const {
    std::string xml = "<settings>";
    CXXmlArchiver::addXmlChunkWithInteger(xml, "digitalDeckMode", digitalDeckMode_);
    CXXmlArchiver::addXmlChunkWithInteger(xml, "waveformRectifiedMode", waveformRectifiedMode_);
    CXXmlArchiver::addXmlChunkWithInteger(xml, "fullAlbumArtworkMode", fullAlbumArtworkMode_);
    CXXmlArchiver::addXmlChunkWithInteger(xml, "retainSettingsMode", retainSettingsMode_);
    CXXmlArchiver::addXmlChunkWithInteger(xml, "autoSleepMode", autoSleepMode_);
    CXXmlArchiver::addXmlChunkWithInteger(xml, "backgroundAudioMode", backgroundAudioMode_);
    // The engine adds its part inside the same element, which is why loading hands it the settings
    // node and not the root.
    xml += engine_->xmlSaveSettings();
    xml += "</settings>";
    return xml;
}

void AppCenter::xmlLoadSettings(const NXXmlNode& root) {
    using SettingsValues::integerNamed;
    const std::shared_ptr<NXXmlNode> settings = root.namedNode("settings");
    if (!settings)
        return;
    // Read first: 0 means the user asked for a fresh start every time.
    if (auto v = integerNamed(*settings, "retainSettingsMode")) {
        // Stored even when it is 0, so the next save writes 0 again and the choice survives. The
        // return then skips the other modes and the engine's settings, all of which keep their
        // current values.
        setRetainSettingsMode(*v);
        if (*v == 0)
            return;
    }
    // A value missing from the file leaves its mode as it is, so a file without some of the names
    // still loads.
    if (auto v = integerNamed(*settings, "digitalDeckMode"))
        setDigitalDeckMode(*v);
    if (auto v = integerNamed(*settings, "waveformRectifiedMode"))
        setWaveformRectifiedMode(*v);
    if (auto v = integerNamed(*settings, "fullAlbumArtworkMode"))
        setFullAlbumArtworkMode(*v);
    if (auto v = integerNamed(*settings, "autoSleepMode"))
        setAutoSleepMode(*v);
    if (auto v = integerNamed(*settings, "backgroundAudioMode"))
        setBackgroundAudioMode(*v);
    engine_->xmlLoadSettings(*settings);
}
