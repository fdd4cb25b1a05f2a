#pragma once
// What the library tests write into a fresh home before the application
// loads it: a sampleBanks.xml of their making and the user sample files it
// names. Needs ORBELDJ_HOME and the resources folder set.

#include "libraries/samples/DJSamplesDatabase.h"

#include <filesystem>
#include <memory>
#include <string>

namespace library_test {

// What a seed writes into the home before the shell loads it.
class SampleSeed {
public:
    // A database over the build's factory samples, as the shell will load it.
    DJSamplesDatabase& database();
    // A short WAV in the user sample folder, entered in the user category
    // (made when missing) under its title.
    std::shared_ptr<DJSamplesEntry> addUserSample(std::string const& category, std::string const& title);
    // A new empty user bank.
    std::shared_ptr<DJSamplesBank> addUserBank(std::string const& name);
    std::shared_ptr<DJSamplesBank> factoryBank(std::string const& name);
    // sampleBanks.xml as the database saves it now.
    void save();
    // sampleBanks.xml with exactly this text instead.
    void writeFile(std::string const& xml);
    static std::filesystem::path userFolder();
    static std::filesystem::path file();

private:
    std::unique_ptr<DJSamplesDatabase> database_;
};

// Three user banks and the user category "Recordings" (Rec 1, Rec 2):
// "Live Set" holds Rec 1 on pads 1 and 4 and Rec 2 on pad 2, "My Loops" and
// "Zed Bank" are empty. Slot 0 holds "Live Set", slot 2 "My Loops", slots 1
// and 3 their default factory banks.
void seedThreeUserBanks(SampleSeed& seed);

}  // namespace library_test
