/*
 * Checks where DesktopFolders puts its folders in three environments: ORBELDJ_HOME set, XDG
 * variables with a user-dirs file, and a user-dirs file that names the home folder itself.
 * TestHome and ScopedEnv change the environment of the whole process, so they have to be in place
 * before DesktopFolders is called.
 */
#include "platform/files/Folders.h"

#include "platform/files/TestHome.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using platform::files::DesktopFolders;

namespace {

// Sets or clears environment variables for one scope.
class ScopedEnv {
public:
    // Keeps the pointer to the name, not a copy, so the name must outlive the object, as the
    // literals used here do. The old value is copied, because a later setenv may invalidate what
    // getenv returned.
    ScopedEnv(const char* name, const char* value) : mName(name) {
        if (const char* old = std::getenv(name))
            mOld = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Locals go in reverse order, so ORBELDJ_HOME first returns to the test folder and then, when
    // the TestHome ends, to its value before the test.
    ~ScopedEnv() {
        if (mOld)
            ::setenv(mName, mOld->c_str(), 1);
        else
            ::unsetenv(mName);
    }

private:
    const char* mName;
    std::optional<std::string> mOld;
};

}  // namespace

TEST(DesktopFolders, HomeVariablePutsEveryWritableFolderUnderIt) {
    orbel::test::TestHome home;
    const auto f = DesktopFolders();
    EXPECT_EQ(f.privateDir, home.path() / "data");
    EXPECT_EQ(f.documents, home.path() / "Documents");
    EXPECT_EQ(f.systemTemp, home.path() / "cache" / "tmp");
    EXPECT_EQ(f.defaultsFile(), home.path() / "config" / "defaults.plist");
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // root begins with the home path.
    for (const auto& root : f.writableRoots())
        EXPECT_EQ(root.string().rfind(home.path().string(), 0), 0u) << root;
    EXPECT_FALSE(f.resources.empty());
}

TEST(DesktopFolders, XdgFoldersAndUserDirsFile) {
    orbel::test::TestHome scratch;
    ScopedEnv noHome("ORBELDJ_HOME", nullptr);
    ScopedEnv home("HOME", scratch.path().c_str());
    const fs::path config = scratch.path() / "cfg";
    fs::create_directories(config);
    std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                                "XDG_MUSIC_DIR=\"/srv/music\"\n";
    ScopedEnv configHome("XDG_CONFIG_HOME", config.c_str());
    // The XDG rules say to ignore a relative path, so the private folder falls back to
    // .local/share under HOME.
    ScopedEnv dataHome("XDG_DATA_HOME", "relative/ignored");
    ScopedEnv cacheHome("XDG_CACHE_HOME", nullptr);
    ScopedEnv documents("XDG_DOCUMENTS_DIR", nullptr);
    ScopedEnv music("XDG_MUSIC_DIR", nullptr);

    const auto f = DesktopFolders();
    EXPECT_EQ(f.privateDir, scratch.path() / ".local/share/orbeldj");
    EXPECT_EQ(f.documents, scratch.path() / "Dokumente" / "OrbelDJ");
    EXPECT_EQ(f.systemTemp, scratch.path() / ".cache/orbeldj/tmp");
    EXPECT_EQ(f.defaultsFile(), config / "orbeldj" / "defaults.plist");
    EXPECT_EQ(f.music, fs::path("/srv/music"));
}

TEST(DesktopFolders, DocumentsNeverTheWholeHomeFolder) {
    orbel::test::TestHome scratch;
    ScopedEnv noHome("ORBELDJ_HOME", nullptr);
    ScopedEnv home("HOME", scratch.path().c_str());
    ScopedEnv configHome("XDG_CONFIG_HOME", scratch.path().c_str());
    ScopedEnv documents("XDG_DOCUMENTS_DIR", nullptr);
    // The trailing slash still names the home folder, so the default Documents below it is
    // expected instead.
    std::ofstream(scratch.path() / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/\"\n";
    EXPECT_EQ(DesktopFolders().documents, scratch.path() / "Documents" / "OrbelDJ");
}
