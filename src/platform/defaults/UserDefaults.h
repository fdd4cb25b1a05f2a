#pragma once
// The user defaults: a small key-value store kept as a property-list file and
// written whole on synchronize(). Main thread only.

#include "platform/defaults/Value.h"

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

class UserDefaults {
public:
    // The store of this run, in the desktop folders' defaults file.
    static UserDefaults& standardUserDefaults();

    // Loads the file when it exists. A file that cannot be read as a
    // dictionary leaves the store empty, is reported by loadFailed() and on
    // standard output, and is moved aside (to "<file>.unreadable", or with
    // "-2", "-3"... when that is taken) so the next synchronize() starts anew.
    explicit UserDefaults(std::filesystem::path file);

    const std::filesystem::path& file() const { return mFile; }
    bool loadFailed() const { return mLoadFailed; }
    // Where the unreadable file went; empty when none was moved.
    const std::filesystem::path& setAsideFile() const { return mSetAside; }

    // Missing keys read as false, 0, 0.0 or no value.
    bool boolForKey(const std::string& key) const;
    long integerForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::optional<Value> objectForKey(const std::string& key) const;

    void setBoolForKey(bool value, const std::string& key);
    void setIntegerForKey(long value, const std::string& key);
    void setFloatForKey(float value, const std::string& key);
    void setDoubleForKey(double value, const std::string& key);
    // A none value removes the key.
    void setObjectForKey(Value value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    // Writes the store to its file atomically, creating its folder; true on success.
    bool synchronize();

private:
    std::filesystem::path mFile;
    Value::Dictionary mValues;
    bool mLoadFailed = false;
    std::filesystem::path mSetAside;
};

}  // namespace platform
