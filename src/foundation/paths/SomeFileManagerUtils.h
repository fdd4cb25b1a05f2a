#pragma once
// The application's folders and path operations. Paths are text: a name is
// joined to its folder as "folder/name", and a path ending in "/" names a
// folder. Removals never follow symbolic links and never reach outside the
// application's own folders (private, Documents, temporary, configuration).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace SomeFileManagerUtils {

// Folders, without a separator at the end.
std::string appPrivatePath();
std::string appDocumentsPath();
std::string appResourcesPath();
std::string appUserTemporaryPath();  // the private folder + "/temporary"
std::string appTemporaryPath();      // private stand-in for the system one, never /tmp

// "folder/name"; an empty name gives the folder with one "/" at the end.
std::string pathInAppPrivate(std::string_view name);
std::string pathInAppDocuments(std::string_view name);
std::string pathInAppResources(std::string_view name);
std::string pathInAppUserTemporary(std::string_view name);

void setupPrivateDirectory();
// Creates the temporary folder and empties it.
void createAndClenaupUserTemporary();
// Creates the system temporary stand-in (mode 0700) and empties it.
void createAndCleanupSystemTemporary();

// Everything above at start-up: the private folder with an empty temporary
// folder and its data subfolders, Documents, and the system temporary stand-in.
void setupApplicationFolders();

// Creates the folder and its parents; errors are ignored.
void createDirectoryAtPath(std::string_view path);
// Removes the file or folder (with its contents); the outcome is not reported.
void removePath(std::string_view path);
// Removes everything below the folder (a path ending in "/"); the folder stays.
void removeAllFilesInFolder(std::string_view folder);
// Move or copy into the folder under the source's file name. An existing
// destination is never replaced: false then, as on any failure.
bool moveFileInFolder(std::string_view source, std::string_view folder);
bool copyFileInFolder(std::string_view source, std::string_view folder);

std::optional<std::filesystem::file_time_type> filePathModificationDate(std::string_view path);
bool setFilePathModificationDate(std::string_view path, std::filesystem::file_time_type date);
void copyFileModificationDateFromTo(std::string_view source, std::string_view destination);
bool fileExistsAtPathAndHaveSameModificationDateOf(std::string_view path, std::string_view other);
// Free space on the volume holding Documents, in whole megabytes; 0 when unknown.
int getAvailableMegabytesOnMainVolume();

bool pathIsFolder(std::string_view path);
std::string pathMakeWithFolderSeparator(std::string_view path);
std::string pathWithoutFolderSeparator(std::string_view path);
std::string pathFileName(std::string_view path);
std::string pathFileExtension(std::string_view path);
std::string pathReplaceName(std::string_view path, std::string_view name);
std::string pathReplaceExtension(std::string_view path, std::string_view extension);
bool pathExists(std::string_view path);
bool pathRemove(std::string_view path);
// Only for a path ending in "/": empties the folder, then removes it.
bool pathRemoveFolder(std::string_view path);

}  // namespace SomeFileManagerUtils
