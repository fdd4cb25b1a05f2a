#pragma once
// Delegates that count what they are told, and library items the tests
// make over files of their own.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "model/analysis/BatchAnalyzer.h"
#include "model/route/BuiltInRouteNotifier.h"
#include "platform/export/FileUrl.h"
#include "platform/media/MediaItem.h"

namespace model_test {

class CountingBatchDelegate : public BatchAnalyzerDelegate {
public:
    void onBatchAnalyzerClosed() override { ++closed; }
    int closed = 0;
};

class CountingRouteDelegate : public BuiltInRouteNotifierDelegate {
public:
    void onBuiltInRouteNotifierChanged() override { ++changes; }
    int changes = 0;
};

// Titled "song <id>"; an empty file gives an item without asset URL.
inline platform::media::MediaItemPtr itemForFile(std::uint64_t id, const std::filesystem::path& file,
                                                 int type = platform::media::kMediaTypeMusic) {
    platform::media::MediaItem made;
    made.persistentID = id;
    made.mediaType = type;
    made.assetURL = file.empty() ? std::string() : platform::exporting::fileUrlFromPath(file);
    made.title = "song " + std::to_string(id);
    return std::make_shared<const platform::media::MediaItem>(made);
}

}  // namespace model_test
