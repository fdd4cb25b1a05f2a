#pragma once
// Draws a view tree into a framebuffer with GL, in tree order: each visible
// view's background colour, then its GL surface, image or Cairo backing, as a
// quad through the view's transform, with its alpha (multiplied down the
// tree) and the clips of views that clip (their bounding boxes on screen).
// Backings are redrawn and uploaded only when changed. Uses a GL context of
// its own, so the surfaces' GL state is never touched.
//
// The software renderer's cost is the pixels it fills, so a frame is first
// listed as quads, then each quad is cut down to the pixels it can change:
// those that later opaque quads do not overwrite, and for Cairo backings and
// images those inside their non-transparent part. What is left of a quad is
// drawn through a scissor; nothing else is, and the picture is the same.

#include "platform/gl/Framebuffer.h"
#include "platform/ui/Types.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::ui {

class Image;
class View;

// Pixels [x0, x1) x [y0, y1) of a framebuffer, top row 0.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
    PixelBox meet(PixelBox const& o) const;
};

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
    // Quads (and the clear) drawn during the last compose, after culling.
    int drawsLastFrame() const { return draws_; }
    // Off: every quad drawn whole and blended as it comes, the reference the
    // tests hold the culled picture to.
    void setCulling(bool on) { culling_ = on; }

private:
    // What a texture holds: the box of its texels that are not blank and
    // whether all its texels are opaque.
    struct Content {
        PixelBox box;
        bool opaque = false;
    };
    struct Cached {
        gl::Texture texture;
        std::uint64_t version = 0;
        std::uint64_t frame = 0;
        int width = 0, height = 0;  // of the content, in texels
        Content content;
        bool stale = true;  // the texture lags behind the content
    };
    // One quad or the clear, listed before anything is drawn.
    struct Op {
        enum Kind : std::uint8_t { Clear, Solid, Textured } kind = Solid;
        float vertices[8] = {};
        float colour[4] = {};  // premultiplied
        gl::Texture const* texture = nullptr;
        Cached* backing = nullptr;  // its texture is uploaded from surface when stale
        cairo_surface_t* surface = nullptr;
        bool flipped = false;  // rows bottom-up (GL surfaces)
        bool exact = false;    // one texel a pixel, on whole pixels
        bool copy = false;     // its colour replaces what is below: no blending
        PixelBox box;          // the pixels it may change
        PixelBox cover;        // the pixels it surely overwrites
    };
    void drawView(View& v, AffineTransform const& toPixels, float alpha, Rect clip, bool clipped,
                  bool withTransition = true);
    void drawTransition(View& v, AffineTransform const& t, float alpha, Rect clip, bool clipped);
    static Content scan(cairo_surface_t* s);
    Cached& imageTexture(Image const& image);
    // op carries the texture and whether it is opaque; content is null for GL surfaces.
    void quad(Op op, Content const* content, int texelsWide, int texelsHigh, AffineTransform const& t, Rect r,
              float alpha, PixelBox clip);
    void solid(AffineTransform const& t, Rect r, Color c, float alpha, PixelBox clip);
    PixelBox scissorBox(Rect clip, bool clipped) const;
    void cull();
    void draw();

    std::unique_ptr<gl::Context> context_;
    std::unique_ptr<gl::Framebuffer> target_;
    std::unordered_map<std::uint64_t, Cached> backings_, images_;
    std::uint64_t frame_ = 0;
    float scale_ = 1;
    int uploads_ = 0, draws_ = 0;
    bool culling_ = true;
    std::vector<Op> ops_;
};

}  // namespace platform::ui
