#pragma once
// The copy of a music-library song as the application uses it: the export
// runs on a background thread of its own, and the result comes back to the
// delegate on the main run loop.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "audio/import/AVAssetExporter.h"

class AVAssetAsyncExporter;

// Both sent on the main thread.
class AVAssetAsyncExporterDelegate {
public:
    virtual ~AVAssetAsyncExporterDelegate() = default;
    virtual void onAVAssetAsyncExporterCompleteWithPath(AVAssetAsyncExporter& exporter, std::string const& path) = 0;
    virtual void onAVAssetAsyncExporterFailedWithError(AVAssetAsyncExporter& exporter, std::string const& error) = 0;
};

class AVAssetAsyncExporter : public AVAssetExporterDelegate, public std::enable_shared_from_this<AVAssetAsyncExporter> {
public:
    // Made shared: the background thread holds the object until it ends.
    static std::shared_ptr<AVAssetAsyncExporter> create();
    ~AVAssetAsyncExporter() override;
    AVAssetAsyncExporter(AVAssetAsyncExporter const&) = delete;
    AVAssetAsyncExporter& operator=(AVAssetAsyncExporter const&) = delete;

    // Main thread. Answers before returning when the copy already exists (or
    // its name is refused); otherwise starts the background thread.
    void exportLibraryUrlWithNameReference(std::string const& url, std::string const& reference);
    // Main thread. No result reaches the delegate after this.
    void exportCancel();

    std::shared_ptr<AVAssetExporter> exporter() const;
    void setExporter(std::shared_ptr<AVAssetExporter> exporter);
    AVAssetAsyncExporterDelegate* delegate() const { return mDelegate; }
    void setDelegate(AVAssetAsyncExporterDelegate* delegate) { mDelegate = delegate; }
    std::string url() const;
    void setUrl(std::string url);
    std::string name() const;
    void setName(std::string name);
    std::int32_t error() const { return mError.load(); }
    void setError(std::int32_t error) { mError = error; }
    bool continueBackgroundThread() const { return mContinueBackgroundThread.load(); }
    void setContinueBackgroundThread(bool value) { mContinueBackgroundThread = value; }

    // AVAssetExporterDelegate, on the background thread or the session's.
    void onAVAssetExporterAsyncStarts(AVAssetExporter& exporter) override;
    void onAVAssetExporterCompleteWithUrl(AVAssetExporter& exporter, std::filesystem::path const& url) override;
    void onAVAssetExporterFailedWithStatus(AVAssetExporter& exporter, std::int32_t status) override;

    AVAssetAsyncExporter() = default;

private:
    void exportOperation();
    void gotAssetSuccess(std::filesystem::path const& url);
    void gotAssetError();

    mutable std::mutex mMutex;
    std::shared_ptr<AVAssetExporter> mExporter;
    AVAssetAsyncExporterDelegate* mDelegate = nullptr;  // main thread only
    std::string mUrl;
    std::string mName;
    std::atomic<std::int32_t> mError{0};
    std::atomic<bool> mContinueBackgroundThread{false};
    std::atomic<bool> mCancelled{false};
    std::thread mThread;
};
