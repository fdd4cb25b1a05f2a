#pragma once
// Runs a scope under a locale whose decimal separator is a comma. Uses an
// installed one when there is one, else compiles de_DE from the locale
// sources into a scratch folder (LOCPATH). available() is false when neither
// works; the caller then skips with skipReason().

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale.h>
#include <string>

namespace orbel::test {

class CommaDecimalLocale {
public:
    explicit CommaDecimalLocale(const std::filesystem::path& scratch) {
        for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8", "de_DE", "fr_FR"}) {
            if (use(name))
                return;
        }
        const std::filesystem::path dir = scratch / "locales";
        std::filesystem::create_directories(dir);
        const std::string cmd = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.utf8").string() + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == -1) {
            mReason = "localedef could not be run";
            return;
        }
        ::setenv("LOCPATH", dir.c_str(), 1);
        mSetLocpath = true;
        if (!use("de_DE.UTF-8"))
            mReason = "no comma-decimal locale installed and localedef could not compile de_DE (package locales)";
    }
    ~CommaDecimalLocale() {
        std::setlocale(LC_ALL, "C");
        if (mSetLocpath)
            ::unsetenv("LOCPATH");
    }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool available() const { return mAvailable; }
    const std::string& skipReason() const { return mReason; }

private:
    bool use(const char* name) {
        if (std::setlocale(LC_ALL, name) == nullptr)
            return false;
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 0.5);
        if (std::string(buf) == "0,5")
            return mAvailable = true;
        std::setlocale(LC_ALL, "C");
        return false;
    }

    bool mAvailable = false;
    bool mSetLocpath = false;
    std::string mReason;
};

}  // namespace orbel::test
