#include "audio/import/AVAssetUtils.h"

#include <system_error>

#include "audio/import/ExtractQuicktimeMovie.h"
#include "platform/export/FileUrl.h"

using platform::exporting::Asset;
using platform::exporting::ExportSession;
using platform::exporting::FileType;

namespace {

std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return text;
}

std::string extensionOf(std::filesystem::path const& path) {
    std::string const extension = path.extension().string();
    return extension.empty() ? extension : lower(extension.substr(1));
}

}  // namespace

std::optional<FileType> AVAssetUtils::avFileTypeForExtension(std::string const& extension) {
    std::string const e = lower(extension);
    if (e == "m4a")
        return FileType::AppleM4A;
    if (e == "wav")
        return FileType::WAVE;
    if (e == "aif" || e == "aiff")
        return FileType::AIFC;
    if (e == "mp3" || e == "mov")
        return FileType::QuickTimeMovie;
    if (e == "flac")
        return FileType::FLAC;
    if (e == "ogg")
        return FileType::Ogg;
    if (e == "opus")
        return FileType::Opus;
    return std::nullopt;
}

std::string AVAssetUtils::statusName(std::int32_t status) {
    switch (status) {
        case AVAssetExportSessionStatusUnknown: return "AVAssetExportSessionStatusUnknown";
        case AVAssetExportSessionStatusWaiting: return "AVAssetExportSessionStatusWaiting";
        case AVAssetExportSessionStatusExporting: return "AVAssetExportSessionStatusExporting";
        case AVAssetExportSessionStatusCompleted: return "AVAssetExportSessionStatusCompleted";
        case AVAssetExportSessionStatusFailed: return "AVAssetExportSessionStatusFailed";
        case AVAssetExportSessionStatusCancelled: return "AVAssetExportSessionStatusCancelled";
        default: return "Unknown";
    }
}

std::shared_ptr<ExportSession> AVAssetUtils::exportLibraryURLToFileURLWithCompletionBlock(
    std::string const& assetURL, std::filesystem::path const& destination, CompletionBlock block) {
    auto failNow = [&block]() -> std::shared_ptr<ExportSession> {
        if (block) {
            block(AVAssetExportSessionStatusFailed);
        }
        return nullptr;
    };
    auto asset = Asset::URLAssetWithURL(assetURL);
    if (!asset || asset->hasProtectedContent()) {
        return failNow();
    }
    // Only an MP3 song goes through a movie; a movie song stays the movie
    // it is, so the path reported is always the file written.
    bool const throughMovie = extensionOf(destination) == "mp3";
    std::filesystem::path out = destination;
    if (throughMovie) {
        out.replace_extension("mov");
    }
    std::error_code ignored;
    std::filesystem::remove(out, ignored);

    auto session = ExportSession::create(asset, platform::exporting::kExportPresetPassthrough);
    if (!session) {
        return failNow();
    }
    session->setOutputURL(out);
    session->setOutputFileType(avFileTypeForExtension(platform::exporting::urlPathExtension(assetURL)));
    std::weak_ptr<ExportSession> weak = session;
    session->exportAsynchronouslyWithCompletionHandler([weak, out, destination, throughMovie, block] {
        auto session = weak.lock();
        std::int32_t status = session ? static_cast<std::int32_t>(session->status()) : AVAssetExportSessionStatusFailed;
        if (session && status == AVAssetExportSessionStatusCompleted && throughMovie) {
            std::error_code ignored;
            bool const extracted =
                ExtractQuicktimeMovie(out, destination, [&session] { return session->cancelRequested(); });
            std::filesystem::remove(out, ignored);
            if (!extracted) {
                status =
                    session->cancelRequested() ? AVAssetExportSessionStatusCancelled : AVAssetExportSessionStatusFailed;
            }
        }
        if (block) {
            block(status);
        }
    });
    return session;
}
