#pragma once
// Class operations over the platform's pass-through export session.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/export/ExportSession.h"

// The platform's export status numbers, as the exporter reports them.
enum : std::int32_t {
    AVAssetExportSessionStatusUnknown = 0,
    AVAssetExportSessionStatusWaiting = 1,
    AVAssetExportSessionStatusExporting = 2,
    AVAssetExportSessionStatusCompleted = 3,
    AVAssetExportSessionStatusFailed = 4,
    AVAssetExportSessionStatusCancelled = 5,
};

class AVAssetUtils {
public:
    using CompletionBlock = std::function<void(std::int32_t status)>;

    // Starts the pass-through export of the asset into the destination and
    // returns the running session; none when it could not start (the block
    // has then been called with Failed). An MP3 song is exported as a movie
    // beside the destination and its stream then pulled into the destination;
    // the block gets the final status on the session's thread.
    static std::shared_ptr<platform::exporting::ExportSession> exportLibraryURLToFileURLWithCompletionBlock(
        std::string const& assetURL, std::filesystem::path const& destination, CompletionBlock block);

    // Case-insensitive: m4a, wav, aif (and aiff), mp3 and mov, and the FLAC,
    // Ogg and Opus files the desktop library holds; none for any other.
    static std::optional<platform::exporting::FileType> avFileTypeForExtension(std::string const& extension);

    // The name of a status for failure reports ("Unknown" for other numbers).
    static std::string statusName(std::int32_t status);
};
