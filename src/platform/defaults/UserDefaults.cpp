/*
 * Keeps settings in a map in memory, filled from the file once at construction. Getters and
 * setters touch just that map, so a change reaches the disk when synchronize() writes the whole
 * store. A file that exists but does not hold a dictionary is renamed out of the way first, so
 * that a later write does not replace it.
 */
#include "platform/defaults/UserDefaults.h"

#include "platform/files/Folders.h"
#include "platform/files/Rename.h"
#include "platform/files/SafeRemove.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace platform {

UserDefaults& UserDefaults::standardUserDefaults() {
    static UserDefaults defaults(files::DesktopFolders().defaultsFile());
    return defaults;
}

namespace {

// Moves the file to a free name beside it; never replaces anything.
std::filesystem::path setAside(const std::filesystem::path& file) {
    for (int n = 1; n <= 100; ++n) {
        std::filesystem::path aside = file;
        aside += ".unreadable";
        if (n > 1)
            aside += "-" + std::to_string(n);
        std::error_code error;
        if (files::RenameNoReplace(file, aside, error))
            return aside;
        // A taken name is the one error worth another number. Other errors end the search, and
        // their code goes to errno for the constructor's message.
        if (error != std::errc::file_exists) {
            errno = error.value();
            break;
        }
    }
    return {};
}

}  // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : mFile(std::move(file)) {
    std::error_code ec;
    // A missing file is an ordinary first start: the store stays empty and mLoadFailed stays
    // false.
    if (!std::filesystem::exists(mFile, ec))
        return;
    std::optional<Value> loaded = ReadPlistFile(mFile);
    // A list that parses but has, say, an array at its top counts as unreadable too.
    if (loaded && loaded->dictionary()) {
        mValues = std::move(*loaded->dictionary());
        return;
    }
    // A damaged file must not stop every start: keep it for a look, go on
    // from the defaults.
    mLoadFailed = true;
    mSetAside = setAside(mFile);
    if (!mSetAside.empty())
        std::printf("The defaults file %s could not be read; it was set aside as %s and the defaults are used.\n",
                    mFile.c_str(), mSetAside.c_str());
    else
        std::printf("The defaults file %s could not be read, nor set aside (%s); the defaults are used.\n",
                    mFile.c_str(), std::strerror(errno));
    std::fflush(stdout);
}

bool UserDefaults::boolForKey(const std::string& key) const {
    auto it = mValues.find(key);
    if (it == mValues.end())
        return false;
    // toBool() gives false for strings, so they are matched here by exact spelling: "yes" is true,
    // "Yes" is false.
    if (const std::string* s = it->second.string())
        return *s == "YES" || *s == "yes" || *s == "true" || *s == "1";
    return it->second.toBool();
}

long UserDefaults::integerForKey(const std::string& key) const {
    auto it = mValues.find(key);
    if (it == mValues.end())
        return 0;
    // Reals lose their fraction (2.7 gives 2) and strings give 0. The clamp matters where long is
    // 32 bits: 3000000000 then gives 2147483647 instead of wrapping.
    std::int64_t v = it->second.toInteger();
    if (v > std::numeric_limits<long>::max())
        return std::numeric_limits<long>::max();
    if (v < std::numeric_limits<long>::min())
        return std::numeric_limits<long>::min();
    return static_cast<long>(v);
}

float UserDefaults::floatForKey(const std::string& key) const { return static_cast<float>(doubleForKey(key)); }

double UserDefaults::doubleForKey(const std::string& key) const {
    auto it = mValues.find(key);
    return it == mValues.end() ? 0.0 : it->second.toDouble();
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    auto it = mValues.find(key);
    if (it == mValues.end())
        return std::nullopt;
    if (const std::string* s = it->second.string())
        return *s;
    // A number or boolean under the key is not turned into text.
    return std::nullopt;
}

std::optional<Value> UserDefaults::objectForKey(const std::string& key) const {
    auto it = mValues.find(key);
    if (it == mValues.end())
        return std::nullopt;
    // A copy: changing it leaves the store as it was until it is set again.
    return it->second;
}

void UserDefaults::setBoolForKey(bool value, const std::string& key) { mValues[key] = Value(value); }
void UserDefaults::setIntegerForKey(long value, const std::string& key) { mValues[key] = Value(value); }
void UserDefaults::setFloatForKey(float value, const std::string& key) { mValues[key] = Value(value); }
void UserDefaults::setDoubleForKey(double value, const std::string& key) { mValues[key] = Value(value); }

void UserDefaults::setObjectForKey(Value value, const std::string& key) {
    // Storing none would make objectForKey return a value with nothing in it, where callers expect
    // nullopt for an absent key.
    if (value.isNone())
        mValues.erase(key);
    else
        mValues[key] = std::move(value);
}

void UserDefaults::removeObjectForKey(const std::string& key) { mValues.erase(key); }

bool UserDefaults::synchronize() {
    // The folder has to exist before the write. A bare file name has no parent, so this step is
    // skipped for it.
    if (mFile.has_parent_path() && !files::CreateFolder(mFile.parent_path(), 0700))
        return false;
    // An empty store still writes a valid list, an empty dictionary, so removing the last key is
    // saved too.
    return WritePlistFile(mFile, Value(mValues));
}

}  // namespace platform
