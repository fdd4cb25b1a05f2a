#pragma once
// One copy of a music-library song into the system temporary folder, named
// after a reference the caller chooses, and that folder's housekeeping.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "platform/export/ExportSession.h"

class AVAssetExporter;

class AVAssetExporterDelegate {
public:
    virtual ~AVAssetExporterDelegate() = default;
    virtual void onAVAssetExporterAsyncStarts(AVAssetExporter& exporter) = 0;
    virtual void onAVAssetExporterCompleteWithUrl(AVAssetExporter& exporter, std::filesystem::path const& url) = 0;
    virtual void onAVAssetExporterFailedWithStatus(AVAssetExporter& exporter, std::int32_t status) = 0;
    // Never sent.
    virtual void onAVAssetExporterCancelled(AVAssetExporter& /*exporter*/) {}
};

class AVAssetExporter : public std::enable_shared_from_this<AVAssetExporter> {
public:
    static std::shared_ptr<AVAssetExporter> create();

    // The destination folder, then the reference without any "%20" or "/",
    // then "." and the asset URL's extension. Empty when that name does not
    // pass the leaf-name check (the export then fails).
    static std::filesystem::path getDestinationForUrlWithNameReference(std::string const& url,
                                                                       std::string const& reference);
    // The private stand-in of the system temporary folder.
    static std::filesystem::path destinationFolder();
    static void cleanupDestinationFolder();
    // A regular file (not a link) right inside the destination folder: a copy
    // of ours, never a file of the user's music folder.
    static bool isCopyInDestinationFolder(std::filesystem::path const& file);
    // Removes what the folder holds, never following links and never outside
    // the application's own folders; failures are ignored.
    static void removeAllFilesInFolder(std::filesystem::path const& folder);

    // Reports through the delegate: at once when the file exists, else when
    // the export session ends (on the session's thread).
    void exportLibraryUrlWithNameReference(std::string const& url, std::string const& reference);
    void exportCancel();

    std::shared_ptr<platform::exporting::ExportSession> session() const;
    void setSession(std::shared_ptr<platform::exporting::ExportSession> session);
    AVAssetExporterDelegate* delegate() const { return mDelegate; }
    void setDelegate(AVAssetExporterDelegate* delegate) { mDelegate = delegate; }

    AVAssetExporter() = default;

private:
    void reportStatus(std::filesystem::path const& destination, std::int32_t status);

    mutable std::mutex mMutex;
    std::shared_ptr<platform::exporting::ExportSession> mSession;
    bool mCancelled = false;  // a cancel that came before the session did
    bool mReported = false;   // the session's result is in: it must not be kept
    AVAssetExporterDelegate* mDelegate = nullptr;
};
