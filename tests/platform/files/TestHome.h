/*
 * Makes a unique folder, points ORBELDJ_HOME at it, and on destruction restores the old value and
 * deletes the folder. The variable belongs to the whole process, so nested objects must end in
 * reverse order.
 */
#pragma once
// A fresh ORBELDJ_HOME for one test, removed afterwards.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace orbel::test {

class TestHome {
public:
    TestHome() {
        namespace fs = std::filesystem;
        const char* bin = std::getenv("ORBEL_TEST_BINARY_DIR");
        fs::path base = bin ? fs::path(bin) : fs::temp_directory_path();
        // mkdtemp fills in the six X in place, so the pattern has to be a writable string.
        std::string pattern = (base / "home-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "cannot make a test folder under " << base;
        // Links are resolved here, so tests can compare against paths the tested code has
        // resolved.
        mPath = fs::canonical(pattern);
        if (const char* old = std::getenv("ORBELDJ_HOME"))
            mOld = old;
        ::setenv("ORBELDJ_HOME", mPath.c_str(), 1);
    }
    ~TestHome() {
        if (mOld)
            ::setenv("ORBELDJ_HOME", mOld->c_str(), 1);
        else
            ::unsetenv("ORBELDJ_HOME");
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::filesystem::path& path() const { return mPath; }

private:
    std::filesystem::path mPath;
    std::optional<std::string> mOld;
};

}  // namespace orbel::test
