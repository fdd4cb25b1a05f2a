#pragma once
// Draws a view tree into a framebuffer with GL, in tree order: each visible
// view's background colour, then its GL surface, image or Cairo backing, as a
// quad through the view's transform, with its alpha (multiplied down the
// tree) and the clips of views that clip (their bounding boxes on screen).
// Backings are redrawn and uploaded only when changed. Uses a GL context of
// its own, so the surfaces' GL state is never touched.

#include "platform/gl/Framebuffer.h"
#include "platform/ui/Types.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::ui {

class Image;
class View;

class Compositor {
public:
    Compositor();
    ~Compositor();

    // The tree of root at scale over a size-point canvas cleared to colour.
    void compose(View& root, Size size, float scale, Color clear = {0, 0, 0, 1});
    gl::Framebuffer& target() { return *target_; }
    gl::Context& context() { return *context_; }
    // The last composed frame, RGBA, top row first.
    std::vector<std::uint8_t> readRgba();
    int widthPixels() const { return target_ ? target_->width() : 0; }
    int heightPixels() const { return target_ ? target_->height() : 0; }
    // Backing uploads during the last compose (for benchmarks and tests).
    int uploadsLastFrame() const { return uploads_; }

private:
    struct Cached {
        gl::Texture texture;
        std::uint64_t version = 0;
        std::uint64_t frame = 0;
    };
    void drawView(View& v, AffineTransform const& toPixels, float alpha, Rect clip, bool clipped,
                  bool withTransition = true);
    void drawTransition(View& v, AffineTransform const& t, float alpha, Rect clip, bool clipped);
    gl::Texture const& imageTexture(Image const& image);
    void quad(gl::Texture const& texture, AffineTransform const& t, Rect r, float u1, float v0, float v1, float alpha,
              bool opaque = false);
    void solid(AffineTransform const& t, Rect r, Color c, float alpha);
    void scissor(Rect clip, bool clipped);

    std::unique_ptr<gl::Context> context_;
    std::unique_ptr<gl::Framebuffer> target_;
    std::unordered_map<std::uint64_t, Cached> backings_, images_;
    std::uint64_t frame_ = 0;
    float scale_ = 1;
    int uploads_ = 0;
};

}  // namespace platform::ui
