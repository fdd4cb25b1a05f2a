#include "audio/import/AVAssetAsyncExporter.h"

#include <chrono>
#include <system_error>

#include "audio/import/AVAssetUtils.h"
#include "platform/runloop/RunLoop.h"

std::shared_ptr<AVAssetAsyncExporter> AVAssetAsyncExporter::create() {
    return std::make_shared<AVAssetAsyncExporter>();
}

AVAssetAsyncExporter::~AVAssetAsyncExporter() {
    mDelegate = nullptr;
    if (mThread.joinable()) {
        // The background thread lets go of the last reference as it ends.
        if (mThread.get_id() == std::this_thread::get_id()) {
            mThread.detach();
        } else {
            mThread.join();
        }
    }
}

std::shared_ptr<AVAssetExporter> AVAssetAsyncExporter::exporter() const {
    std::lock_guard lock(mMutex);
    return mExporter;
}

void AVAssetAsyncExporter::setExporter(std::shared_ptr<AVAssetExporter> exporter) {
    std::lock_guard lock(mMutex);
    mExporter = std::move(exporter);
}

std::string AVAssetAsyncExporter::url() const {
    std::lock_guard lock(mMutex);
    return mUrl;
}

void AVAssetAsyncExporter::setUrl(std::string url) {
    std::lock_guard lock(mMutex);
    mUrl = std::move(url);
}

std::string AVAssetAsyncExporter::name() const {
    std::lock_guard lock(mMutex);
    return mName;
}

void AVAssetAsyncExporter::setName(std::string name) {
    std::lock_guard lock(mMutex);
    mName = std::move(name);
}

void AVAssetAsyncExporter::exportLibraryUrlWithNameReference(std::string const& url, std::string const& reference) {
    auto const self = shared_from_this();  // the delegate may drop us while answering
    std::filesystem::path const destination = AVAssetExporter::getDestinationForUrlWithNameReference(url, reference);
    if (destination.empty()) {
        mError = AVAssetExportSessionStatusFailed;
        gotAssetError();
        return;
    }
    std::error_code error;
    if (std::filesystem::exists(destination, error)) {
        gotAssetSuccess(destination);
        return;
    }
    if (mThread.joinable()) {
        return;  // one copy per object
    }
    setUrl(url);
    setName(reference);
    mContinueBackgroundThread = true;
    mThread = std::thread([self] { self->exportOperation(); });
}

void AVAssetAsyncExporter::exportOperation() {
    auto exporter = AVAssetExporter::create();
    exporter->setDelegate(this);
    setExporter(exporter);
    if (!mCancelled) {
        exporter->exportLibraryUrlWithNameReference(url(), name());
    } else {
        mContinueBackgroundThread = false;
    }
    while (mContinueBackgroundThread) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void AVAssetAsyncExporter::exportCancel() {
    mCancelled = true;
    if (auto exporter = this->exporter()) {
        mDelegate = nullptr;
        exporter->exportCancel();
    } else {
        // The thread has not made its exporter yet: it will not start one.
        mDelegate = nullptr;
    }
}

void AVAssetAsyncExporter::onAVAssetExporterAsyncStarts(AVAssetExporter& /*exporter*/) {}

void AVAssetAsyncExporter::onAVAssetExporterCompleteWithUrl(AVAssetExporter& /*exporter*/,
                                                            std::filesystem::path const& url) {
    // A cancelled copy has nobody to tell; the owner may be gone, the application ending.
    if (!mCancelled) {
        platform::runloop::RunLoop::main().postAndWait([this, url] { gotAssetSuccess(url); });
    }
    mContinueBackgroundThread = false;
}

void AVAssetAsyncExporter::onAVAssetExporterFailedWithStatus(AVAssetExporter& /*exporter*/, std::int32_t status) {
    mError = status;
    if (!mCancelled) {
        platform::runloop::RunLoop::main().postAndWait([this] { gotAssetError(); });
    }
    mContinueBackgroundThread = false;
}

void AVAssetAsyncExporter::gotAssetSuccess(std::filesystem::path const& url) {
    if (mDelegate != nullptr) {
        mDelegate->onAVAssetAsyncExporterCompleteWithPath(*this, url.string());
    }
}

void AVAssetAsyncExporter::gotAssetError() {
    if (mDelegate != nullptr) {
        mDelegate->onAVAssetAsyncExporterFailedWithError(*this, AVAssetUtils::statusName(mError));
    }
}
