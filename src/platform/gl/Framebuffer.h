#pragma once
// Textures and framebuffer objects with a colour texture.

#include "platform/gl/Context.h"

#include <cstdint>
#include <vector>

namespace platform::gl {

class Texture {
public:
    Texture() = default;
    ~Texture();
    Texture(Texture&& o) noexcept;
    Texture& operator=(Texture&& o) noexcept;
    Texture(Texture const&) = delete;
    Texture& operator=(Texture const&) = delete;

    // Room for w x h pixels, linear filters, clamped; the texture itself is a
    // power of two a side larger where GL has no other sizes. Keeps the texture
    // when it is already that size.
    void allocate(int w, int h);
    // Premultiplied 32-bit ARGB words in host order (Cairo's image layout),
    // top row first, into the top-left of the texture; w x h no larger than allocated.
    void uploadArgb32(std::uint8_t const* data, int stride, int w, int h);
    void release();
    // Nearest sampling for copies at one texel a pixel (much cheaper on the
    // software renderer), linear otherwise. Binds the texture.
    void useNearest(bool nearest) const;

    GLuint id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int textureWidth() const { return texWidth_; }
    int textureHeight() const { return texHeight_; }
    // Texture coordinates of the right and bottom edge of the content.
    float maxU() const { return texWidth_ > 0 ? float(width_) / float(texWidth_) : 0.f; }
    float maxV() const { return texHeight_ > 0 ? float(height_) / float(texHeight_) : 0.f; }

private:
    GLuint id_ = 0;
    int width_ = 0, height_ = 0, texWidth_ = 0, texHeight_ = 0;
    std::vector<std::uint8_t> scratch_;
    mutable bool nearest_ = false;
};

// A framebuffer object of the context current when it was made, drawing into
// a colour texture. GL's rows run bottom-up: drawn with a y-down projection,
// the top of the picture is at the texture's maxV().
class Framebuffer {
public:
    // Makes context current; throws std::runtime_error when incomplete.
    Framebuffer(Context& context, int w, int h);
    ~Framebuffer();
    Framebuffer(Framebuffer const&) = delete;
    Framebuffer& operator=(Framebuffer const&) = delete;

    // Its context current, bound, viewport over the whole of it.
    void bind();
    int width() const { return colour_.width(); }
    int height() const { return colour_.height(); }
    Texture const& colour() const { return colour_; }
    Context& context() const { return context_; }
    // RGBA bytes, top row first (bind() first).
    std::vector<std::uint8_t> readRgba() const;

private:
    Context& context_;
    Texture colour_;
    GLuint fbo_ = 0;
};

// Fastest way back from the bound framebuffer: RGBA rows, top first.
std::vector<std::uint8_t> readRgba(int x, int y, int w, int h, int framebufferHeight);

}  // namespace platform::gl
