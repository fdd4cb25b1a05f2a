/*
 * Holds the factory and user groups of banks and categories and the bank slots, and moves the user
 * part to and from one XML file. Loading reads the user groups, merges the factory ones from
 * resources, sorts, and only then resolves the slots, which are stored by bank name. Slots share
 * ownership of banks with the groups, so a slot can outlast a bank's removal until
 * checkSlotsForValidBanks clears it. Apart from pathAddUserRecordingInSlotAndPad, the methods that
 * change banks or slots leave the call to save() to their caller.
 */
#include "libraries/samples/DJSamplesDatabase.h"

#include "foundation/paths/StoredFile.h"
#include "foundation/paths/SomeFileManagerUtils.h"
#include "foundation/text/CNumbers.h"
#include "foundation/xml/NXXmlNode.h"
#include "foundation/xml/XmlArchiver.h"

#include <algorithm>
#include <sys/stat.h>
#include <system_error>

namespace {

// Also the name under which the category is stored. With another text here, new recordings would
// go into a second category beside the old one.
constexpr const char* kRecordingsCategory = "Recordings";

// Compares addresses, not names: another bank of the same name does not count.
bool holds(const DJSamplesBanksGroup& group, const DJSamplesBank* bank) {
    const auto& banks = group.banks();
    return std::any_of(banks.begin(), banks.end(), [bank](const auto& b) { return b.get() == bank; });
}

}  // namespace

DJSamplesDatabase::DJSamplesDatabase() { initGroups(); }

// Index 0 is the factory group and index 1 the user group throughout this class. Starting from
// fresh groups keeps a second load from adding to the first.
void DJSamplesDatabase::initGroups() {
    for (int user = 0; user < 2; ++user) {
        mBanksGroups[user] = DJSamplesBanksGroup();
        mBanksGroups[user].setUserGroup(user == 1);
        mCategoriesGroups[user] = DJSamplesCategoriesGroup();
        mCategoriesGroups[user].setUserGroup(user == 1);
    }
}

// Callers append a file name directly, so the trailing slash is needed.
std::string DJSamplesDatabase::pathForUserData() { return SomeFileManagerUtils::pathInAppPrivate("sampleBanks/"); }

std::string DJSamplesDatabase::databaseXmlPath() { return pathForUserData() + "sampleBanks.xml"; }

void DJSamplesDatabase::load() { loadPack1Pack2Pack3(true, true, true); }

// The slots come last because findBankNamed needs both bank groups filled; read earlier, a slot
// naming a factory bank would come up empty and then be given its default.
void DJSamplesDatabase::loadPack1Pack2Pack3(bool pack1, bool pack2, bool pack3) {
    initGroups();
    ::mkdir(pathForUserData().c_str(), 0755);
    const auto root = StoredFile::parse(databaseXmlPath(), mUnparsedFile);
    loadXml(*root);
    if (pack1 || pack2 || pack3)
        mergeFactoriesWithResourceParse(factoryBankNames());
    mCategoriesGroups[0].sortAlphabetic();
    mCategoriesGroups[1].sortAlphabetic();
    mBanksGroups[0].sortAlphabetic();
    mBanksGroups[1].sortAlphabetic();
    loadSlotsXml(*root);
    checkSlotsForValidBanks();
}

// Fills only the user groups. A file without the root node leaves them empty, as on a first start.
void DJSamplesDatabase::loadXml(const NXXmlNode& root) {
    const auto database = root.namedNode("djsamplesdatabase");
    if (!database)
        return;
    if (const auto categories = database->namedNode("categories"))
        mCategoriesGroups[1].loadXml(*categories);
    if (const auto banks = database->namedNode("banks"))
        mBanksGroups[1].loadXml(*banks);
}

// Each slot is cleared first, also when the file has no slots. A name that no longer matches a
// bank leaves its slot empty for checkSlotsForValidBanks to fill.
void DJSamplesDatabase::loadSlotsXml(const NXXmlNode& root) {
    const auto database = root.namedNode("djsamplesdatabase");
    const auto slots = database ? database->namedNode("slots") : nullptr;
    for (int slot = 0; slot < kSlots; ++slot) {
        mSlotBanks[slot].reset();
        if (!slots)
            continue;
        if (const auto name = slots->namedText(CXText::FormatC("slot%d", slot)))
            mSlotBanks[slot] = findBankNamed(*name);
    }
}

