/*
 * Checks the conversion between filesystem paths and file URLs in both directions, and the
 * extension lookup on URLs. A path goes through fileUrlFromPath and comes back through
 * pathFromFileUrl, which gives an empty result for input it refuses. urlPathExtension also takes a
 * URL of another scheme.
 */
#include "platform/export/FileUrl.h"

#include <gtest/gtest.h>

using namespace platform::exporting;

TEST(FileUrl, PathsSurviveTheRoundTrip) {
    // The second path already contains the text %20, so the percent sign itself has to be escaped,
    // or decoding would turn it into a space.
    for (std::string const path : {"/Music/plain.mp3", "/Music/a b/c%20d.m4a", "/Music/Bj\xc3\xb6rk?#&.flac"}) {
        std::string const url = fileUrlFromPath(path);
        EXPECT_EQ(url.find(' '), std::string::npos) << url;
        auto const back = pathFromFileUrl(url);
        ASSERT_TRUE(back) << url;
        EXPECT_EQ(back->string(), path);
    }
    EXPECT_EQ(fileUrlFromPath("/a b.mp3"), "file:///a%20b.mp3");
}

TEST(FileUrl, RefusesWhatIsNotALocalFile) {
    for (std::string const url : {"", "file:", "file://", "file://host/a.mp3", "http://x/a.mp3", "file:///a%2",
                                  "file:///a%zz.mp3", "file:///a%00.mp3", "ipod-library://item/item.mp3?id=1"}) {
        EXPECT_FALSE(pathFromFileUrl(url)) << url;
    }
}

TEST(FileUrl, ExtensionOfThePath) {
    struct Case {
        char const* url;
        char const* extension;
    } const cases[] = {
        {"file:///Music/a.mp3", "mp3"}, {"file:///Music/a.b.M4A", "M4A"}, {"file:///Music/a", ""},
        {"file:///Music.d/a", ""},      {"file:///Music/.hidden", ""},    {"ipod-library://item/item.m4a?id=12", "m4a"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(urlPathExtension(c.url), c.extension) << c.url;
    }
}
