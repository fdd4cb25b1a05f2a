/*
 * Checks the ways widgets get at images: a counted pool, a loader that keeps nothing, a cache of
 * knob frames cut from films, a pixel reader and a view that draws one image. The pool and the
 * frame cache are shared by the whole process, so the tests compare sizes with a starting value
 * and pass samples made on the spot. Film cells carry their index as their red value, so one
 * probed pixel tells which cell a frame came from.
 */
#include "widgets/images/UXImageInView.h"
#include "widgets/images/UXImageNoCache.h"
#include "widgets/images/UXImagePinner.h"
#include "widgets/images/UXImagesPool.h"

#include "platform/ui/UiTestSupport.h"
#include "widgets/support/FilmImages.h"

#include <gtest/gtest.h>

using namespace platform::ui;
using orbel::test::filmGrid;
using orbel::test::redAt;

namespace {

TEST(UXImagesPool, SharesImagesByNameUntilTheLastRelease) {
    orbel::test::TestResources resources;
    resources.png("Face.png", 4, 4, 1, 0, 0);
    auto& pool = UXImagesPool::sharedPool();
    auto before = pool.pool().size();
    auto a = pool.imageNamed("Face.png");
    ASSERT_NE(a, nullptr);
    // The second request returns the same image and counts once more, so it takes two releases to
    // remove the element.
    EXPECT_EQ(pool.imageNamed("Face.png"), a);
    pool.imageRelease(a);
    EXPECT_EQ(pool.pool().size(), before + 1);
    pool.imageRelease(a);
    EXPECT_EQ(pool.pool().size(), before);
    EXPECT_NE(pool.imageNamed("Face.png"), a);  // loaded afresh
    // Takes a second count on the fresh image and gives it straight back. The next line returns
    // the first count, finding the image as the pool's last element.
    pool.imageRelease(pool.imageNamed("Face.png"));
    pool.imageRelease(pool.pool().back().image);

    EXPECT_EQ(pool.imageNamed("Missing.png"), nullptr);  // kept as an element without an image
    EXPECT_EQ(pool.pool().back().name, "Missing.png");
    // The element for the missing file holds a null image, so releasing null is what removes it
    // and brings the pool back to its starting size.
    pool.imageRelease(nullptr);
    EXPECT_EQ(pool.pool().size(), before);
}

TEST(UXImageNoCache, LoadsAfreshAndOnlyLeafNames) {
    orbel::test::TestResources resources;
    resources.png("Face.png", 4, 4, 1, 0, 0);
    auto a = UXImageNoCache::imageNamedNoCache("Face.png");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(UXImageNoCache::imageNamedNoCache("Face.png"), a);
    EXPECT_EQ(a->scale(), 1);
    // Only a bare file name with its extension is accepted. An empty name, a missing extension, a
    // directory part and the parent directory all give null.
    for (char const* bad : {"", "Face", "../images/Face.png", "images/Face.png", ".."})
        EXPECT_EQ(UXImageNoCache::imageNamedNoCache(bad), nullptr) << bad;
}

TEST(UXKnobImagesCache, BuildsFramesOnceAndFindsThemBySample) {
    auto& cache = UXKnobImagesCache::sharedKnobImagesCache();
    auto sample = filmGrid(1, 1, 64, 64);

    auto rotary = cache.findOrBuildForFilmAndSampleAndMode(filmGrid(1, 10, 64, 64), sample, UXKnobImagesCache::kRotary);
    ASSERT_TRUE(rotary);
    ASSERT_EQ(rotary->size(), 10u);
    EXPECT_EQ((*rotary)[3]->size(), (Size{64, 64}));
    EXPECT_EQ(redAt((*rotary)[3]->surface(), 32, 32), 3);
    // Kept under that very sample: no film needed, the same frames.
    auto again = cache.findOrBuildForSampleAndMode(sample, UXKnobImagesCache::kLevel);
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)[3], (*rotary)[3]);
    // An equal picture in another object is not found, since samples are matched by identity;
    // without a film there is nothing to build from either.
    EXPECT_FALSE(cache.findForSample(filmGrid(1, 1, 64, 64)));
    EXPECT_FALSE(cache.findOrBuildForSampleAndMode(filmGrid(1, 1, 64, 64), UXKnobImagesCache::kRotary));

    // In level mode a film laid out across gives frames that grow to the right: frame k holds
    // cells 0 to k and is 64 * (k + 1) wide. In the last one, x 600 falls in cell 600 / 64 = 9.
    auto right = cache.findOrBuildForFilmAndSampleAndMode(filmGrid(10, 1, 64, 64), filmGrid(1, 1, 64, 64),
                                                          UXKnobImagesCache::kLevel);
    ASSERT_EQ(right->size(), 10u);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ((*right)[k]->size().width, 64 * (k + 1));
    EXPECT_EQ(redAt((*right)[9]->surface(), 600, 32), 9);

    // A film laid out downwards grows from its bottom end instead: frame 1 is cells 8 and 9, so y
    // 10 reads 8 and y 100 reads 9.
    auto bottom = cache.findOrBuildForFilmAndSampleAndMode(filmGrid(1, 10, 64, 64), filmGrid(1, 1, 64, 64),
                                                           UXKnobImagesCache::kLevel);
    ASSERT_EQ(bottom->size(), 10u);
    EXPECT_EQ((*bottom)[1]->size(), (Size{64, 128}));
    EXPECT_EQ(redAt((*bottom)[1]->surface(), 32, 10), 8);  // the film's last two cells
    EXPECT_EQ(redAt((*bottom)[1]->surface(), 32, 100), 9);

    // The bar mode cuts the same film into single cells, so frame 7 shows cell 7 alone.
    auto bar = cache.findOrBuildForFilmAndSampleAndMode(filmGrid(10, 1, 64, 64), filmGrid(1, 1, 64, 64),
                                                        UXKnobImagesCache::kHorizontalBar);
    ASSERT_EQ(bar->size(), 10u);
    EXPECT_EQ(redAt((*bar)[7]->surface(), 32, 32), 7);

    // An unknown mode and a null sample both give no frames.
    EXPECT_FALSE(cache.findOrBuildForFilmAndSampleAndMode(filmGrid(1, 10, 64, 64), filmGrid(1, 1, 64, 64), 3));
    EXPECT_FALSE(cache.findOrBuildForFilmAndSampleAndMode(filmGrid(1, 10, 64, 64), nullptr, 0));
}

