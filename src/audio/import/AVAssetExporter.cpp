#include "audio/import/AVAssetExporter.h"

#include <system_error>

#include "audio/import/AVAssetUtils.h"
#include "platform/export/FileUrl.h"
#include "platform/files/Folders.h"
#include "platform/files/Names.h"
#include "platform/files/SafeRemove.h"

namespace {

void removeAll(std::string& text, std::string const& what) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
        text.erase(at, what.size());
    }
}

}  // namespace

std::shared_ptr<AVAssetExporter> AVAssetExporter::create() { return std::make_shared<AVAssetExporter>(); }

std::filesystem::path AVAssetExporter::destinationFolder() { return platform::files::DesktopFolders().systemTemp; }

std::filesystem::path AVAssetExporter::getDestinationForUrlWithNameReference(std::string const& url,
                                                                             std::string const& reference) {
    std::string name = reference;
    removeAll(name, "%20");
    removeAll(name, "/");
    name += '.';
    name += platform::exporting::urlPathExtension(url);
    if (!platform::files::IsValidLeafName(name)) {
        return {};
    }
    return destinationFolder() / name;
}

void AVAssetExporter::cleanupDestinationFolder() { removeAllFilesInFolder(destinationFolder()); }

bool AVAssetExporter::isCopyInDestinationFolder(std::filesystem::path const& file) {
    if (file.empty())
        return false;
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error)))
        return false;
    auto const folder = std::filesystem::weakly_canonical(file.parent_path(), error);
    if (error)
        return false;
    auto const copies = std::filesystem::weakly_canonical(destinationFolder(), error);
    return !error && folder == copies;
}

void AVAssetExporter::removeAllFilesInFolder(std::filesystem::path const& folder) {
    auto const roots = platform::files::DesktopFolders().writableRoots();
    platform::files::RemoveAllInside(folder, roots);
}

std::shared_ptr<platform::exporting::ExportSession> AVAssetExporter::session() const {
    std::lock_guard lock(mMutex);
    return mSession;
}

void AVAssetExporter::setSession(std::shared_ptr<platform::exporting::ExportSession> session) {
    std::lock_guard lock(mMutex);
    mSession = std::move(session);
}

void AVAssetExporter::exportLibraryUrlWithNameReference(std::string const& url, std::string const& reference) {
    std::filesystem::path const destination = getDestinationForUrlWithNameReference(url, reference);
    std::error_code error;
    if (destination.empty()) {
        if (mDelegate != nullptr) {
            mDelegate->onAVAssetExporterFailedWithStatus(*this, AVAssetExportSessionStatusFailed);
        }
        return;
    }
    if (std::filesystem::exists(destination, error)) {
        if (mDelegate != nullptr) {
            mDelegate->onAVAssetExporterCompleteWithUrl(*this, destination);
        }
        return;
    }
    if (mDelegate != nullptr) {
        mDelegate->onAVAssetExporterAsyncStarts(*this);
    }
    platform::files::CreateFolder(destinationFolder(), 0700);
    {
        std::lock_guard lock(mMutex);
        mReported = false;
    }
    std::weak_ptr<AVAssetExporter> weak = weak_from_this();
    auto session = AVAssetUtils::exportLibraryURLToFileURLWithCompletionBlock(
        url, destination, [weak, destination](std::int32_t status) {
            if (auto self = weak.lock()) {
                self->reportStatus(destination, status);
            }
        });
    bool cancel = false;
    {
        std::lock_guard lock(mMutex);
        if (!mReported) {
            mSession = session;
            cancel = mCancelled;
        }
    }
    if (cancel && session) {
        session->cancelExport();
    }
}

void AVAssetExporter::reportStatus(std::filesystem::path const& destination, std::int32_t status) {
    {
        std::lock_guard lock(mMutex);
        mSession.reset();
        mReported = true;
    }
    if (mDelegate == nullptr) {
        return;
    }
    if (status == AVAssetExportSessionStatusCompleted) {
        mDelegate->onAVAssetExporterCompleteWithUrl(*this, destination);
    } else {
        mDelegate->onAVAssetExporterFailedWithStatus(*this, status);
    }
}

void AVAssetExporter::exportCancel() {
    std::shared_ptr<platform::exporting::ExportSession> session;
    {
        std::lock_guard lock(mMutex);
        mCancelled = true;
        session = std::move(mSession);
    }
    if (session) {
        session->cancelExport();
    }
}
