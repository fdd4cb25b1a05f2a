/*
 * Looks up, adds, removes and stores the samples of one category. Entries hold a file name, while
 * the user files themselves lie in the database's user folder, so adding and removing must keep
 * list and folder in step. Additions handle the file first and touch the list only once the file
 * is in place. The list must hold no null entry, since the lookups use each one unchecked. Changes
 * stay in memory until the database is saved.
 */
#include "libraries/samples/DJSamplesCategory.h"

#include "foundation/text/CNumbers.h"
#include "foundation/xml/NXXmlNode.h"
#include "foundation/xml/XmlArchiver.h"
#include "foundation/xml/XmlSupport.h"
#include "libraries/samples/DJSamplesDatabase.h"
#include "libraries/samples/SamplesNames.h"
#include "platform/files/Names.h"
#include "platform/files/Rename.h"
#include "platform/files/SafeRemove.h"

#include <array>
#include <system_error>

using namespace DJSamplesNames;

std::shared_ptr<DJSamplesEntry> DJSamplesCategory::findEntryForFileName(std::string_view fileName) const {
    for (const auto& entry : mSamples)
        if (entry->fileName() == fileName)
            return entry;
    return nullptr;
}

// Both sides lose their extension, so "Rec 1.wav" finds "Rec 1.m4a". The first match in list order
// wins.
std::shared_ptr<DJSamplesEntry> DJSamplesCategory::findEntryForBaseName(std::string_view name) const {
    const std::string base = withoutExtension(name);
    for (const auto& entry : mSamples)
        if (withoutExtension(entry->fileName()) == base)
            return entry;
    return nullptr;
}

// A new entry has just its file name; title, user flag and category name are left to the caller.
std::shared_ptr<DJSamplesEntry> DJSamplesCategory::getEntryForFileName(std::string_view fileName) {
    if (auto found = findEntryForFileName(fileName))
        return found;
    auto entry = std::make_shared<DJSamplesEntry>();
    entry->setFileName(std::string(fileName));
    mSamples.push_back(entry);
    return entry;
}

std::shared_ptr<DJSamplesEntry> DJSamplesCategory::copyAddUserFileDoFileMove(const std::filesystem::path& source,
                                                                             bool doFileMove) {
    const std::string folder = DJSamplesDatabase::pathForUserData();
    const std::string original = source.filename().string();
    if (!platform::files::IsValidLeafName(original))
        return nullptr;
    std::string name = original;
    std::error_code error;
    // Each try builds on the original name, so the numbers do not pile up: with "kick.wav" and
    // "kick copy 1.wav" taken, the file becomes "kick copy 2.wav". The link itself is looked at,
    // not its target, so a dangling link also counts as taken.
    for (int n = 1;; ++n) {
        const auto type = std::filesystem::symlink_status(folder + name, error).type();
        if (type == std::filesystem::file_type::not_found)
            break;
        if (type == std::filesystem::file_type::none)  // the folder cannot be read
            return nullptr;
        name = CXText::FormatC("%s copy %d.%s", withoutExtension(original).c_str(), n, extensionOf(original).c_str());
        // The added text makes the name longer, so it is checked again before use.
        if (!platform::files::IsValidLeafName(name))
            return nullptr;
    }
    // Another writer may take the name between the look and the move; the
    // move then fails instead of writing over it.
    const bool done = doFileMove ? platform::files::MoveNoReplace(source, folder + name, error)
                                 : platform::files::CopyNoReplace(source, folder + name, error);
    if (!done)
        return nullptr;
    auto entry = std::make_shared<DJSamplesEntry>();
    entry->setFileName(name);
    // The title follows the name finally used, so a second "kick.wav" shows as "kick copy 1".
    entry->setTitle(withoutExtension(name));
    entry->setUserGroup(true);
    entry->setCategoryName(mName);
    mSamples.push_back(entry);
    return entry;
}

void DJSamplesCategory::removeSampleAndFileAtIndex(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= mSamples.size())
        return;
    // This is a reference into the list, so the file name must be used before the erase below.
    const auto& entry = mSamples[static_cast<std::size_t>(index)];
    if (!entry->userGroup())
        return;
    const std::array<std::filesystem::path, 1> roots{DJSamplesDatabase::pathForUserData()};
    platform::files::RemoveInside(DJSamplesDatabase::pathForUserData() + entry->fileName(), roots);
    mSamples.erase(mSamples.begin() + index);
}

void DJSamplesCategory::loadXml(const NXXmlNode& node) {
    XmlSupport::createObjectsClassFromNodesOfClassWithNameWithSelector(
        mSamples, node.namedNode("samples").get(), [] { return std::make_shared<DJSamplesEntry>(); }, "sample",
        [](auto& entry, const NXXmlNode& child) {
            // An entry that does not load is marked with null here and erased after the loop.
            // Closing the gap is fine, as a sample's place in a category has no fixed meaning,
            // unlike a pad's in a bank.
            if (!entry->loadXml(child))
                entry.reset();
        });
    std::erase(mSamples, nullptr);
    mName = readText(node.namedText("name"));
}

std::string DJSamplesCategory::saveXml() const {
    using namespace CXXmlArchiver;
    std::string xml;
    addXmlChunkWithString(xml, "samples",
                          XmlSupport::saveObjectsAsNameWithSelector(mSamples, "sample", [](const auto& e) {
                              return std::optional<std::string>(e->saveXml());
                          }));
    addXmlChunkWithString(xml, "name", escapeXmlText(mName));
    return xml;
}
