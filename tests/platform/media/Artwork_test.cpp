/*
 * Makes short songs in several formats, some with an embedded picture, and checks that
 * artworkOfItem returns exactly the picture's bytes, or nothing when the picture, the file or the
 * URL is missing. The path reaches it as a file URL in assetURL.
 */
#include "platform/media/Artwork.h"

#include <gtest/gtest.h>

#include "SongMaker.h"
#include "platform/export/FileUrl.h"
#include "support/TempFolder.h"

using orbel::test::SongFormat;
namespace fs = std::filesystem;

TEST(Artwork, EmbeddedPicturesOfEachKindOfFile) {
    orbel::test::TempFolder folder;
    // Only the 8 signature bytes are real PNG; 300 filler bytes follow, so the picture can be
    // compared but not decoded.
    std::string const picture = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, '\x42');
    struct Case {
        SongFormat format;
        bool withPicture;
    };
    for (auto const& c : {Case{SongFormat::Mp3, true}, Case{SongFormat::M4a, true}, Case{SongFormat::Flac, true},
                          Case{SongFormat::Mp3, false}, Case{SongFormat::Ogg, false}}) {
        // The p keeps the two Mp3 cases in separate files.
        fs::path const path = folder.path() / ("song" + std::to_string(static_cast<int>(c.format)) +
                                               (c.withPicture ? "p." : ".") + orbel::test::extensionOf(c.format));
        orbel::test::makeSong(path, {c.format, 0.3});
        if (c.withPicture)
            orbel::test::pictureSong(path, picture);
        platform::media::MediaItem item;
        item.assetURL = platform::exporting::fileUrlFromPath(path);
        auto const bytes = platform::media::artworkOfItem(item);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.withPicture ? picture : std::string()) << path;
    }

    platform::media::MediaItem missing;
    missing.assetURL = platform::exporting::fileUrlFromPath(folder.path() / "gone.mp3");
    EXPECT_TRUE(platform::media::artworkOfItem(missing).empty());
    missing.assetURL = "";
    EXPECT_TRUE(platform::media::artworkOfItem(missing).empty());
}
