/*
 * Copies an image into a power-of-two canvas, uploads it as a GL texture and draws it, whole or in
 * part, as a quad. The image fills the top-left of the canvas, so the map width and height record
 * which fraction of the texture it covers, and each draw scales its coordinates by them. Loading
 * and releasing make sure a context is current; drawing expects the caller to have one.
 */
#include "widgets/gl/UXGLTexture.h"

#include <SDL2/SDL.h>

#include <cairo.h>

namespace {

// Textures belong to the shared context's group; any context of it will do.
void ensureSomeContext() {
    if (SDL_GL_GetCurrentContext() == nullptr)
        platform::gl::Context::shared().makeCurrent();
}

}  // namespace

UXGLTexture::~UXGLTexture() { releaseTexture(); }

int UXGLTexture::nearestPowerOf2(int n) {
    // The upper limit keeps the shift below from overflowing an int.
    if (n <= 0 || n > (1 << 30))
        return 0;
    int p = 1;
    // 100 gives 128, while 128 stays 128.
    while (p < n)
        p <<= 1;
    return p;
}

std::vector<std::uint8_t> UXGLTexture::canvasFromImage(Image const& image, int W, int H) {
    // Zeros are transparent, and so is the padding right of and below the image.
    std::vector<std::uint8_t> rgba(std::size_t(W) * std::size_t(H) * 4, 0);
    if (W <= 0 || H <= 0)
        return rgba;
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_t* cr = cairo_create(canvas);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    cairo_rectangle(cr, 0, 0, image.pixelWidth(), image.pixelHeight());
    cairo_fill(cr);
    cairo_destroy(cr);
    // Cairo requires a flush before its pixels are read directly.
    cairo_surface_flush(canvas);
    auto const* data = cairo_image_surface_get_data(canvas);
    int stride = cairo_image_surface_get_stride(canvas);
    // Cairo keeps premultiplied ARGB words in host order; GL wants bytes R, G, B, A.
    for (int y = 0; y < H; ++y) {
        // Rows are found by Cairo's stride, while the output is packed without gaps.
        auto const* row = reinterpret_cast<std::uint32_t const*>(data + std::size_t(y) * std::size_t(stride));
        std::uint8_t* out = rgba.data() + std::size_t(y) * std::size_t(W) * 4;
        for (int x = 0; x < W; ++x) {
            std::uint32_t p = row[x];
            // The word 0x80402010 becomes the bytes 40, 20, 10, 80; shifting makes this
            // independent of byte order.
            out[4 * x + 0] = std::uint8_t(p >> 16), out[4 * x + 1] = std::uint8_t(p >> 8);
            out[4 * x + 2] = std::uint8_t(p), out[4 * x + 3] = std::uint8_t(p >> 24);
        }
    }
    cairo_surface_destroy(canvas);
    return rgba;
}

bool UXGLTexture::loadFromImage(std::shared_ptr<Image> const& image) {
    if (!image || !platform::gl::Context::available())
        return false;
    int w = image->pixelWidth(), h = image->pixelHeight();
    int W = nearestPowerOf2(w), H = nearestPowerOf2(h);
    int largest = platform::gl::Context::shared().maxTextureSize();
    // Failures up to here leave the texture loaded before in place.
    if (W == 0 || H == 0 || W > largest || H > largest)
        return false;
    auto canvas = canvasFromImage(*image, W, H);
    ensureSomeContext();
    releaseTexture();
    glGenTextures(1, &textureId_);
    glBindTexture(GL_TEXTURE_2D, textureId_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, canvas.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Another context of the group may be the one that draws it.
    glFlush();
    textureScale_ = image->scale();
    textureSizeWidth_ = float(w);
    textureSizeHeight_ = float(h);
    // 100 pixels in a 128-pixel canvas give 0.78125.
    textureMapWidth_ = float(double(w) / double(W));
    textureMapHeight_ = float(double(h) / double(H));
    return true;
}

void UXGLTexture::drawQuad(float x, float y, float w, float h, float u0, float v0, float u1, float v1) const {
    if (textureId_ == 0)
        return;
    // Corners go top left, top right, bottom left, bottom right, the order a triangle strip needs;
    // the coordinates follow the same order.
    GLfloat const vertices[8] = {x, y, x + w, y, x, y + h, x + w, y + h};
    GLfloat const coordinates[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
    glBindTexture(GL_TEXTURE_2D, textureId_);
    // GL reads these local arrays during glDrawArrays, so they needn't outlive the call. The
    // vertex and texture coordinate arrays must already be enabled.
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void UXGLTexture::drawAtSized(float x, float y, float width, float height) const {
    drawQuad(x, y, width, height, 0, 0, textureMapWidth_, textureMapHeight_);
}

void UXGLTexture::drawAt(float x, float y) const { drawAtSized(x, y, textureSizeWidth_, textureSizeHeight_); }

void UXGLTexture::drawRect(Rect r) const { drawAtSized(r.x(), r.y(), r.width(), r.height()); }

// Centred on the current origin, so the caller translates to the centre first.
void UXGLTexture::drawCenteredSquareSize(float s) const { drawAtSized(-0.5f * s, -0.5f * s, s, s); }

void UXGLTexture::drawRectTextureRect(Rect d, Rect s) const {
    if (textureSizeWidth_ <= 0 || textureSizeHeight_ <= 0)
        return;
    // The source rectangle is in points: at scale 2, point 25 of an image 100 pixels wide in a
    // 128-pixel canvas is pixel 50, and 2 * 0.78125 * 25 / 100 = 0.390625 = 50 / 128.
    auto u = [this](float a) { return textureScale_ * textureMapWidth_ * a / textureSizeWidth_; };
    auto v = [this](float b) { return textureScale_ * textureMapHeight_ * b / textureSizeHeight_; };
    drawQuad(d.x(), d.y(), d.width(), d.height(), u(s.x()), v(s.y()), u(s.x() + s.width()), v(s.y() + s.height()));
}

void UXGLTexture::releaseTexture() {
    if (textureId_ == 0)
        return;
    // Once SDL video is shut down no GL call can be made, so the id is just forgotten.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        ensureSomeContext();
        glBindTexture(GL_TEXTURE_2D, textureId_);
        // Gives up the pixel storage first, since a deleted texture lives on while another context
        // of the group has it bound.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glDeleteTextures(1, &textureId_);
    }
    // With id 0, drawing and a second release do nothing.
    textureId_ = 0;
}
