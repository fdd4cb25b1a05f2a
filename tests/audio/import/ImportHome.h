#pragma once
// Points ORBELDJ_HOME at a fresh folder for one test, so the copies go to
// its private temporary folder.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "SongMaker.h"

namespace orbel::test {

class ImportHome {
public:
    ImportHome() : mFolder("import") {
        if (char const* old = std::getenv("ORBELDJ_HOME")) {
            mOld = old;
            mHadOld = true;
        }
        setenv("ORBELDJ_HOME", mFolder.path().c_str(), 1);
    }
    ~ImportHome() {
        if (mHadOld) {
            setenv("ORBELDJ_HOME", mOld.c_str(), 1);
        } else {
            unsetenv("ORBELDJ_HOME");
        }
    }
    ImportHome(ImportHome const&) = delete;
    ImportHome& operator=(ImportHome const&) = delete;

    std::filesystem::path const& path() const { return mFolder.path(); }
    std::filesystem::path temp() const { return mFolder.path() / "cache" / "tmp"; }
    std::filesystem::path music() const { return mFolder.path() / "Music"; }

private:
    TempFolder mFolder;
    std::string mOld;
    bool mHadOld = false;
};

}  // namespace orbel::test
