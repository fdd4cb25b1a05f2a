#pragma once
// The stand-in for a view's GL layer: a framebuffer in the shared context the
// size of the view times the screen scale. What was drawn into it shows in the
// window once present() is called; the compositor samples its colour texture.

#include "platform/gl/Framebuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::gl {

class Surface {
public:
    // Throws std::runtime_error when GL cannot give one of that size.
    Surface(int widthPixels, int heightPixels);
    // The same in another context of the shared context's group (the
    // compositor samples its texture from its own).
    Surface(Context& context, int widthPixels, int heightPixels);

    int widthPixels() const { return fb_.width(); }
    int heightPixels() const { return fb_.height(); }
    // Makes the shared context current and draws into this surface from now on.
    void bind() { fb_.bind(); }
    // Hands the frame to the compositor.
    void present();
    std::uint64_t presentedFrames() const { return presented_; }
    // An opaque surface covers what is below it wherever it is drawn at full
    // alpha, so the compositor copies it without blending.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool on) { opaque_ = on; }
    Texture const& texture() const { return fb_.colour(); }
    // The surface's pixels, RGBA, top row first; leaves it bound.
    std::vector<std::uint8_t> readRgba();

private:
    Framebuffer fb_;
    std::uint64_t presented_ = 0;
    bool opaque_ = false;
};

}  // namespace platform::gl
