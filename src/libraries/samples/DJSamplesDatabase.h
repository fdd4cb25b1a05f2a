#pragma once
// The sample library: factory samples (resource files, rebuilt from their
// names at every load) and user samples (files in the user sample folder),
// arranged in categories and in banks of nine pads, and four bank slots.
// Only the user side and the slots are stored, in sampleBanks.xml. Main
// thread only.

#include "libraries/samples/DJSamplesBanksGroup.h"
#include "libraries/samples/DJSamplesCategoriesGroup.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DJSamplesDatabase {
public:
    static constexpr int kSlots = 4;
    static constexpr int kRecordingNumbers = 1000;
    static constexpr int kUserBankNumbers = 99;

    // The fifteen factory bank names a resource file may name.
    static const std::vector<std::string>& factoryBankNames();

    DJSamplesDatabase();

    // Both lists: factory group first, then the user group.
    void initGroups();

    // Reads the file and rebuilds the factory side; may be called again.
    void load();
    // Our factory samples are one pack: any flag brings them all.
    void loadPack1Pack2Pack3(bool pack1, bool pack2, bool pack3);
    // Gives every slot a valid bank, then writes the file whole. A file that
    // did not parse whole at load is first kept under a new name.
    void save();
    std::string saveXml() const;
    void loadXml(const NXXmlNode& root);
    void loadSlotsXml(const NXXmlNode& root);

    std::shared_ptr<DJSamplesBank> getBankInSlot(int slot) const;
    void setBankInSlot(std::shared_ptr<DJSamplesBank> bank, int slot);
    bool isSlotFactory(int slot) const;

    DJSamplesBanksGroup& getBanksGroupTypeUser(bool user);
    DJSamplesCategoriesGroup& getCategoriesGroupTypeUser(bool user);
    // The user group when the bank is in its list, else the factory group.
    DJSamplesBanksGroup& getBanksGroupForBank(const std::shared_ptr<DJSamplesBank>& bank);
    // Factory banks first.
    std::shared_ptr<DJSamplesBank> findBankNamed(std::string_view name) const;
    // False when a factory category has the name.
    bool isCategoryNameInUserGroup(std::string_view name) const;
    // By file name, else by name without extension; factory categories first.
    std::shared_ptr<DJSamplesEntry> findEntryInAllCategoriesNamed(std::string_view name) const;
    std::shared_ptr<DJSamplesBank> defaultBankForSlot(int slot) const;

    // Slots whose bank is in neither group are cleared; empty slots get their
    // default bank.
    void checkSlotsForValidBanks();
    // Puts a user copy of the slot's factory bank in the slot (" copy",
    // " copy 2", ...). The pads keep pointing at the resource files.
    void cloneFactorySlotToUser(int slot);
    // An empty slot gets a new "User Bank N"; stays empty when all are taken.
    void createUserBankIfSlotEmpty(int slot);
    // Enters the next free "Rec N" in "Recordings" and on the pad, saves, and
    // gives the file to record into. None, and nothing changed, when all
    // numbers are taken or the slot or pad does not exist.
    std::optional<std::string> pathAddUserRecordingInSlotAndPad(int slot, int pad);
    // Empties every user bank's pad holding that user sample (same file name,
    // same group); true when one was emptied. Nothing saved.
    bool removeSampleInUserPadsAsEntry(const DJSamplesEntry& entry);
    // Points every user bank's pad holding the user sample once named
    // oldFileName at its new file and title; true when one changed.
    bool renameSampleInUserPads(std::string_view oldFileName, const DJSamplesEntry& renamed);

    // The factory side from the resource file names.
    void mergeFactoriesWithResourceParse(const std::vector<std::string>& bankNames);
    static std::vector<std::string> filterNamesListWithExtension(const std::vector<std::string>& names,
                                                                 std::string_view extension);
    static bool hasNameInList(std::string_view name, const std::vector<std::string>& names);

    // The user sample folder, with a "/" at the end, and the file in it.
    static std::string pathForUserData();
    static std::string databaseXmlPath();

    std::array<DJSamplesBanksGroup, 2>& banksGroups() { return mBanksGroups; }
    std::array<DJSamplesCategoriesGroup, 2>& categoriesGroups() { return mCategoriesGroups; }

private:
    std::array<std::shared_ptr<DJSamplesBank>, kSlots> mSlotBanks;
    std::array<DJSamplesBanksGroup, 2> mBanksGroups;
    std::array<DJSamplesCategoriesGroup, 2> mCategoriesGroups;
    // Set by a load that found a file it could not parse whole.
    bool mUnparsedFile = false;
};
