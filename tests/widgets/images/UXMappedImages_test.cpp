/*
 * Cuts a matrix picture into frames, stores them in one file in the app's documents and serves
 * them from a memory mapping of it. A first run needs both images; later ones need only a file
 * whose header and length agree, and a file that fails this is written anew. Each matrix cell has
 * its index as its red value, so one pixel of a frame shows both which cell it is and in what
 * order the cells were taken.
 */
#include "widgets/images/UXMappedImages.h"

#include "foundation/paths/SomeFileManagerUtils.h"
#include "platform/files/TestHome.h"
#include "platform/ui/UiTestSupport.h"
#include "widgets/knobs/UXKnob.h"
#include "widgets/support/FilmImages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using orbel::test::filmGrid;
using orbel::test::redAt;
using platform::ui::Image;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty.
std::vector<std::uint8_t> bytesOf(fs::path const& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// mapped right after. Old contents are replaced.
void writeBytes(fs::path const& file, std::vector<std::uint8_t> const& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
}

// Lays each word out lowest byte first, whatever the machine: 256 becomes 0, 1, 0, 0.
std::vector<std::uint8_t> words(std::initializer_list<std::uint32_t> w) {
    std::vector<std::uint8_t> out;
    for (auto v : w)
        for (int b = 0; b < 4; ++b)
            out.push_back(std::uint8_t(v >> (8 * b)));
    return out;
}

// A matrix of 5 columns and 4 rows of 8 x 8 frames, cell i of red i.
class UXMappedImagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(SomeFileManagerUtils::appDocumentsPath());
        ASSERT_TRUE(filmGrid(1, 1, 8, 8)->writePng(resources.path() / "images" / "Knob.png"));
        ASSERT_TRUE(filmGrid(5, 4, 8, 8)->writePng(resources.path() / "images" / "Matrix.png"));
    }
    // The frame file is named after the sample, not the matrix, so two matrices for one sample
    // would share it.
    fs::path binary() const { return SomeFileManagerUtils::pathInAppDocuments("Knob.png.bin"); }
    static int frameRed(UXMappedImagesMatrix const& m, int i) { return redAt(m.getImageIndex(i)->surface(), 4, 4); }

    orbel::test::TestHome home;
    orbel::test::TestResources resources;
};

TEST_F(UXMappedImagesTest, WritesTheFrameFileOnceAndServesFramesFromTheMapping) {
    UXMappedImagesMatrix m;
    m.initFromSampleAndMatrixWithVerticalFirst("Knob.png", "Matrix.png", true);
    ASSERT_EQ(m.imagesCount(), 20);
    EXPECT_EQ(m.sampleSize(), (platform::ui::Size{8, 8}));
    auto file = bytesOf(binary());
    // The header is seven words of 4 bytes, and a frame is 8 * 8 * 4 = 256 bytes, which makes 5148
    // in all.
    ASSERT_EQ(file.size(), 28u + 20 * 256);
    // In order: version, width, height, frame count, bytes per frame, bytes per row, pixel layout.
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 28),
              words({1, 8, 8, 20, 256, 32, UXMappedImagesMatrix::kBitmapInfo}));
    EXPECT_EQ(UXMappedImagesMatrix::kBitmapInfo, 0x2002u);  // premultiplied first, 32-bit little-endian
    // Going down first, index 6 in columns of 4 is column 6 / 4 = 1 and row 6 % 4 = 2. That is
    // cell 11 when counted across.
    EXPECT_EQ(frameRed(m, 6), 2 * 5 + 1);                   // column 1, row 2
    EXPECT_EQ(frameRed(m, 19), 19);

    // The frame's pixels are the mapped file's own bytes, and keep it mapped.
    auto frame = m.getImageIndex(6);
    auto const* pixels = cairo_image_surface_get_data(frame->surface());
    auto const* mapped = m.mappedMatrix()->data();
    // Frame 6 starts after the header and six whole frames, at byte 1564.
    EXPECT_EQ(pixels, mapped + 28 + 6 * 256);
    EXPECT_EQ(m.getImageIndex(-1), nullptr);
    EXPECT_EQ(m.getImageIndex(20), nullptr);

    // A later run maps the file as it is: no image is needed, nothing is written.
    fs::remove(resources.path() / "images" / "Matrix.png");
    auto written = fs::last_write_time(binary());
    auto again = std::make_unique<UXMappedImagesMatrix>();
    // Asks for the other order on purpose. The order is fixed when the file is written, so the
    // argument has no effect on an existing one.
    again->initFromSampleAndMatrixWithVerticalFirst("Knob.png", "Matrix.png", false);
    EXPECT_EQ(again->imagesCount(), 20);
    EXPECT_EQ(frameRed(*again, 6), 11);  // the order it was written in
    EXPECT_EQ(fs::last_write_time(binary()), written);
    auto kept = again->getImageIndex(6);
    again.reset();  // the frame keeps the mapping
    EXPECT_EQ(redAt(kept->surface(), 4, 4), 11);
}

TEST_F(UXMappedImagesTest, AcrossFirstOrderAndTheTestMode) {
    UXMappedImagesMatrix m;
    m.initFromSampleAndMatrixWithVerticalFirst("Knob.png", "Matrix.png", false);
    // Across first, index 6 in rows of 5 is column 1 and row 1, which is cell 6 itself.
    EXPECT_EQ(frameRed(m, 6), 6);  // column 1, row 1
    for (bool verticalFirst : {true, false}) {
        UXMappedImagesMatrix t;
        // The frame file already holds the across-first order by now, yet asking for the vertical
        // one gives 11, so the test mode does not serve frames from that file.
        t.testInitFromSampleAndMatrixWithVerticalFirst("Knob.png", "Matrix.png", verticalFirst);
        EXPECT_EQ(t.imagesCount(), 20);
        EXPECT_EQ(redAt(t.getTestImageIndex(6)->surface(), 4, 4), verticalFirst ? 11 : 6);
    }
}

