/*
 * Keeps one sample's values in step with its file on disk and with its XML record. The group flag
 * alone decides which folder a bare file name is looked up in, so fullPathFor gives a different
 * file for the same name once the flag changes. Loading passes the stored values through the
 * readers of DJSamplesNames, and the child names used by loadXml and saveXml must stay the same in
 * both.
 */
#include "libraries/samples/DJSamplesEntry.h"

#include "foundation/paths/SomeFileManagerUtils.h"
#include "foundation/xml/NXXmlNode.h"
#include "foundation/xml/XmlArchiver.h"
#include "libraries/samples/DJSamplesDatabase.h"
#include "libraries/samples/SamplesNames.h"
#include "platform/files/Names.h"
#include "platform/files/Rename.h"

using namespace DJSamplesNames;

std::string DJSamplesEntry::fullPathFor(std::string_view fileName) const {
    if (fileName.empty())
        return {};
    if (!mUserGroup)
        return SomeFileManagerUtils::pathInAppResources(fileName);
    return DJSamplesDatabase::pathForUserData() + std::string(fileName);
}

void DJSamplesEntry::setEmpty() {
    mFileName.clear();
    mTitle.clear();
    mCategoryName.clear();
    mLooped = false;
}

bool DJSamplesEntry::renameToBaseName(std::string_view newName) {
    // An extension typed by the user is dropped and the old one kept: "Snare.wav" typed for
    // "Kick.m4a" gives the file "Snare.m4a" and the title "Snare.wav".
    std::string newFileName = withoutExtension(newName) + "." + extensionOf(mFileName);
    if (isEmpty() || !platform::files::IsValidLeafName(newFileName))
        return false;
    std::error_code error;
    // The file moves first, while fullPath() still gives the old name; title and file name change
    // only after the move has succeeded.
    if (!platform::files::RenameNoReplace(fullPath(), fullPathFor(newFileName), error))
        return false;
    mTitle = std::string(newName);
    mFileName = std::move(newFileName);
    return true;
}

// Volume and pitch are left out, so the copy has the defaults of 0.5 each.
std::shared_ptr<DJSamplesEntry> DJSamplesEntry::copyWithZone() const {
    auto copy = std::make_shared<DJSamplesEntry>();
    copy->mFileName = mFileName;
    copy->mTitle = mTitle;
    copy->mLooped = mLooped;
    copy->mBpm = mBpm;
    copy->mUserGroup = mUserGroup;
    copy->mCategoryName = mCategoryName;
    return copy;
}

bool DJSamplesEntry::loadXml(const NXXmlNode& node) {
    mFileName = readText(node.namedText("fileName"));
    mTitle = readText(node.namedText("title"));
    mLooped = readBool(node.namedText("looped"));
    mBpm = readFloat(node.namedText("bpm"));
    mVolume = readFloat(node.namedText("volume"));
    mPitch = readFloat(node.namedText("pitch"));
    mUserGroup = readBool(node.namedText("userGroup"));
    mCategoryName = readText(node.namedText("categoryName"));
    // The file is edited outside the application at times: a name that is
    // not a bare file name could aim a play or a delete elsewhere.
    if (!mFileName.empty() && !platform::files::IsValidLeafName(mFileName)) {
        setEmpty();
        return false;
    }
    return true;
}

std::string DJSamplesEntry::saveXml() const {
    using namespace CXXmlArchiver;
    std::string xml;
    addXmlChunkWithString(xml, "fileName", escapeXmlText(mFileName));
    addXmlChunkWithString(xml, "title", escapeXmlText(mTitle));
    addXmlChunkWithInteger(xml, "looped", mLooped ? 1 : 0);
    addXmlChunkWithFloat(xml, "bpm", mBpm);
    addXmlChunkWithFloat(xml, "volume", mVolume);
    addXmlChunkWithFloat(xml, "pitch", mPitch);
    // Written as a float but read back with readBool, which takes 1.0 as true and, stopped by the
    // point after the zero, 0.0 as false.
    addXmlChunkWithFloat(xml, "userGroup", mUserGroup ? 1.0f : 0.0f);
    addXmlChunkWithString(xml, "categoryName", escapeXmlText(mCategoryName));
    return xml;
}
