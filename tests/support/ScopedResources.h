#pragma once
// Points the resources lookup (ORBELDJ_RESOURCES) at a folder for the
// lifetime of the object.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace orbel::test {

class ScopedResources {
public:
    explicit ScopedResources(std::filesystem::path const& folder) {
        if (char const* old = std::getenv("ORBELDJ_RESOURCES"))
            mOld = old;
        ::setenv("ORBELDJ_RESOURCES", folder.c_str(), 1);
    }
    ~ScopedResources() {
        if (mOld)
            ::setenv("ORBELDJ_RESOURCES", mOld->c_str(), 1);
        else
            ::unsetenv("ORBELDJ_RESOURCES");
    }
    ScopedResources(ScopedResources const&) = delete;
    ScopedResources& operator=(ScopedResources const&) = delete;

private:
    std::optional<std::string> mOld;
};

}  // namespace orbel::test