TEST_F(UXMappedImagesTest, BadFramesFilesAreWrittenAgain) {
    auto good = [] { return words({1, 8, 8, 20, 256, 32, UXMappedImagesMatrix::kBitmapInfo}); };
    // Pads the header with zero bytes in place of frames. Such frames would read red 0, so a red
    // of 11 later proves that the file was really written again.
    auto with = [](std::vector<std::uint8_t> header, std::size_t extra) {
        header.resize(header.size() + extra, 0);
        return header;
    };
    struct Case {
        char const* name;
        std::vector<std::uint8_t> file;
    };
    // Each case spoils one thing, in the header or in the length. The huge count guards the size
    // check against overflow: 0x7fffffff * 256 does not fit in 32 bits and would wrap to -256,
    // which any file length would satisfy.
    std::vector<Case> const cases = {
        {"empty", {}},
        {"shorter than a header", std::vector<std::uint8_t>(27, 1)},
        {"truncated frames", with(good(), 20 * 256 - 1)},
        {"huge count", with(words({1, 8, 8, 0x7fffffff, 256, 32, UXMappedImagesMatrix::kBitmapInfo}), 20 * 256)},
        {"negative count", with(words({1, 8, 8, 0xffffffff, 256, 32, UXMappedImagesMatrix::kBitmapInfo}), 0)},
        {"version 2", with(words({2, 8, 8, 20, 256, 32, UXMappedImagesMatrix::kBitmapInfo}), 20 * 256)},
        {"no width", with(words({1, 0, 8, 20, 256, 32, UXMappedImagesMatrix::kBitmapInfo}), 20 * 256)},
        {"rows narrower than the frame",
         with(words({1, 8, 8, 20, 256, 28, UXMappedImagesMatrix::kBitmapInfo}), 20 * 256)},
        {"frames smaller than their rows",
         with(words({1, 8, 8, 20, 64, 32, UXMappedImagesMatrix::kBitmapInfo}), 20 * 256)},
        {"another pixel layout", with(words({1, 8, 8, 20, 256, 32, 0x4001}), 20 * 256)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(binary(), c.file);
        UXMappedImagesMatrix m;
        m.initFromSampleAndMatrixWithVerticalFirst("Knob.png", "Matrix.png", true);
        EXPECT_EQ(m.imagesCount(), 20);
        EXPECT_EQ(bytesOf(binary()).size(), 28u + 20 * 256);
        EXPECT_EQ(frameRed(m, 6), 11);
    }
    // The unspoiled header with the right length is accepted, so the cases above fail for their
    // own fault and not for the way they are put together.
    EXPECT_EQ(UXMappedImagesMatrix::readHeader(with(good(), 20 * 256))->count, 20);
}

TEST_F(UXMappedImagesTest, MissingImagesGiveNoFramesAndNoFile) {
    for (auto [sample, matrix] : {std::pair{"Gone.png", "Matrix.png"}, std::pair{"Knob.png", "Gone.png"}}) {
        SCOPED_TRACE(matrix);
        // Both rounds share one home, so any earlier file is removed first; an existing one would
        // be served without looking for the images.
        fs::remove(binary());
        UXMappedImagesMatrix m;
        m.initFromSampleAndMatrixWithVerticalFirst(sample, matrix, true);
        EXPECT_EQ(m.imagesCount(), 0);
        EXPECT_EQ(m.getImageIndex(0), nullptr);
        EXPECT_FALSE(fs::exists(binary()));
        EXPECT_FALSE(fs::exists(SomeFileManagerUtils::pathInAppDocuments("Gone.png.bin")));
    }
}

TEST_F(UXMappedImagesTest, OneSharedEntryPerSampleFeedsAKnob) {
    auto& shared = UXSharedMappedImages::sharedMappedImages();
    auto entry = shared.mappedFromSampleAndMatrixWithVerticalFirst("Knob.png", "Matrix.png", true);
    EXPECT_EQ(entry->sampleName, "Knob.png");
    // Entries are found by sample name alone. The other matrix name and order are ignored, and
    // Other.png need not exist.
    EXPECT_EQ(shared.mappedFromSampleAndMatrixWithVerticalFirst("Knob.png", "Other.png", false), entry);

    auto knob = std::make_shared<UXKnob>(platform::ui::Rect{0, 0, 8, 8});
    knob->useMappedImagesWithSampleAndMatrixWithVerticalFirst("Knob.png", "Matrix.png", true);
    EXPECT_EQ(knob->filmCount(), 20);
    EXPECT_EQ(knob->oneWidth(), 8);
    // The value spans the frames from 0 to 19, so 6 / 19 picks frame 6, which is cell 11 in the
    // vertical order.
    knob->setValue(6.0f / 19);
    EXPECT_EQ(redAt(knob->imageForState(platform::ui::ControlState::Normal)->surface(), 4, 4), 11);
    // A film of four frames offered afterwards is ignored, so the count stays at 20.
    knob->bindFilmStrips(filmGrid(1, 4, 8, 8));  // already bound by the matrix
    EXPECT_EQ(knob->filmCount(), 20);
}

}  // namespace
