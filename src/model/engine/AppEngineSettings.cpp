/*
 * Turns the mixer settings into an "engine" XML element and reads them back. Saving appends one
 * named chunk per field to a string and leaves storing it to the caller. Loading looks up the same
 * names and hands each value found to its setter, so a setting survives a round trip only if its
 * name is spelled alike in both methods.
 */
#include "foundation/xml/NXXmlNode.h"
#include "foundation/xml/XmlArchiver.h"
#include "model/center/SettingsValues.h"
#include "model/engine/AppEngine.h"

// A new setting needs a line here and a matching one in xmlLoadSettings; with only one of the two
// it is either never restored or never written.
std::string AppEngine::xmlSaveSettings() const {
    using CXXmlArchiver::addXmlChunkWithFloat;
    using CXXmlArchiver::addXmlChunkWithInteger;
    // The text is assembled by hand, so this tag must match the closing one below and the name
    // that loading asks for.
    std::string xml = "<engine>";
    addXmlChunkWithFloat(xml, "levelMic", levelMic_);
    addXmlChunkWithFloat(xml, "levelOut", levelOut_);
    addXmlChunkWithFloat(xml, "levelHP", levelHP_);
    addXmlChunkWithInteger(xml, "outputMode", outputMode_);
    addXmlChunkWithInteger(xml, "crossFaderCurve", crossFaderCurve_);
    addXmlChunkWithInteger(xml, "crossFaderCut", crossFaderCut_);
    addXmlChunkWithInteger(xml, "crossFaderPlay", crossFaderPlay_);
    addXmlChunkWithInteger(xml, "trackEndMode", trackEndMode_);
    addXmlChunkWithInteger(xml, "autoLevel", autoLevel_);
    addXmlChunkWithInteger(xml, "autoBPM", autoBPM_);
    addXmlChunkWithInteger(xml, "inputXSyncMode", inputXSyncMode_);
    addXmlChunkWithInteger(xml, "BPMRange", BPMRange_);
    addXmlChunkWithInteger(xml, "autoPlay", autoPlay_);
    addXmlChunkWithInteger(xml, "cueToTheBeat", cueToTheBeat_);
    addXmlChunkWithInteger(xml, "songSwitchWarning", songSwitchWarning_);
    addXmlChunkWithInteger(xml, "tapCorrectBpm", tapCorrectBpm_);
    xml += "</engine>";
    return xml;
}

// Settings are applied one by one in the order they are saved. A value that is absent leaves the
// current one in place, so a partial element changes just what it contains.
void AppEngine::xmlLoadSettings(const NXXmlNode& settings) {
    using SettingsValues::finiteFloatNamed;
    using SettingsValues::integerNamed;
    // Without an "engine" child nothing is touched and the present settings stay.
    const std::shared_ptr<NXXmlNode> engine = settings.namedNode("engine");
    if (!engine)
        return;
    const NXXmlNode& e = *engine;
    // The test asks whether a value was found, not whether it is nonzero: a stored level of 0 is
    // still applied.
    if (auto v = finiteFloatNamed(e, "levelMic"))
        setLevelMic(*v);
    if (auto v = finiteFloatNamed(e, "levelOut"))
        setLevelOut(*v);
    if (auto v = finiteFloatNamed(e, "levelHP"))
        setLevelHP(*v);
    // The integer goes to the setter as read, with no range check here; the same holds for the
    // integers that follow.
    if (auto v = integerNamed(e, "outputMode"))
        setOutputMode(*v);
    if (auto v = integerNamed(e, "crossFaderCurve"))
        setCrossFaderCurve(*v);
    if (auto v = integerNamed(e, "crossFaderCut"))
        setCrossFaderCut(*v);
    if (auto v = integerNamed(e, "crossFaderPlay"))
        setCrossFaderPlay(*v);
    if (auto v = integerNamed(e, "trackEndMode"))
        setTrackEndMode(*v);
    if (auto v = integerNamed(e, "autoLevel"))
        setAutoLevel(*v);
    if (auto v = integerNamed(e, "autoBPM"))
        setAutoBPM(*v);
    if (auto v = integerNamed(e, "inputXSyncMode"))
        setInputXSyncMode(*v);
    if (auto v = integerNamed(e, "BPMRange"))
        setBPMRange(*v);
    if (auto v = integerNamed(e, "autoPlay"))
        setAutoPlay(*v);
    if (auto v = integerNamed(e, "cueToTheBeat"))
        setCueToTheBeat(*v);
    if (auto v = integerNamed(e, "songSwitchWarning"))
        setSongSwitchWarning(*v);
    if (auto v = integerNamed(e, "tapCorrectBpm"))
        setTapCorrectBpm(*v);
}
