/*
 * Manages GL textures and the framebuffer objects that draw into them, from allocation and pixel
 * upload to reading the result back. A framebuffer owns its colour texture and makes its context
 * current before GL work, while a texture alone makes do with whichever context is current.
 * Storage may be larger than the content, so content size and texture size are tracked apart.
 * Destruction skips GL calls once SDL video has shut down.
 */
#include "platform/gl/Framebuffer.h"

#include <SDL2/SDL.h>

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform::gl {

namespace {
// Without support for arbitrary sizes, rounds up to a power of two: 300 becomes 512, 256 stays
// 256, and 0 or less becomes 1.
int roomFor(int n) {
    if (Context::shared().hasNpot())
        return n;
    return n <= 1 ? 1 : int(std::bit_ceil(unsigned(n)));
}
// Texture names are common to a share group, so a current context is left in place and the shared
// one is used only when there is none.
void ensureSomeContext() {
    if (SDL_GL_GetCurrentContext() == nullptr)
        Context::shared().makeCurrent();
}
}  // namespace

Texture::~Texture() { release(); }

Texture::Texture(Texture&& o) noexcept
    : id_(o.id_), width_(o.width_), height_(o.height_), texWidth_(o.texWidth_), texHeight_(o.texHeight_) {
    // A zero id keeps the source's destructor from deleting the texture that now belongs here.
    o.id_ = 0;
    o.width_ = o.height_ = o.texWidth_ = o.texHeight_ = 0;
}

Texture& Texture::operator=(Texture&& o) noexcept {
    if (this != &o) {
        release();
        // After release() this side holds zeros, so the swaps leave the source empty.
        std::swap(id_, o.id_);
        std::swap(width_, o.width_), std::swap(height_, o.height_);
        std::swap(texWidth_, o.texWidth_), std::swap(texHeight_, o.texHeight_);
    }
    return *this;
}

void Texture::release() {
    // With video shut down the GL call is skipped and only the fields are cleared.
    if (id_ != 0 && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        ensureSomeContext();
        glDeleteTextures(1, &id_);
    }
    id_ = 0;
    width_ = height_ = texWidth_ = texHeight_ = 0;
}

void Texture::useNearest(bool nearest) const {
    glBindTexture(GL_TEXTURE_2D, id_);
    // Filters are stored in the texture object, so they are set only on a change; the bind above
    // happens either way, as callers rely on it.
    if (nearest == nearest_)
        return;
    nearest_ = nearest;
    GLint f = nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
}

void Texture::allocate(int w, int h) {
    ensureSomeContext();
    int tw = roomFor(w), th = roomFor(h);
    width_ = w, height_ = h;
    // The content size is updated even when storage is kept: with power-of-two sizes, going from
    // 300 to 400 wide stays at 512 and only maxU() changes.
    if (id_ != 0 && tw == texWidth_ && th == texHeight_)
        return;
    if (id_ == 0)
        glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    // Keeps the cached flag in step with the linear filters set next.
    nearest_ = false;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    texWidth_ = tw, texHeight_ = th;
}

void Texture::uploadArgb32(std::uint8_t const* data, int stride, int w, int h) {
    if (id_ == 0 || w <= 0 || h <= 0)
        return;
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    bool bgraInMemory = std::endian::native == std::endian::little;
    // On a little-endian host an ARGB word lies in memory as B, G, R, A, which GL can take
    // directly. ES 1.1 has no setting for a row length, so this path also needs rows without
    // padding.
    if (bgraInMemory && Context::shared().hasBgra() && stride == w * 4) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA_EXT, GL_UNSIGNED_BYTE, data);
        return;
    }
    scratch_.resize(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        auto const* row = reinterpret_cast<std::uint32_t const*>(data + std::size_t(y) * stride);
        std::uint8_t* out = scratch_.data() + std::size_t(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            std::uint32_t p;
            std::memcpy(&p, row + x, 4);
            // Reorders to R, G, B, A bytes: the word 0x80402010 becomes 40 20 10 80 in hex.
            out[4 * x + 0] = std::uint8_t(p >> 16), out[4 * x + 1] = std::uint8_t(p >> 8);
            out[4 * x + 2] = std::uint8_t(p), out[4 * x + 3] = std::uint8_t(p >> 24);
        }
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, scratch_.data());
}

Framebuffer::Framebuffer(Context& context, int w, int h) : context_(context) {
    if (w <= 0 || h <= 0 || w > context.maxTextureSize() || h > context.maxTextureSize())
        throw std::runtime_error("framebuffer size " + std::to_string(w) + "x" + std::to_string(h) + " out of range");
    context_.makeCurrent();
    colour_.allocate(w, h);
    auto const& f = Context::fbo();
    f.genFramebuffers(1, &fbo_);
    f.bindFramebuffer(GL_FRAMEBUFFER_OES, fbo_);
    f.framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, colour_.id(), 0);
    GLenum status = f.checkFramebufferStatus(GL_FRAMEBUFFER_OES);
    // The destructor does not run when a constructor throws, so the framebuffer object is deleted
    // by hand here. colour_ is already a complete member and cleans up after itself.
    if (status != GL_FRAMEBUFFER_COMPLETE_OES) {
        f.bindFramebuffer(GL_FRAMEBUFFER_OES, 0);
        f.deleteFramebuffers(1, &fbo_);
        throw std::runtime_error("framebuffer incomplete: " + std::to_string(status));
    }
    // Storage allocated without data has undefined contents, hence the clear to transparent. The
    // new framebuffer stays bound.
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

Framebuffer::~Framebuffer() {
    if (fbo_ != 0 && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        context_.makeCurrent();
        // Runs before colour_ is destroyed, so the framebuffer object goes before its attached
        // texture.
        Context::fbo().deleteFramebuffers(1, &fbo_);
    }
}

void Framebuffer::bind() {
    context_.makeCurrent();
    Context::fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, fbo_);
    glViewport(0, 0, width(), height());
}

std::vector<std::uint8_t> Framebuffer::readRgba() const { return gl::readRgba(0, 0, width(), height(), height()); }

std::vector<std::uint8_t> readRgba(int x, int y, int w, int h, int framebufferHeight) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    if (w <= 0 || h <= 0)
        return px;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL counts rows from the bottom: with a height of 100, y = 10 and h = 20, reading starts at
    // row 70.
    glReadPixels(x, framebufferHeight - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    std::size_t row = std::size_t(w) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows from the outside in to put the top one first; with h = 5, rows 0 and 4 then 1 and
    // 3 trade places and row 2 stays.
    for (int r = 0; r < h / 2; ++r) {
        std::uint8_t* a = px.data() + r * row;
        std::uint8_t* b = px.data() + (h - 1 - r) * row;
        std::memcpy(tmp.data(), a, row), std::memcpy(a, b, row), std::memcpy(b, tmp.data(), row);
    }
    return px;
}

}  // namespace platform::gl
