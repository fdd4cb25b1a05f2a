#pragma once
// A fresh folder for one test (or benchmark), removed with everything in it at the end.

#include <stdlib.h>

#include <cstdlib>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace orbel::test {

class TempFolder {
public:
    explicit TempFolder(std::string const& label = "test") {
        // Beside the test binary when CTest says where that is, so runs leave nothing in /tmp.
        char const* base = std::getenv("ORBEL_TEST_BINARY_DIR");
        std::filesystem::path root =
            base != nullptr ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
        std::string templ = (root / ("tmp-" + label + "-XXXXXX")).string();
        if (mkdtemp(templ.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder from " + templ);
        mPath = templ;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    std::filesystem::path const& path() const { return mPath; }
    std::filesystem::path operator/(std::string const& leaf) const { return mPath / leaf; }

private:
    std::filesystem::path mPath;
};

}  // namespace orbel::test