// Factory groups are left out, since each load takes them from the resources. Empty slots write
// nothing and read back as empty.
std::string DJSamplesDatabase::saveXml() const {
    using namespace CXXmlArchiver;
    std::string xml = "<djsamplesdatabase>";
    addXmlChunkWithString(xml, "categories", mCategoriesGroups[1].saveXml());
    addXmlChunkWithString(xml, "banks", mBanksGroups[1].saveXml());
    xml += "<slots>";
    for (int slot = 0; slot < kSlots; ++slot)
        if (mSlotBanks[slot])
            addXmlChunkWithString(xml, CXText::FormatC("slot%d", slot), escapeXmlText(mSlotBanks[slot]->name()));
    xml += "</slots>";
    xml += "</djsamplesdatabase>";
    return xml;
}

// Checking the slots first keeps the name of a removed bank out of the file. It also means that an
// empty slot may hold its default bank after a save.
void DJSamplesDatabase::save() {
    checkSlotsForValidBanks();
    StoredFile::write(databaseXmlPath(), saveXml(), mUnparsedFile);
}

std::shared_ptr<DJSamplesBank> DJSamplesDatabase::getBankInSlot(int slot) const {
    return slot >= 0 && slot < kSlots ? mSlotBanks[slot] : nullptr;
}

// Takes a bank unchecked, but one that is in neither group is replaced at the next
// checkSlotsForValidBanks.
void DJSamplesDatabase::setBankInSlot(std::shared_ptr<DJSamplesBank> bank, int slot) {
    if (slot >= 0 && slot < kSlots)
        mSlotBanks[slot] = std::move(bank);
}

bool DJSamplesDatabase::isSlotFactory(int slot) const {
    const auto bank = getBankInSlot(slot);
    return bank && holds(mBanksGroups[0], bank.get());
}

DJSamplesBanksGroup& DJSamplesDatabase::getBanksGroupTypeUser(bool user) { return mBanksGroups[user ? 1 : 0]; }

DJSamplesCategoriesGroup& DJSamplesDatabase::getCategoriesGroupTypeUser(bool user) {
    return mCategoriesGroups[user ? 1 : 0];
}

// A bank that is not in the user group, null included, gives the factory group.
DJSamplesBanksGroup& DJSamplesDatabase::getBanksGroupForBank(const std::shared_ptr<DJSamplesBank>& bank) {
    return getBanksGroupTypeUser(holds(mBanksGroups[1], bank.get()));
}

// Factory banks win on equal names. As slots are stored by name, a user bank must differ from the
// factory names to return to its slot after a load.
std::shared_ptr<DJSamplesBank> DJSamplesDatabase::findBankNamed(std::string_view name) const {
    if (auto bank = mBanksGroups[0].findNamed(name))
        return bank;
    return mBanksGroups[1].findNamed(name);
}

// A name found in both groups counts as a factory one.
bool DJSamplesDatabase::isCategoryNameInUserGroup(std::string_view name) const {
    if (mCategoriesGroups[0].findNamed(name))
        return false;
    return mCategoriesGroups[1].findNamed(name) != nullptr;
}

// Factory categories are searched first. Each category is tried by full name and then without
// extension before the next one, so for "kick.wav" a "kick.mp3" in an earlier category comes
// before the exact name in a later one.
std::shared_ptr<DJSamplesEntry> DJSamplesDatabase::findEntryInAllCategoriesNamed(std::string_view name) const {
    for (const auto& group : mCategoriesGroups)
        for (const auto& category : group.categories()) {
            if (auto entry = category->findEntryForFileName(name))
                return entry;
            if (auto entry = category->findEntryForBaseName(name))
                return entry;
        }
    return nullptr;
}

// Two passes: the first empties slots whose bank has left both groups, the second gives the empty
// ones their default. Slots that are still valid keep their bank.
void DJSamplesDatabase::checkSlotsForValidBanks() {
    for (auto& bank : mSlotBanks)
        if (bank && !holds(mBanksGroups[0], bank.get()) && !holds(mBanksGroups[1], bank.get()))
            bank.reset();
    for (int slot = 0; slot < kSlots; ++slot)
        if (!mSlotBanks[slot])
            mSlotBanks[slot] = defaultBankForSlot(slot);
}

