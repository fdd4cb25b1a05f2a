/*
 * Two tests draw small scenes and compare the pixels read back, and a third checks the sizes that
 * Surface refuses. All of them need an OpenGL ES context and are skipped where none is available.
 * Drawing follows the fixed-function order: bind the target, set projection and modelview, draw,
 * then read RGBA bytes.
 */
#include "platform/gl/Surface.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace gl = platform::gl;

namespace {

class SurfaceTest : public ::testing::Test {
protected:
    // The variables are set before the first question about a context, so they can take effect on
    // it. The final 0 leaves a value that is already set alone, so a run can choose another
    // driver.
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        std::string why;
        if (!gl::Context::available(&why))
            GTEST_SKIP() << "no OpenGL ES here: " << why;
    }
};

TEST_F(SurfaceTest, DrawsAndReadsBackTopRowFirst) {
    gl::Surface s(64, 32);
    EXPECT_EQ(s.widthPixels(), 64);
    EXPECT_EQ(s.heightPixels(), 32);
    EXPECT_EQ(s.presentedFrames(), 0u);
    s.bind();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A red band over the top quarter, drawn with a y-down projection.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, 64, 32, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 0, 0, 1);
    // Corners in strip order: top left, top right, bottom left, bottom right. The height of 8 is a
    // quarter of 32.
    GLfloat v[8] = {0, 0, 64, 0, 0, 8, 64, 8};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, v);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    s.present();
    EXPECT_EQ(s.presentedFrames(), 1u);
    auto px = s.readRgba();
    ASSERT_EQ(px.size(), 64u * 32 * 4);
    EXPECT_EQ(px[0], 255);  // top-left: red
    EXPECT_EQ(px[2], 0);
    // The last pixel of the last row: row 31, column 63, four bytes each, so the offset is (1984 +
    // 63) * 4 = 8188.
    auto const* bottom = px.data() + (31 * 64 + 63) * 4;
    EXPECT_EQ(bottom[0], 0);
    EXPECT_EQ(bottom[2], 255);
}

TEST_F(SurfaceTest, RefusesSizesGlCannotGive) {
    EXPECT_THROW(gl::Surface(0, 10), std::runtime_error);
    EXPECT_THROW(gl::Surface(10, -1), std::runtime_error);
    // Asking the context for its limit keeps the test independent of the driver.
    int tooLarge = gl::Context::shared().maxTextureSize() + 1;
    EXPECT_THROW(gl::Surface(tooLarge, 1), std::runtime_error);
}

TEST_F(SurfaceTest, TexturesUploadCairoWordsAsRgba) {
    gl::Texture t;
    t.allocate(3, 1);
    // On a little-endian machine the first word lies in memory as 00 00 ff ff, while RGBA needs ff
    // 00 00 ff, so the upload has to swap red and blue.
    std::uint32_t words[3] = {0xffff0000u, 0xff00ff00u, 0x80000080u};  // red, green, half-alpha blue (premultiplied)
    t.uploadArgb32(reinterpret_cast<std::uint8_t const*>(words), 12, 3, 1);
    EXPECT_EQ(t.width(), 3);
    // The texture may be wider than the image. maxU and maxV mark the part the image fills, and
    // the drawing below stops there.
    EXPECT_GE(t.textureWidth(), 3);
    EXPECT_GT(t.maxU(), 0);
    EXPECT_LE(t.maxU(), 1);
    // Read back through a framebuffer with the texture attached.
    gl::Framebuffer fb(gl::Context::shared(), 3, 1);
    fb.bind();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, 3, 1, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // With blending on, the half-alpha pixel could mix with what the framebuffer held before.
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, t.id());
    glColor4f(1, 1, 1, 1);
    GLfloat v[8] = {0, 0, 3, 0, 0, 1, 3, 1};
    GLfloat c[8] = {0, 0, t.maxU(), 0, 0, t.maxV(), t.maxU(), t.maxV()};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, v);
    glTexCoordPointer(2, GL_FLOAT, 0, c);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    auto px = fb.readRgba();
    // The third pixel stays at blue 128 and alpha 128, so the premultiplied colour is not divided
    // back out.
    std::uint8_t const expected[12] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 128, 128};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(px[std::size_t(i)], expected[i]) << i;
}

}  // namespace
