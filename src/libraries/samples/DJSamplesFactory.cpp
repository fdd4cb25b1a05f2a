// The factory side of the sample library, rebuilt from the resource file
// names: title_bank_PadN_category[_L][_tempo].m4a

#include "libraries/samples/DJSamplesDatabase.h"

#include "foundation/paths/SomeFileManagerUtils.h"
#include "foundation/text/CNumbers.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// Gives one part more than there are separators, so "a__b" split at "_" is "a", "" and "b", and an
// empty text is one empty part. The positions of the parts therefore stay fixed.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// Sorted, so that which of two files for one pad wins never depends on the
// file system.
std::vector<std::string> resourceNames() {
    std::vector<std::string> names;
    std::error_code error;
    // The error-code forms of the iterator do not throw for a missing or unreadable folder; the
    // loop ends and the names read so far are used.
    for (std::filesystem::directory_iterator it(SomeFileManagerUtils::pathInAppResources(""), error), end;
         !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

const std::vector<std::string>& DJSamplesDatabase::factoryBankNames() {
    // Compared whole and case-sensitively with the second part of a resource name, so the spelling
    // here must match the files. The names in defaultBankForSlot must match these too.
    static const std::vector<std::string> names = {"Electro FX",
                                                   "Drones",
                                                   "Hoovers",
                                                   "Instruments Hits 1",
                                                   "Stabs 1",
                                                   "Synths 1",
                                                   "Vocals 1",
                                                   "Classic FX",
                                                   "Atmo FX",
                                                   "Animals FX",
                                                   "Instruments Hits 2",
                                                   "Instruments Hits 3",
                                                   "Stabs 2",
                                                   "Synths 2",
                                                   "Vocals 2"};
    return names;
}

std::shared_ptr<DJSamplesBank> DJSamplesDatabase::defaultBankForSlot(int slot) const {
    static const char* const kDefaults[kSlots] = {"Electro FX", "Synths 1", "Hoovers", "Classic FX"};
    // The range test comes before the array access. The result is also null when the factory group
    // has no bank of that name, as before the merge has run.
    return slot >= 0 && slot < kSlots ? mBanksGroups[0].findNamed(kDefaults[slot]) : nullptr;
}

std::vector<std::string> DJSamplesDatabase::filterNamesListWithExtension(const std::vector<std::string>& names,
                                                                         std::string_view extension) {
    std::vector<std::string> kept;
    for (const auto& name : names) {
        const std::size_t dot = name.rfind('.');
        // Compares the text after the last dot exactly, so "m4a" does not keep "x.M4A". A name
        // that is only ".m4a" is kept here, unlike in extensionOf, and falls out later for having
        // too few parts.
        if (dot != std::string::npos && std::string_view(name).substr(dot + 1) == extension)
            kept.push_back(name);
    }
    return kept;
}

bool DJSamplesDatabase::hasNameInList(std::string_view name, const std::vector<std::string>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Each accepted file is entered in its category and then on its bank's pad, with getNamed creating
// either when it is new. "Kick_Drones_Pad3_Drums_L_120.m4a" becomes the looped sample "Kick" at
// tempo 120 in category "Drums", on pad index 2 of bank "Drones". A bank with no accepted file is
// not created.
void DJSamplesDatabase::mergeFactoriesWithResourceParse(const std::vector<std::string>& bankNames) {
    for (const auto& name : filterNamesListWithExtension(resourceNames(), "m4a")) {
        // The name is cut at its first dot, so that the extension does not end up in the last
        // part.
        const auto parts = split(std::string_view(name).substr(0, name.find('.')), '_');
        if (parts.size() < 4 || !hasNameInList(parts[1], bankNames))
            continue;
        const std::string& padPart = parts[2];
        // The length test must come first, as it makes reading the fourth character valid. Pads
        // count from 1 in the names and from 0 in the bank.
        if (padPart.size() < 4 || padPart.compare(0, 3, "Pad") != 0 || padPart[3] < '1' || padPart[3] > '9')
            continue;
        const int pad = padPart[3] - '1';
        const bool looped = parts.size() > 4 && parts[4] == "L";
        const float bpm = parts.size() > 5 ? static_cast<float>(CXText::ParseDoubleC(parts[5].c_str())) : 0.0f;

        auto entry = mCategoriesGroups[0].getNamed(parts[3])->getEntryForFileName(name);
        entry->setFileName(name);
        entry->setTitle(parts[0]);
        entry->setLooped(looped);
        entry->setBpm(bpm);
        entry->setUserGroup(false);
        entry->setCategoryName(parts[3]);
        // The pad is filled last, when the entry already has all the values taken from the name.
        mBanksGroups[0].getNamed(parts[1])->copyEntryAtIndex(*entry, pad);
    }
}
