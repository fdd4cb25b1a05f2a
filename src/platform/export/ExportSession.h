#pragma once
// The platform's pass-through export of a library song: the audio stream is
// copied packet by packet into the container asked for, never re-encoded.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace platform::exporting {

// The platform's export status numbers.
enum class ExportStatus : std::int32_t {
    Unknown = 0,
    Waiting = 1,
    Exporting = 2,
    Completed = 3,
    Failed = 4,
    Cancelled = 5,
};

enum class FileType {
    AppleM4A,
    WAVE,
    AIFC,
    QuickTimeMovie,
    FLAC,
    Ogg,
    Opus,
};

inline constexpr char kExportPresetPassthrough[] = "AVAssetExportPresetPassthrough";

// A song file opened from its asset URL.
class Asset {
public:
    // None when the URL is not a file URL or the file holds no readable audio.
    static std::shared_ptr<Asset> URLAssetWithURL(std::string const& url);

    std::string const& url() const { return mUrl; }
    std::filesystem::path const& path() const { return mPath; }
    // The audio stream is encrypted (a protected store purchase or a
    // common-encryption track): such songs are never exported.
    bool hasProtectedContent() const { return mProtected; }

    Asset(std::string url, std::filesystem::path path, bool isProtected);

private:
    std::string mUrl;
    std::filesystem::path mPath;
    bool mProtected;
};

class ExportSession : public std::enable_shared_from_this<ExportSession> {
public:
    // None for a preset other than the pass-through one, or no asset.
    static std::shared_ptr<ExportSession> create(std::shared_ptr<Asset> asset, std::string const& preset);
    ~ExportSession();
    ExportSession(ExportSession const&) = delete;
    ExportSession& operator=(ExportSession const&) = delete;

    void setOutputURL(std::filesystem::path const& path);
    std::filesystem::path outputURL() const;
    void setOutputFileType(std::optional<FileType> type);

    // Runs the copy on a thread of the session's own; the handler is called
    // there once the status is final. Only the first call starts anything.
    void exportAsynchronouslyWithCompletionHandler(std::function<void()> handler);

    ExportStatus status() const { return mStatus.load(); }
    std::string error() const;

    // Stops the copy soon; a copy not yet finished ends as Cancelled.
    void cancelExport();
    // This session's own abort request, for work done in its completion
    // handler; another session's cancel never sets it.
    bool cancelRequested() const { return mCancel.load(); }

    explicit ExportSession(std::shared_ptr<Asset> asset);

private:
    void run();
    ExportStatus copy();

    std::shared_ptr<Asset> mAsset;
    mutable std::mutex mMutex;
    std::filesystem::path mOutput;
    std::optional<FileType> mFileType;
    std::string mError;
    std::function<void()> mHandler;
    std::thread mThread;
    std::atomic<ExportStatus> mStatus{ExportStatus::Unknown};
    std::atomic<bool> mCancel{false};
    bool mStarted = false;
};

}  // namespace platform::exporting
