/*
 * Pins down the temporary copies made while importing audio: the name a copy gets from its url and
 * reference, the export type chosen for an extension, and the emptying of the folder that holds
 * the copies. The tests that touch folders first build an ImportHome, which points ORBELDJ_HOME at
 * a fresh folder, so paths resolve below it and can be compared with home.temp(). The table of
 * types and status names needs no home, as it reads no files.
 */
#include "audio/import/AVAssetExporter.h"

#include <gtest/gtest.h>

#include "ImportHome.h"
#include "audio/import/AVAssetUtils.h"

namespace fs = std::filesystem;
using platform::exporting::FileType;

TEST(AVAssetExporter, DestinationName) {
    orbel::test::ImportHome home;
    // The extension comes from the url with its case kept, the stem from the reference. In
    // "a%20b/c" neither the escaped space nor the slash survives, which gives "abc.mp3".
    // References that leave no usable name, start with a dot, or hold a control byte or a stray
    // 0xff byte are refused.
    struct Case {
        char const* url;
        char const* reference;
        char const* name;  // "" when refused
    } const cases[] = {
        {"file:///Music/x.m4a", "D0-12345", "D0-12345.m4a"},
        {"file:///Music/x.mp3", "a%20b/c", "abc.mp3"},
        {"file:///Music/x.MP3", "12345", "12345.MP3"},
        {"file:///Music/a%20b.flac", "D1-9", "D1-9.flac"},
        {"file:///Music/x.mp3", "%20%20/..", ""},
        {"file:///Music/x.mp3", ".hidden", ""},
        {"file:///Music/x.mp3", "", ""},
        {"file:///Music/x.mp3", "D0-\x01", ""},
        {"file:///Music/x.mp3", "D0-\xff", ""},
    };
    for (auto const& c : cases) {
        fs::path const destination = AVAssetExporter::getDestinationForUrlWithNameReference(c.url, c.reference);
        // Refusal is reported as an empty path, so it needs its own branch: joining an empty name
        // to home.temp() would still give a non-empty path.
        if (*c.name == '\0') {
            EXPECT_TRUE(destination.empty()) << c.reference << " " << destination;
        } else {
            EXPECT_EQ(destination, home.temp() / c.name) << c.reference;
        }
    }
    EXPECT_EQ(AVAssetExporter::destinationFolder(), home.temp());
}

TEST(AVAssetUtils, FileTypesAndStatusNames) {
    struct TypeCase {
        char const* extension;
        // No value means that the extension has no export type. Matching ignores case, and mp3
        // shares the QuickTime movie type with mov.
        std::optional<FileType> type;
    } const types[] = {
        {"m4a", FileType::AppleM4A},
        {"M4A", FileType::AppleM4A},
        {"wav", FileType::WAVE},
        {"aif", FileType::AIFC},
        {"mp3", FileType::QuickTimeMovie},
        {"Mov", FileType::QuickTimeMovie},
        {"flac", FileType::FLAC},
        {"ogg", FileType::Ogg},
        {"opus", FileType::Opus},
        {"aac", std::nullopt},
        {"", std::nullopt},
        {"txt", std::nullopt},
    };
    for (auto const& c : types) {
        EXPECT_EQ(AVAssetUtils::avFileTypeForExtension(c.extension), c.type) << c.extension;
    }
    // The last two rows lie just outside the named range of 0 to 5, one on each side.
    std::pair<std::int32_t, char const*> const names[] = {
        {0, "AVAssetExportSessionStatusUnknown"},
        {1, "AVAssetExportSessionStatusWaiting"},
        {2, "AVAssetExportSessionStatusExporting"},
        {3, "AVAssetExportSessionStatusCompleted"},
        {4, "AVAssetExportSessionStatusFailed"},
        {5, "AVAssetExportSessionStatusCancelled"},
        {6, "Unknown"},
        {-1, "Unknown"},
    };
    for (auto const& [status, name] : names) {
        EXPECT_EQ(AVAssetUtils::statusName(status), name) << status;
    }
}

TEST(AVAssetExporter, CleanupEmptiesOnlyTheTemporaryFolder) {
    orbel::test::ImportHome home;
    AVAssetExporter::cleanupDestinationFolder();  // not there yet: nothing happens
    fs::create_directories(home.temp() / "sub" / "deeper");
    AVAssetExporter::cleanupDestinationFolder();  // empty: nothing happens
    EXPECT_TRUE(fs::is_directory(home.temp()));

    fs::create_directories(home.temp() / "sub" / "deeper");
    orbel::test::writeBytes(home.temp() / "D0-1.mp3", "x");
    orbel::test::writeBytes(home.temp() / "sub" / "deeper" / "f", "x");
    fs::create_directories(home.path() / "outside");
    orbel::test::writeBytes(home.path() / "outside" / "keep.mp3", "keep");
    // The link sits inside the folder being emptied but leads out of it. The cleanup has to delete
    // the link itself, since a walk through it would reach keep.mp3.
    fs::create_directory_symlink(home.path() / "outside", home.temp() / "link");

    AVAssetExporter::cleanupDestinationFolder();
    EXPECT_TRUE(fs::is_directory(home.temp()));
    EXPECT_TRUE(fs::is_empty(home.temp()));
    EXPECT_EQ(orbel::test::readBytes(home.path() / "outside" / "keep.mp3"), "keep") << "links are not followed";

    // Nothing outside the application's own folders is touched.
    AVAssetExporter::removeAllFilesInFolder(home.path() / "outside");
    AVAssetExporter::removeAllFilesInFolder("/");
    EXPECT_TRUE(fs::exists(home.path() / "outside" / "keep.mp3"));
}
