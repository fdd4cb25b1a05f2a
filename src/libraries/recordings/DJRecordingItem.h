#pragma once
// One recorded mix: its name, which is also the base name of its audio files,
// and its length as the "HH:MM:SS" text it was listed with.

#include <string>
#include <string_view>

class NXXmlNode;

class DJRecordingItem {
public:
    const std::string& name() const { return mName; }
    void setName(std::string name) { mName = std::move(name); }
    // Shown and stored as it is, never read back as a number.
    const std::string& duration() const { return mDuration; }
    void setDuration(std::string duration) { mDuration = std::move(duration); }

    // "<name>…</name><duration>…</duration>", both as character data.
    std::string xmlSave() const;
    // From an item element; a missing or empty child gives "".
    void xmlLoad(const NXXmlNode& item);

private:
    std::string mName;
    std::string mDuration;
};

namespace DJRecsSorter {

// Compares whole names with Unicode case folding ("é" equals "É"), in code
// point order after folding: negative, 0 or positive.
int caseInsensitiveCompare(std::string_view a, std::string_view b);
// The list's order: true when a's name comes before b's.
inline bool sortByName(const DJRecordingItem& a, const DJRecordingItem& b) {
    return caseInsensitiveCompare(a.name(), b.name()) < 0;
}

}  // namespace DJRecsSorter
