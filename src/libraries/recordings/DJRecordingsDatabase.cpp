/*
 * Keeps the recordings in memory and writes the whole list to an XML file after an add, a new
 * duration, a rename or a delete. The constructor sets the folder before it loads, because the
 * paths to the list and the audio start with mFolder. Lookups by name ignore case, and a name that
 * passes isValidRecordingName also becomes the audio file names. Other calls take an index, which
 * itemAt checks; an add or a delete can shift it.
 */
#include "libraries/recordings/DJRecordingsDatabase.h"

#include "foundation/paths/StoredFile.h"
#include "foundation/paths/SomeFileManagerUtils.h"
#include "foundation/text/CNumbers.h"
#include "foundation/xml/NXXmlNode.h"
#include "foundation/xml/XmlArchiver.h"
#include "foundation/xml/XmlSupport.h"
#include "platform/files/Names.h"
#include "platform/files/Rename.h"
#include "platform/files/SafeRemove.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxFileNameBytes = 255;
constexpr std::string_view kWav = ".wav";
constexpr std::string_view kM4a = ".m4a";
constexpr int kLetterNames = 24;

// Looks at the entry itself, so a dangling link also counts as taken. A status that cannot be read
// counts as free, and the rename itself then decides.
bool pathTaken(const std::string& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

}  // namespace

DJRecordingsDatabase::DJRecordingsDatabase() {
    setupFolder();
    loadList();
}

void DJRecordingsDatabase::setupFolder() {
    // The trailing slash is needed: file names are appended to mFolder with no separator.
    mFolder = SomeFileManagerUtils::pathInAppPrivate("performance/");
    SomeFileManagerUtils::createDirectoryAtPath(mFolder);
}

void DJRecordingsDatabase::loadList() {
    mList.clear();
    const auto root = StoredFile::parse(listXmlPath(), mUnparsedFile);
    const auto recordings = root->namedNode("performanceRecordings");
    const auto list = recordings ? recordings->namedNode("list") : nullptr;
    // Items keep the order of the file; nothing is sorted until a new name is added.
    XmlSupport::createObjectsClassFromNodesOfClassWithNameWithSelector(
        mList, list.get(), [] { return std::make_shared<DJRecordingItem>(); }, "item",
        [](Item& item, const NXXmlNode& node) { item->xmlLoad(node); });
}

// Builds from the inside out: the items, "list" around them, then the outer element. loadList
// looks for the same element names, so the two must change together.
std::string DJRecordingsDatabase::saveXml() const {
    using CXXmlArchiver::addXmlChunkWithString;
    std::string list;
    addXmlChunkWithString(list, "list", XmlSupport::saveObjectsAsNameWithSelector(mList, "item", [](const Item& item) {
                              return std::optional<std::string>(item->xmlSave());
                          }));
    std::string xml;
    addXmlChunkWithString(xml, "performanceRecordings", list);
    return xml;
}

void DJRecordingsDatabase::saveList() { StoredFile::write(listXmlPath(), saveXml(), mUnparsedFile); }

// Tries names in turn, which ends because the list is finite: n = 1 gives 'A', n = 24 gives 'X', n
// = 25 the number. Gaps are filled first: with A and C listed the answer is "Recording B". The
// name is not reserved until it is added.
std::string DJRecordingsDatabase::newRecordingName() const {
    for (int n = 1;; ++n) {
        std::string candidate =
            n <= kLetterNames ? CXText::FormatC("Recording %c", 'A' + n - 1) : CXText::FormatC("Recording %d", n);
        if (indexByName(candidate) < 0)
            return candidate;
    }
}

int DJRecordingsDatabase::indexByName(std::string_view name) const {
    for (std::size_t i = 0; i < mList.size(); ++i)
        if (DJRecsSorter::caseInsensitiveCompare(mList[i]->name(), name) == 0)
            return static_cast<int>(i);
    return -1;
}

bool DJRecordingsDatabase::addOrReplaceItemNameWithDuration(std::string_view name, double seconds) {
    if (!isValidRecordingName(name))
        return false;
    // Case is ignored, so "recording a" updates a listed "Recording A", which keeps its spelling.
    const int index = indexByName(name);
    Item item;
    if (index >= 0) {
        item = mList[static_cast<std::size_t>(index)];
    } else {
        removeStaleExport(std::string(name));
        item = std::make_shared<DJRecordingItem>();
        item->setName(std::string(name));
        mList.push_back(item);
        // Sorts the whole list, so an item renamed in place earlier moves to its sorted position
        // here.
        std::stable_sort(mList.begin(), mList.end(),
                         [](const Item& a, const Item& b) { return DJRecsSorter::sortByName(*a, *b); });
    }
    item->setDuration(stringWithDuration(seconds));
    saveList();
    return true;
}

