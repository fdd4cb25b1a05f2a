#include "platform/defaults/UserDefaults.h"

#include "platform/files/Folders.h"
#include "platform/files/SafeRemove.h"

#include <cmath>
#include <limits>

namespace platform {

UserDefaults& UserDefaults::standardUserDefaults() {
    static UserDefaults defaults(files::DesktopFolders().defaultsFile());
    return defaults;
}

UserDefaults::UserDefaults(std::filesystem::path file) : mFile(std::move(file)) {
    std::error_code ec;
    if (!std::filesystem::exists(mFile, ec))
        return;
    std::optional<Value> loaded = ReadPlistFile(mFile);
    if (loaded && loaded->dictionary())
        mValues = std::move(*loaded->dictionary());
    else
        mLoadFailed = true;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    auto it = mValues.find(key);
    if (it == mValues.end())
        return false;
    if (const std::string* s = it->second.string())
        return *s == "YES" || *s == "yes" || *s == "true" || *s == "1";
    return it->second.toBool();
}

long UserDefaults::integerForKey(const std::string& key) const {
    auto it = mValues.find(key);
    if (it == mValues.end())
        return 0;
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
    return std::nullopt;
}

std::optional<Value> UserDefaults::objectForKey(const std::string& key) const {
    auto it = mValues.find(key);
    if (it == mValues.end())
        return std::nullopt;
    return it->second;
}

void UserDefaults::setBoolForKey(bool value, const std::string& key) { mValues[key] = Value(value); }
void UserDefaults::setIntegerForKey(long value, const std::string& key) { mValues[key] = Value(value); }
void UserDefaults::setFloatForKey(float value, const std::string& key) { mValues[key] = Value(value); }
void UserDefaults::setDoubleForKey(double value, const std::string& key) { mValues[key] = Value(value); }

void UserDefaults::setObjectForKey(Value value, const std::string& key) {
    if (value.isNone())
        mValues.erase(key);
    else
        mValues[key] = std::move(value);
}

void UserDefaults::removeObjectForKey(const std::string& key) { mValues.erase(key); }

bool UserDefaults::synchronize() {
    if (mFile.has_parent_path() && !files::CreateFolder(mFile.parent_path(), 0700))
        return false;
    return WritePlistFile(mFile, Value(mValues));
}

}  // namespace platform
