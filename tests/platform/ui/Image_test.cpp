/*
 * Loads PNG files by name and by path and checks which file is chosen, the scale and size it gets,
 * and when no image comes back. The tests write their own pictures into a resource folder first.
 * Images found by name are cached, while each load from a path makes a new one.
 */
#include "platform/ui/Image.h"

#include "platform/ui/Screen.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

using namespace platform::ui;

namespace {

std::vector<std::uint8_t> bytesOf(std::filesystem::path const& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Image, NamedPrefersDoubleResolutionAndCaches) {
    orbel::test::TestResources res;
    // Both files describe a knob of 10 by 20 points, since 20 by 40 pixels at scale 2 are the same
    // size. Only scale and pixel width tell which was taken.
    res.png("Knob.png", 10, 20, 1, 0, 0);
    res.png("Knob@2x.png", 20, 40, 0, 1, 0);
    res.png("Flat.png", 8, 8, 0, 0, 1);
    auto knob = Image::named("Knob");
    ASSERT_TRUE(knob);
    EXPECT_EQ(knob->scale(), 2);
    EXPECT_EQ(knob->size(), (Size{10, 20}));
    EXPECT_EQ(knob->pixelWidth(), 20);
    EXPECT_EQ(Image::named("Knob.png"), knob);  // cached, extension optional
    auto flat = Image::named("Flat");           // no @2x: the single-resolution file
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->scale(), 1);
    EXPECT_EQ(Image::named("Missing"), nullptr);
    EXPECT_EQ(Image::named("../images/Flat"), nullptr);  // names are leaves

    Screen::main().setScale(1);
    // The cache still holds the knob at scale 2, and the lookup would return it whatever the
    // screen's new scale.
    Image::clearCache();
    EXPECT_EQ(Image::named("Knob")->scale(), 1);
    // The screen is shared by the whole process, so its scale is put back for later tests.
    Screen::main().setScale(2);

    auto file = Image::withContentsOfFile(res.path() / "images" / "Knob@2x.png");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->scale(), 1);  // from a file: scale 1, uncached
    EXPECT_NE(file->id(), Image::withContentsOfFile(res.path() / "images" / "Knob@2x.png")->id());
}

TEST(Image, BadFilesGiveNoImage) {
    orbel::test::TestResources res;
    res.png("Good.png", 16, 16, 1, 1, 1);
    // One pixel over the limit is refused; Edge.png, exactly at the limit, must load.
    res.png("Wide.png", Image::kMaxSide + 1, 1, 1, 1, 1);
    res.png("Edge.png", Image::kMaxSide, 1, 1, 1, 1);
    auto good = bytesOf(res.path() / "images" / "Good.png");
    auto dir = res.path() / "images";
    // The unnamed streams close at the end of their statements, so the files are complete before
    // they are loaded.
    std::ofstream(dir / "Empty.png", std::ios::binary);
    std::ofstream(dir / "Text.png", std::ios::binary) << "this is not a picture at all, not even close to one";
    std::ofstream(dir / "Half.png", std::ios::binary)
        .write(reinterpret_cast<char const*>(good.data()), std::streamsize(good.size() / 2));
    // 33 bytes are a PNG's 8-byte signature and its 25-byte header chunk: a valid start with no
    // picture data behind it.
    std::ofstream(dir / "Header.png", std::ios::binary).write(reinterpret_cast<char const*>(good.data()), 33);
    for (auto const* leaf : {"Empty.png", "Text.png", "Half.png", "Header.png", "Wide.png", "Absent.png"}) {
        SCOPED_TRACE(leaf);
        EXPECT_EQ(Image::withContentsOfFile(dir / leaf), nullptr);
    }
    EXPECT_TRUE(Image::withContentsOfFile(dir / "Edge.png"));
    // A folder with a picture's name exists but cannot be read as a file.
    std::filesystem::create_directories(dir / "Folder.png");
    EXPECT_EQ(Image::withContentsOfFile(dir / "Folder.png"), nullptr);
    EXPECT_EQ(Image::withPngData({}), nullptr);
}

}  // namespace