// A recording that was deleted keeps its files; a new one of the same name
// must not be exported with the old one's audio.
void DJRecordingsDatabase::removeStaleExport(const std::string& name) const {
    // The caller has checked the name, so path holds a value.
    const auto path = pathWithName(name);
    std::error_code error;
    const auto type = fs::symlink_status(*path, error).type();
    if (type == fs::file_type::regular || type == fs::file_type::symlink) {
        const fs::path roots[] = {mFolder};
        platform::files::RemoveInside(*path, roots);
    }
}

bool DJRecordingsDatabase::renameFileAtIndexWithName(int index, std::string_view name) {
    const DJRecordingItem* item = itemAt(index);
    if (item == nullptr || !isValidRecordingName(name))
        return false;
    // All four paths depend on the same name check: the new name passed it above, and testing
    // oldM4a covers oldWav too. A listed name can fail it, since loadList does not check names.
    const auto oldM4a = pathWithName(item->name());
    const auto oldWav = pathForRecordingWithName(item->name());
    const auto newM4a = pathWithName(name);
    const auto newWav = pathForRecordingWithName(name);
    if (!oldM4a)
        return false;
    // Audio already under the new name belongs to another recording.
    if (pathTaken(*newM4a) || pathTaken(*newWav))
        return false;
    std::error_code error;
    bool moved = platform::files::RenameNoReplace(*oldM4a, *newM4a, error);
    // The .wav moves only for a recording not yet converted, never away from its .m4a.
    if (!moved && error == std::errc::no_such_file_or_directory)
        moved = platform::files::RenameNoReplace(*oldWav, *newWav, error);
    if (!moved)
        return false;
    // The item changes only after its file has moved, so a failed move leaves name and audio
    // matching.
    mList[static_cast<std::size_t>(index)]->setName(std::string(name));
    saveList();
    return true;
}

void DJRecordingsDatabase::deleteIndex(int index) {
    if (itemAt(index) == nullptr)
        return;
    mList.erase(mList.begin() + index);
    saveList();
}

// Rounds, limits to INT_MAX, then splits by integer division. 3725.5 becomes 3726: 3726 / 3600 =
// 1, 62 % 60 = 2 and 3726 % 60 = 6, so "01:02:06".
std::string DJRecordingsDatabase::stringWithDuration(double seconds) {
    long s = 0;
    // Tested first because lround has no defined result for a value too large for a long. The
    // float step can still round up past the limit, as 2147483646 becomes 2147483648, hence the
    // min below.
    if (seconds >= static_cast<double>(INT_MAX))
        s = INT_MAX;
    else if (seconds > 0)  // NaN and negatives stay 0
        s = std::min<long>(std::lround(static_cast<float>(seconds)), INT_MAX);
    const int whole = static_cast<int>(s);
    return CXText::FormatC("%02d:%02d:%02d", whole / 3600, whole / 60 % 60, whole % 60);
}

// Both extensions take four bytes, so measuring with .wav covers .m4a: a name of 251 bytes fits,
// one of 252 does not.
bool DJRecordingsDatabase::isValidRecordingName(std::string_view name) {
    return platform::files::IsValidLeafName(name) && name.size() + kWav.size() <= kMaxFileNameBytes;
}

std::optional<std::string> DJRecordingsDatabase::pathForRecordingWithName(std::string_view name) const {
    if (!isValidRecordingName(name))
        return std::nullopt;
    return mFolder + std::string(name) + std::string(kWav);
}

std::optional<std::string> DJRecordingsDatabase::pathWithName(std::string_view name) const {
    if (!isValidRecordingName(name))
        return std::nullopt;
    return mFolder + std::string(name) + std::string(kM4a);
}

std::optional<std::string> DJRecordingsDatabase::pathForRecordingItemIndex(int index) const {
    const DJRecordingItem* item = itemAt(index);
    return item ? pathForRecordingWithName(item->name()) : std::nullopt;
}

std::optional<std::string> DJRecordingsDatabase::pathForItemIndex(int index) const {
    const DJRecordingItem* item = itemAt(index);
    return item ? pathWithName(item->name()) : std::nullopt;
}

// The pointer is borrowed: it lasts only while the list or another owner holds the item.
const DJRecordingItem* DJRecordingsDatabase::itemAt(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < mList.size() ? mList[static_cast<std::size_t>(index)].get()
                                                                        : nullptr;
}
