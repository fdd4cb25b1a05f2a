/*
 * Fills a fresh home through the real database classes, so that the application later loads what
 * they saved. The helpers share one lazily made database, and banks, entries and slots pile up in
 * its memory until save() writes them. Sample files, in contrast, are written at once.
 */
#include "libraries/support/SampleSeed.h"

#include "SongMaker.h"
#include "foundation/paths/SomeFileManagerUtils.h"
#include "libraries/samples/DJSamplesBank.h"
#include "libraries/samples/DJSamplesCategory.h"
#include "libraries/samples/DJSamplesEntry.h"

#include <fstream>

namespace library_test {

std::filesystem::path SampleSeed::userFolder() { return DJSamplesDatabase::pathForUserData(); }
std::filesystem::path SampleSeed::file() { return DJSamplesDatabase::databaseXmlPath(); }

// The first call sets up the private directory and loads; later calls return the same object with
// the changes made so far.
DJSamplesDatabase& SampleSeed::database() {
    if (!database_) {
        SomeFileManagerUtils::setupPrivateDirectory();
        database_ = std::make_unique<DJSamplesDatabase>();
        database_->load();
    }
    return *database_;
}

std::shared_ptr<DJSamplesEntry> SampleSeed::addUserSample(std::string const& category, std::string const& title) {
    auto& db = database();
    std::filesystem::create_directories(userFolder());
    std::string const leaf = title + ".wav";
    orbel::test::makeSong(userFolder() / leaf, {orbel::test::SongFormat::Wav, 0.25, 2, 440.0});
    auto cat = db.getCategoriesGroupTypeUser(true).getNamed(category);
    // Goes by file name, so adding the same title to a category again yields the existing entry.
    auto entry = cat->getEntryForFileName(leaf);
    entry->setTitle(title);
    entry->setUserGroup(true);
    entry->setCategoryName(category);
    return entry;
}

std::shared_ptr<DJSamplesBank> SampleSeed::addUserBank(std::string const& name) {
    return database().getBanksGroupTypeUser(true).getNamed(name);
}

// Finds without creating, unlike addUserBank: an unknown name gives null.
std::shared_ptr<DJSamplesBank> SampleSeed::factoryBank(std::string const& name) {
    return database().getBanksGroupTypeUser(false).findNamed(name);
}

void SampleSeed::save() { database().save(); }

// Bypasses the database, so calling save() afterwards would replace this text.
void SampleSeed::writeFile(std::string const& xml) {
    SomeFileManagerUtils::setupPrivateDirectory();
    std::filesystem::create_directories(userFolder());
    std::ofstream(file(), std::ios::binary) << xml;
}

void seedThreeUserBanks(SampleSeed& seed) {
    auto rec1 = seed.addUserSample("Recordings", "Rec 1");
    auto rec2 = seed.addUserSample("Recordings", "Rec 2");
    auto live = seed.addUserBank("Live Set");
    // Indexes count from zero: 0, 1 and 3 are pads 1, 2 and 4.
    live->copyEntryAtIndex(*rec1, 0);
    live->copyEntryAtIndex(*rec2, 1);
    live->copyEntryAtIndex(*rec1, 3);
    auto loops = seed.addUserBank("My Loops");
    seed.addUserBank("Zed Bank");
    auto& db = seed.database();
    db.setBankInSlot(live, 0);
    db.setBankInSlot(loops, 2);
    // Last, because the banks and slot choices exist only in memory until now.
    seed.save();
}

}  // namespace library_test
