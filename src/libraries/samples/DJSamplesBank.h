#pragma once
// Nine pads and the sampler's master volume while the bank is on them.

#include "libraries/samples/DJSamplesEntry.h"

#include <array>
#include <memory>
#include <string>

class NXXmlNode;

class DJSamplesBank {
public:
    static constexpr int kPads = 9;
    static constexpr float kDefaultVolume = 0.45f;
    using Entries = std::array<std::shared_ptr<DJSamplesEntry>, kPads>;

    DJSamplesBank();

    // Pads are replaced in place; there are always nine.
    const Entries& entries() const { return mEntries; }
    const std::string& name() const { return mName; }
    void setName(std::string name) { mName = std::move(name); }
    float volume() const { return mVolume; }
    void setVolume(float volume) { mVolume = volume; }

    // The pad becomes a copy of the entry, with a new pad's volume and pitch.
    void copyEntryAtIndex(const DJSamplesEntry& entry, int pad);

    void loadXml(const NXXmlNode& node);
    std::string saveXml() const;

private:
    Entries mEntries;
    std::string mName;
    float mVolume = kDefaultVolume;
};