TEST(UXKnobImagesCache, FilmNamedAfterTheSample) {
    orbel::test::TestResources resources;
    ASSERT_TRUE(filmGrid(1, 1, 16, 16)->writePng(resources.path() / "images" / "Dial.png"));
    ASSERT_TRUE(filmGrid(1, 4, 16, 16)->writePng(resources.path() / "images" / "DialFilm.png"));
    auto& cache = UXKnobImagesCache::sharedKnobImagesCache();
    // The film is found by putting Film before the extension, Dial.png to DialFilm.png, and its
    // four cells become four frames.
    auto frames = cache.findOrBuildForSampleNameAndMode("Dial.png", UXKnobImagesCache::kRotary);
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->size(), 4u);
    EXPECT_FALSE(cache.findOrBuildForSampleNameAndMode("Nothing.png", UXKnobImagesCache::kRotary));
}

TEST(UXImagePinner, ReadsPixelsByPointPositionAndRectangle) {
    // 10 x 10, pixel (x, y) of red 10 y + x.
    auto image = filmGrid(10, 10, 1, 1);
    auto pinner = UXImagePinner::pinnerWithImage(image);
    EXPECT_EQ(pinner->width(), 10u);
    // getAtPixel rounds to the nearest pixel: 9.6 becomes 10, which is outside, while 9.4 becomes
    // 9, the last column.
    EXPECT_FALSE(pinner->getAtPixel({9.6f, 0}));
    auto last = pinner->getAtPixel({9.4f, 0});
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, (Color{9 / 255.0f, 1, 0, 1}));
    // Absolute positions run from 0 to 1 across the image, and 1 means the last pixel, (9, 9), not
    // one past it.
    EXPECT_FLOAT_EQ(pinner->redAtAbsoluteXAndY(1, 1), 99 / 255.0f);
    EXPECT_FLOAT_EQ(pinner->redAtPixel({9.9f, 9.9f}), 99 / 255.0f);  // not rounded
    EXPECT_EQ(pinner->redAtPixel({10, 0}), 0);
    // Five points into a rectangle of 11 each way lands on pixel (4, 4), whose red is 44.
    EXPECT_FLOAT_EQ(pinner->redMappingInRect({105, 205}, {100, 200, 11, 11}), 44 / 255.0f);
    EXPECT_EQ(pinner->getMappingInRect({110, 210}, {100, 200, 11, 11}), pinner->getAtPixel({9, 9}));

    // Keeps one byte per pixel with no row padding. Green and blue then read as 0 and alpha as 1.
    auto red = UXImagePinner::pinnerWithImageRedOnly(image);
    EXPECT_EQ(red->bytesPerPixel(), 1u);
    EXPECT_EQ(red->bytesPerRow(), 10u);
    EXPECT_EQ(red->getAtAbsoluteXAndY(1, 0), (Color{9 / 255.0f, 0, 0, 1}));
    red->cleanup();
    EXPECT_FALSE(red->getAtPixel({0, 0}));
    EXPECT_EQ(red->redAtPixel({0, 0}), 0);
}

TEST(UXImageInView, DrawsItsImageAtThePointWhenRedrawn) {
    auto view = std::make_shared<UXImageInView>(Rect{0, 0, 20, 20});
    view->setMpImageToDraw(filmGrid(1, 1, 5, 5));
    view->SetDrawingPoint({10, 10});
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
    cairo_t* cr = cairo_create(s);
    view->renderInContext(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    auto pixel = [&](int x, int y) {
        // The stride is in bytes, so the row is found on the byte pointer before the cast to whole
        // pixels.
        return reinterpret_cast<std::uint32_t const*>(cairo_image_surface_get_data(s) +
                                                      y * cairo_image_surface_get_stride(s))[x];
    };
    // The 5 x 5 image covers 10 to 14 both ways. Its only cell has index 0, so its red is 0 and
    // the pixel is opaque green.
    EXPECT_EQ(pixel(12, 12), 0xff00ff00u);
    EXPECT_EQ(pixel(5, 5), 0u);
    cairo_surface_destroy(s);
}

}  // namespace