// Lets the user change a factory bank by working on a copy, which takes over the slot. For a bank
// "House" the names tried are "House copy", "House copy 2", "House copy 3"; getNamed is asked only
// once the name is free, so it cannot hand back an existing bank.
void DJSamplesDatabase::cloneFactorySlotToUser(int slot) {
    if (!isSlotFactory(slot))
        return;
    const DJSamplesBank& factory = *mSlotBanks[slot];
    DJSamplesBanksGroup& users = mBanksGroups[1];
    std::string name = factory.name() + " copy";
    for (int n = 2; users.findNamed(name); ++n)
        name = factory.name() + CXText::FormatC(" copy %d", n);
    auto clone = users.getNamed(name);
    for (int pad = 0; pad < DJSamplesBank::kPads; ++pad) {
        clone->copyEntryAtIndex(*factory.entries()[pad], pad);
        // Must follow the copy, which puts a new entry on the pad.
        clone->entries()[pad]->setUserGroup(false);  // the file stays the resource
    }
    mSlotBanks[slot] = clone;
}

// Takes the first free "User Bank" number, checked against both groups because findBankNamed
// searches both. With all numbers used the slot stays empty, so callers must check it again.
void DJSamplesDatabase::createUserBankIfSlotEmpty(int slot) {
    if (slot < 0 || slot >= kSlots || mSlotBanks[slot])
        return;
    for (int n = 1; n <= kUserBankNumbers; ++n) {
        const std::string name = CXText::FormatC("User Bank %d", n);
        if (!findBankNamed(name) && mBanksGroups[1].addName(name)) {
            mSlotBanks[slot] = mBanksGroups[1].findNamed(name);
            return;
        }
    }
}

// Prepares a recording: picks a name, adds the entry, puts it on the pad, saves, and returns the
// path for the caller to record to. Nothing is changed when slot or pad is out of range or no name
// is free.
std::optional<std::string> DJSamplesDatabase::pathAddUserRecordingInSlotAndPad(int slot, int pad) {
    if (slot < 0 || slot >= kSlots || pad < 0 || pad >= DJSamplesBank::kPads)
        return std::nullopt;
    std::string title;
    for (int n = 1; n <= kRecordingNumbers && title.empty(); ++n) {
        std::string candidate = CXText::FormatC("Rec %d", n);
        std::error_code error;
        // A file may exist without an entry, so both are checked. With "Rec 1" listed and a stray
        // "Rec 2.m4a" in the folder, the title becomes "Rec 3". A status that cannot be read
        // counts as taken.
        const bool fileTaken = std::filesystem::symlink_status(pathForUserData() + candidate + ".m4a", error).type() !=
                               std::filesystem::file_type::not_found;
        if (!findEntryInAllCategoriesNamed(candidate) && !fileTaken)
            title = std::move(candidate);
    }
    // Every name taken: recording there would write over a sample.
    if (title.empty())
        return std::nullopt;
    const std::string fileName = title + ".m4a";
    auto entry = mCategoriesGroups[1].getNamed(kRecordingsCategory)->getEntryForFileName(fileName);
    // The pad receives a copy of this entry, so its fields must be set before copyEntryAtIndex.
    entry->setTitle(title);
    entry->setUserGroup(true);
    entry->setCategoryName(kRecordingsCategory);
    createUserBankIfSlotEmpty(slot);
    if (mSlotBanks[slot])
        mSlotBanks[slot]->copyEntryAtIndex(*entry, pad);
    save();
    return pathForUserData() + fileName;
}

// Empties the pads of user banks that play this sample; factory banks are not touched. The user
// flag is compared too, because a factory and a user sample may share a file name. The result
// tells whether any pad changed.
bool DJSamplesDatabase::removeSampleInUserPadsAsEntry(const DJSamplesEntry& entry) {
    if (entry.isEmpty())
        return false;
    bool emptied = false;
    for (const auto& bank : mBanksGroups[1].banks())
        for (const auto& pad : bank->entries())
            if (pad->fileName() == entry.fileName() && pad->userGroup() == entry.userGroup()) {
                pad->setEmpty();
                emptied = true;
            }
    return emptied;
}

// Pads hold their own copies of an entry, so a rename in the category does not reach them. The old
// name is passed separately because the entry already carries the new one: after "Rec 1.m4a"
// becomes "Intro.m4a", user pads still naming "Rec 1.m4a" take the new file name and title.
bool DJSamplesDatabase::renameSampleInUserPads(std::string_view oldFileName, const DJSamplesEntry& renamed) {
    if (oldFileName.empty() || !renamed.userGroup())
        return false;
    bool changed = false;
    for (const auto& bank : mBanksGroups[1].banks())
        for (const auto& pad : bank->entries())
            if (pad->userGroup() && pad->fileName() == oldFileName) {
                pad->setFileName(renamed.fileName());
                pad->setTitle(renamed.title());
                changed = true;
            }
    return changed;
}
