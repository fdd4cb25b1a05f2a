#pragma once
// The desktop's music library: the songs of one music folder, read with
// TagLib into an SQLite index that every query reads. Indexing runs on a
// thread of its own; a rescan picks up new, changed and removed files and
// the playlists (.m3u, .m3u8) of the folder.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/media/MediaItem.h"
#include "platform/media/MediaQuery.h"

namespace platform::media {

namespace detail {
class Index;
}

struct ScanProgress {
    bool scanning = false;
    std::size_t filesDone = 0;
    std::size_t filesTotal = 0;  // known once the folder has been listed
};

class MediaLibrary {
public:
    // Opens (creating when missing) the index file for the music folder.
    // Throws std::runtime_error when the index cannot be opened.
    MediaLibrary(std::filesystem::path musicFolder, std::filesystem::path indexFile);
    ~MediaLibrary();
    MediaLibrary(MediaLibrary const&) = delete;
    MediaLibrary& operator=(MediaLibrary const&) = delete;

    // The desktop's library: the music folder of the setting or the user's,
    // its index in the application's private folder (created when missing).
    static std::unique_ptr<MediaLibrary> openDesktopLibrary(
        std::optional<std::filesystem::path> const& musicFolderSetting);

    // The music folder: the setting when there is one, else the user's
    // music folder. An empty setting counts as none.
    static std::filesystem::path musicFolderFor(std::optional<std::filesystem::path> const& setting,
                                                std::filesystem::path const& userMusicFolder);

    std::filesystem::path const& musicFolder() const { return mFolder; }

    // Starts indexing the folder in the background; false while a scan runs.
    // finished, when given, is called on the scanning thread at the end.
    bool beginScan(std::function<void()> finished = {});
    ScanProgress scanProgress() const;
    // Blocks until no scan runs (tests and shutdown).
    void waitForScan();
    // Asks a running scan to stop soon; what it indexed so far stays.
    void cancelScan();

    MediaItemPtr itemWithPersistentID(std::uint64_t persistentID) const;
    std::vector<std::shared_ptr<MediaPlaylist const>> playlists() const;

    // Used by MediaQuery.
    std::vector<MediaItemPtr> runItems(MediaQuery const& query) const;
    std::vector<MediaItemCollectionPtr> runCollections(MediaQuery const& query) const;

private:
    void scan(std::function<void()> const& finished);
    void scanFolder();

    std::filesystem::path mFolder;
    std::filesystem::path mIndexFile;
    std::unique_ptr<detail::Index> mIndex;  // the calling thread's connection
    mutable std::mutex mQueryMutex;
    std::mutex mThreadMutex;
    std::thread mScanThread;
    std::atomic<bool> mScanning{false};
    std::atomic<bool> mStop{false};
    std::atomic<std::size_t> mDone{0};
    std::atomic<std::size_t> mTotal{0};
};

}  // namespace platform::media
