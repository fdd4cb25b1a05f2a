#pragma once
// A private folder and a resources folder of our own for one test, and the
// stored form of the records the sample library writes.

#include "foundation/paths/SomeFileManagerUtils.h"
#include "libraries/samples/DJSamplesDatabase.h"
#include "platform/files/TestHome.h"
#include "support/ScopedResources.h"
#include "support/FileText.h"

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

namespace orbel::test {

// A fresh home whose resources folder holds empty files of the given names
// (the library reads only their names).
class SamplesHome {
public:
    explicit SamplesHome(std::initializer_list<const char*> resourceNames = {})
        : mResources(mHome.path() / "resources") {
        std::filesystem::create_directories(mHome.path() / "resources");
        for (const char* name : resourceNames)
            touch(mHome.path() / "resources" / name);
        SomeFileManagerUtils::setupPrivateDirectory();
        std::filesystem::create_directory(userData());
    }
    std::filesystem::path resources() const { return mHome.path() / "resources"; }
    std::filesystem::path userData() const { return DJSamplesDatabase::pathForUserData(); }

private:
    TestHome mHome;
    ScopedResources mResources;
};

// One default-bank file per pad named, for the four default slots.
inline constexpr std::initializer_list<const char*> kDefaultBankFiles = {
    "Zap_Electro FX_Pad1_FX.m4a",      "Beat_Electro FX_Pad2_Loops_L_128.m4a", "Pluck_Synths 1_Pad1_Synths.m4a",
    "Hoover_Hoovers_Pad1_Hoovers.m4a", "Siren_Classic FX_Pad1_FX.m4a",
};

struct StoredEntry {
    StoredEntry(std::string file = {}, std::string name = {}) : fileName(std::move(file)), title(std::move(name)) {}
    std::string fileName, title;
    int looped = 0;
    std::string bpm = "0.000000", volume = "0.500000", pitch = "0.500000", userGroup = "0.000000";
    std::string categoryName;
};

// The fields of a sample or pad, in the order they are stored.
inline std::string storedFields(const StoredEntry& e) {
    return "<fileName>" + e.fileName + "</fileName><title>" + e.title + "</title><looped>" + std::to_string(e.looped) +
           "</looped><bpm>" + e.bpm + "</bpm><volume>" + e.volume + "</volume><pitch>" + e.pitch +
           "</pitch><userGroup>" + e.userGroup + "</userGroup><categoryName>" + e.categoryName + "</categoryName>";
}

inline std::string storedEmptyPad() { return "<entry>" + storedFields({}) + "</entry>\n"; }

}  // namespace orbel::test
