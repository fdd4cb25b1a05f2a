#pragma once
// The recorded mixes: a name and a duration each, kept in list.xml in the
// recordings folder, with each recording's audio files beside it ("<name>.wav"
// while it records, "<name>.m4a" once converted). Every change is saved at
// once. Main thread only.

#include "libraries/recordings/DJRecordingItem.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DJRecordingsDatabase {
public:
    using Item = std::shared_ptr<DJRecordingItem>;

    // setupFolder, then loadList.
    DJRecordingsDatabase();

    void setupFolder();
    // The list as stored; a missing, empty or unreadable file gives none.
    void loadList();
    // Writes the whole list; a file that did not parse whole at load is kept
    // under a new name first. A failed write is not reported.
    void saveList();

    // "Recording A" to "Recording X", then "Recording 25", "Recording 26", ...:
    // the first the list does not hold.
    std::string newRecordingName() const;
    // The first item whose name equals the name ignoring case, else -1.
    int indexByName(std::string_view name) const;
    // Lists a new name in order (dropping a stale "<name>.m4a" a deleted
    // recording left behind) or updates the listed one, then saves. False,
    // and nothing changed, for a name that cannot be a file name.
    bool addOrReplaceItemNameWithDuration(std::string_view name, double seconds);
    // Moves the recording's .m4a, or when it has none its .wav, to the new
    // name and renames the item where it stands. False, and nothing changed
    // or saved, for a bad index or name, a new name that already has audio
    // in the folder, or a failed move.
    bool renameFileAtIndexWithName(int index, std::string_view name);
    // Unlists the recording and saves; its files stay.
    void deleteIndex(int index);

    // "HH:MM:SS" of the seconds rounded to whole ones; hours may take more
    // digits. NaN and negative seconds give "00:00:00".
    static std::string stringWithDuration(double seconds);

    // A name becomes its files' names unchanged, so it must be a leaf name.
    static bool isValidRecordingName(std::string_view name);

    // None for a name that fails isValidRecordingName or a bad index.
    std::optional<std::string> pathForRecordingWithName(std::string_view name) const;  // .wav
    std::optional<std::string> pathWithName(std::string_view name) const;              // .m4a
    std::optional<std::string> pathForRecordingItemIndex(int index) const;
    std::optional<std::string> pathForItemIndex(int index) const;
    std::string listXmlPath() const { return mFolder + "list.xml"; }

    const std::vector<Item>& list() const { return mList; }
    // The recordings folder, with a "/" at the end.
    const std::string& folder() const { return mFolder; }
    // The recording the browser works on; kept for the run, never stored.
    const std::optional<std::string>& currentName() const { return mCurrentName; }
    void setCurrentName(std::optional<std::string> name) { mCurrentName = std::move(name); }

    std::string saveXml() const;

private:
    const DJRecordingItem* itemAt(int index) const;
    void removeStaleExport(const std::string& name) const;

    std::vector<Item> mList;
    std::string mFolder;
    std::optional<std::string> mCurrentName;
    // Set by a load that found a file it could not parse whole.
    bool mUnparsedFile = false;
};
