#pragma once
// A named list of samples, as the sample browser shows it.

#include "libraries/samples/DJSamplesEntry.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class NXXmlNode;

class DJSamplesCategory {
public:
    using Entries = std::vector<std::shared_ptr<DJSamplesEntry>>;

    Entries& samples() { return mSamples; }
    const Entries& samples() const { return mSamples; }
    const std::string& name() const { return mName; }
    void setName(std::string name) { mName = std::move(name); }

    std::shared_ptr<DJSamplesEntry> findEntryForFileName(std::string_view fileName) const;
    // Compares the names without their extensions.
    std::shared_ptr<DJSamplesEntry> findEntryForBaseName(std::string_view name) const;
    // The found sample, or a new one of that file name at the end.
    std::shared_ptr<DJSamplesEntry> getEntryForFileName(std::string_view fileName);

    // Brings a file into the user sample folder under a free name (" copy N"
    // added when taken) and appends it as a user sample. Null, and no entry,
    // when the source's name is no valid file name or the copy or move fails.
    std::shared_ptr<DJSamplesEntry> copyAddUserFileDoFileMove(const std::filesystem::path& source, bool doFileMove);

    // Deletes a user sample's file (only inside the user sample folder) and
    // removes it from the list; a factory sample stays.
    void removeSampleAndFileAtIndex(int index);

    void loadXml(const NXXmlNode& node);
    std::string saveXml() const;

private:
    Entries mSamples;
    std::string mName;
};
