/*
 * Composes a view tree into an offscreen framebuffer through a GL context of its own. Each frame
 * first walks the views from back to front and records drawing operations in pixel coordinates,
 * then trims them from the front backwards against what opaque ones hide, and only then issues GL
 * calls. Textures for images and view backings are cached between frames and dropped once a frame
 * passes without using them. Recorded operations point into those caches and at the views'
 * surfaces, so both must stay put until drawing ends.
 */
#include "platform/ui/Compositor.h"

#include "platform/gl/Surface.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform::ui {

Compositor::Compositor() : context_(gl::Context::makeSharing()) {}

Compositor::~Compositor() {
    // GL deletes objects through the current context, so this one must be current while the
    // textures and target go.
    context_->makeCurrent();
    backings_.clear();
    images_.clear();
    target_.reset();
    gl::Context::shared().makeCurrent();
}

// Boxes that do not overlap give an inverted result, so callers test isEmpty() before using it.
PixelBox PixelBox::meet(PixelBox const& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

namespace {

// GL snaps vertices to a fraction of a pixel; the pixel boxes keep this much room.
constexpr float kSnap = 1.f / 64;

// Converting a float outside int's range is undefined, so it is limited first. NaN comes out as
// 1000000, because fmin ignores it.
int clamped(float v) { return int(std::fmax(-1e6f, std::fmin(1e6f, v))); }

struct Extent {
    float x0, y0, x1, y1;
};

Extent extentOf(Point const (&p)[4]) {
    Extent e{p[0].x, p[0].y, p[0].x, p[0].y};
    for (auto const& q : p)
        e = {std::fmin(e.x0, q.x), std::fmin(e.y0, q.y), std::fmax(e.x1, q.x), std::fmax(e.y1, q.y)};
    return e;
}

// Corners run top left, top right, bottom left, bottom right before transforming. The triangle
// strip and the texture coordinates in draw() rely on this order, and quad() on p[0] and p[3]
// being opposite.
void cornersOf(AffineTransform const& t, Rect r, Point (&p)[4]) {
    p[0] = t.apply(Point{r.minX(), r.minY()}), p[1] = t.apply(Point{r.maxX(), r.minY()});
    p[2] = t.apply(Point{r.minX(), r.maxY()}), p[3] = t.apply(Point{r.maxX(), r.maxY()});
}

// Every pixel whose centre may fall inside the quad.
PixelBox touched(Point const (&p)[4]) {
    Extent e = extentOf(p);
    // Pixel n has its centre at n + 0.5. A span from 10.3 to 20.6 gives 10 up to, but not
    // including, 21. A left edge at exactly 10.5 still takes pixel 10, since doubtful pixels count
    // as touched.
    return {clamped(std::ceil(e.x0 - 0.5f - kSnap)), clamped(std::ceil(e.y0 - 0.5f - kSnap)),
            clamped(std::floor(e.x1 - 0.5f + kSnap)) + 1, clamped(std::floor(e.y1 - 0.5f + kSnap)) + 1};
}

// The pixels whose centres are surely inside an upright quad.
PixelBox inside(Point const (&p)[4]) {
    // A point that is not finite yields no cover at all, so nothing beneath is dropped on its
    // account.
    for (auto const& q : p)
        if (!std::isfinite(q.x) || !std::isfinite(q.y))
            return {};
    Extent e = extentOf(p);
    // Doubt goes the other way here: a left edge at 10.5 starts at pixel 11, because pixel 10
    // might not get painted.
    return {clamped(std::floor(e.x0 - 0.5f + kSnap)) + 1, clamped(std::floor(e.y0 - 0.5f + kSnap)) + 1,
            clamped(std::ceil(e.x1 - 0.5f - kSnap)), clamped(std::ceil(e.y1 - 0.5f - kSnap))};
}

// Appends what is left of b outside c.
void subtract(PixelBox const& b, PixelBox const& c, std::vector<PixelBox>& out) {
    // Leaves at most four pieces that do not overlap: full-width strips above and below, then the
    // sides between them. Taking {2, 3, 20, 6} from {0, 0, 10, 10} leaves {0, 0, 10, 3}, {0, 6,
    // 10, 10} and {0, 3, 2, 6}.
    PixelBox m = b.meet(c);
    if (m.isEmpty()) {
        out.push_back(b);
        return;
    }
    if (b.y0 < m.y0)
        out.push_back({b.x0, b.y0, b.x1, m.y0});
    if (m.y1 < b.y1)
        out.push_back({b.x0, m.y1, b.x1, b.y1});
    if (b.x0 < m.x0)
        out.push_back({b.x0, m.y0, m.x0, m.y1});
    if (m.x1 < b.x1)
        out.push_back({m.x1, m.y0, b.x1, m.y1});
}

bool contains(PixelBox const& outer, PixelBox const& inner) {
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

}  // namespace

// Premultiplied ARGB32: a blank texel is all zero bits.
Compositor::Content Compositor::scan(cairo_surface_t* s) {
    // Cairo must finish pending drawing before its pixels are read directly.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    auto const* data = cairo_image_surface_get_data(s);
    Content c;
    // Starts inside out, so that the first row with any ink sets all four sides. Ink only in
    // columns 10 to 19 of row 5 gives {10, 5, 20, 6}.
    c.box = {w, h, 0, 0};
    c.opaque = w > 0 && h > 0;
    for (int y = 0; y < h; ++y) {
        auto const* row = reinterpret_cast<std::uint32_t const*>(data + std::size_t(y) * std::size_t(stride));
        int l = 0;
        while (l < w && row[l] == 0)
            ++l;
        if (l == w) {
            c.opaque = false;
            continue;
        }
        int r = w;
        // Needs no lower bound, as the row is known to hold a texel that is not blank.
        while (row[r - 1] == 0)
            --r;
        c.box = {std::min(c.box.x0, l), std::min(c.box.y0, y), std::max(c.box.x1, r), y + 1};
        // Stops looking at alpha for good once one texel is not fully opaque.
        for (int x = 0; x < w && c.opaque; ++x)
            c.opaque = (row[x] >> 24) == 0xff;
    }
    if (c.box.isEmpty())
        c.box = {};
    return c;
}

// Layout comes before the walk, which reads the geometry it sets. Culling needs the complete list,
// and drawing needs the culled boxes. The shared context is current again on return.
void Compositor::compose(View& root, Size size, float scale, Color clear) {
    int w = int(std::lround(size.width * scale)), h = int(std::lround(size.height * scale));
    // The target is rebuilt only when the pixel size changes, and the old one is freed before the
    // new one is made.
    if (!target_ || target_->width() != w || target_->height() != h) {
        context_->makeCurrent();
        target_.reset();
        target_ = std::make_unique<gl::Framebuffer>(*context_, w, h);
    }
    root.layoutIfNeeded();
    target_->bind();
    ++frame_;
    scale_ = scale;
    uploads_ = 0, draws_ = 0;

    ops_.clear();
    // The clear is an operation like the others, so culling can shrink it or drop it where opaque
    // views cover the target.
    Op& cleared = ops_.emplace_back();
    cleared.kind = Op::Clear;
    float const c[4] = {clear.r * clear.a, clear.g * clear.a, clear.b * clear.a, clear.a};
    std::copy(c, c + 4, cleared.colour);
    cleared.box = {0, 0, w, h};
    ViewGeometry g = root.presentation();
    // Puts the root's bounds origin at pixel 0, 0: with origin (0, 100) and scale 2, the point
    // (10, 110) lands on (20, 20). The root's own centre and transform are not applied.
    AffineTransform toPixels =
        AffineTransform::translation(-g.bounds.x(), -g.bounds.y()).then(AffineTransform::scale(scale, scale));
    drawView(root, toPixels, 1, {}, false);
    cull();
    draw();

    // Entries without this frame's stamp belong to views or images that were not reached. They go
    // only after draw(), which uses textures inside the entries, and while this context is still
    // current.
    for (auto* cache : {&backings_, &images_})
        std::erase_if(*cache, [this](auto const& e) { return e.second.frame != frame_; });
    gl::Context::shared().makeCurrent();
}

// Uploads at first use and afterwards only renews the stamp, so changes to the pixels of an image
// with the same id are not picked up while it stays cached.
Compositor::Cached& Compositor::imageTexture(Image const& image) {
    auto& c = images_[image.id()];
    if (c.texture.id() == 0) {
        c.texture.allocate(image.pixelWidth(), image.pixelHeight());
        cairo_surface_t* s = image.surface();
        c.texture.uploadArgb32(cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s), image.pixelWidth(),
                               image.pixelHeight());
        c.content = scan(s);
        c.width = image.pixelWidth(), c.height = image.pixelHeight();
        c.stale = false;
        ++uploads_;
    }
    c.frame = frame_;
    return c;
}

void Compositor::drawTransition(View& v, AffineTransform const& t, float alpha, Rect clip, bool clipped) {
    auto const& tr = *v.transition();
    ViewGeometry g = v.presentation();
    double p = Animation::curveValue(AnimationCurve::EaseInOut, tr.progress());
    // q grows from 0 to 1 while r shrinks from 1 to 0. For a push from the right at p 0.25 and
    // width 320, the new look is at 240 and the old at -80, so they stay edge to edge.
    float w = g.bounds.width(), h = g.bounds.height(), q = float(p), r = float(1 - p);
    Point in, out;  // offsets of the new and the old look, in the view's points
    switch (tr.type) {
        case TransitionType::PushFromRight: in = {r * w, 0}, out = {-q * w, 0}; break;
        case TransitionType::PushFromLeft: in = {-r * w, 0}, out = {q * w, 0}; break;
        case TransitionType::PushFromBottom: in = {0, r * h}, out = {0, -q * h}; break;
        case TransitionType::PushFromTop: in = {0, -r * h}, out = {0, q * h}; break;
        case TransitionType::Fade: break;
    }
    // Both looks are clipped to the view's own place, so neither slides over its neighbours.
    Rect mine = t.apply(g.bounds);
    Rect within = clipped ? clip.intersection(mine) : mine;
    if (within.isEmpty())
        return;
    // The last argument keeps drawView() from coming straight back here. The new look goes first
    // at full strength, and a fade then thins the old one above it.
    drawView(v, AffineTransform::translation(in.x, in.y).then(t), alpha, within, true, false);
    if (!tr.before)
        return;
    auto& c = imageTexture(*tr.before);
    Rect r0{g.bounds.origin, tr.before->size()};
    // The view's own alpha is multiplied in here because the old look does not pass through
    // drawView().
    float a = g.alpha * alpha * (tr.type == TransitionType::Fade ? r : 1.f);
    Op op;
    op.texture = &c.texture;
    quad(op, &c.content, c.width, c.height, AffineTransform::translation(out.x, out.y).then(t), r0, a,
         scissorBox(within, true));
}

// Paints the background, then one kind of content, then the subviews, so children lie above their
// parent. Alpha multiplies on the way down: 0.5 within 0.5 gives 0.25. A hidden, fully transparent
// or fully clipped view ends the walk for its whole subtree.
void Compositor::drawView(View& v, AffineTransform const& t, float alpha, Rect clip, bool clipped,
                          bool withTransition) {
    if (v.isHidden())
        return;
    if (withTransition && v.transition())
        return drawTransition(v, t, alpha, clip, clipped);
    ViewGeometry g = v.presentation();
    alpha *= g.alpha;
    if (alpha <= 0)
        return;
    if (v.clipsToBounds()) {
        // The clip is an upright rectangle, so a rotated view is not clipped to its slanted
        // outline.
        Rect mine = t.apply(g.bounds);
        clip = clipped ? clip.intersection(mine) : mine;
        clipped = true;
        if (clip.isEmpty())
            return;
    }
    PixelBox const box = scissorBox(clip, clipped);
    if (auto c = v.backgroundColor(); c && c->a > 0)
        solid(t, g.bounds, *c, alpha, box);

    if (auto const& surface = v.glSurface()) {
        auto const& tex = surface->texture();
        // A surface that has presented no frame adds nothing, leaving only the background.
        if (surface->presentedFrames() > 0) {
            Op op;
            op.texture = &tex;
            op.flipped = true;
            op.copy = surface->isOpaque();
            quad(op, nullptr, tex.width(), tex.height(), t, g.bounds, alpha, box);
        }
    } else if (auto image = v.contentImage()) {
        auto& c = imageTexture(*image);
        Op op;
        op.texture = &c.texture;
        quad(op, &c.content, c.width, c.height, t, g.bounds, alpha, box);
    } else {
        // Must come before the backing and its version are read, as it may redraw them.
        v.displayIfNeeded(scale_);
        if (cairo_surface_t* s = v.backing()) {
            auto& c = backings_[v.id()];
            int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
            // A frame of 0 marks an entry just made. The scan happens now because quad() needs the
            // content box at once.
            if (c.frame == 0 || c.version != v.backingVersion() || c.width != w || c.height != h) {
                // Its upload waits until some of it shows.
                c.content = scan(s);
                c.version = v.backingVersion();
                c.width = w, c.height = h;
                c.stale = true;
            }
            c.frame = frame_;
            Op op;
            op.texture = &c.texture;
            op.backing = &c;
            op.surface = s;
            // The backing covers whole pixels: its texture spans a hair more than the bounds.
            Rect r{g.bounds.x(), g.bounds.y(), float(w) / scale_, float(h) / scale_};
            quad(op, &c.content, w, h, t, r, alpha, box);
        }
    }

    for (auto const& s : v.subviews()) {
        ViewGeometry sg = s->presentation();
        // Moves the middle of the bounds to the origin, applies the view's transform about it,
        // then moves it to its centre in the parent. Bounds of 20 by 10 centred at (50, 40) put
        // the top left corner at (40, 35).
        AffineTransform st = AffineTransform::translation(-sg.bounds.midX(), -sg.bounds.midY())
                                 .then(sg.transform)
                                 .then(AffineTransform::translation(sg.center.x, sg.center.y))
                                 .then(t);
        drawView(*s, st, alpha, clip, clipped);
    }
}

PixelBox Compositor::scissorBox(Rect clip, bool clipped) const {
    PixelBox all{0, 0, target_->width(), target_->height()};
    if (!clipped)
        return all;
    // Rounds to the nearest pixel edge, 10.4 to 10 and 10.5 to 11, so clips that share an edge
    // meet without a gap or overlap.
    auto at = [](float v) { return clamped(std::floor(v + 0.5f)); };
    return all.meet({at(clip.minX()), at(clip.minY()), at(clip.maxX()), at(clip.maxY())});
}

// Records a textured quad, or nothing if no pixel of it would show. The vertices always span the
// whole quad; only the scissor box is narrowed, so texture coordinates need no adjusting.
void Compositor::quad(Op op, Content const* content, int texelsWide, int texelsHigh, AffineTransform const& t, Rect r,
                      float alpha, PixelBox clip) {
    Point p[4];
    cornersOf(t, r, p);
    // One texel a pixel, on whole pixels: nearest sampling gives the same picture.
    auto whole = [](float v) { return std::fabs(v - std::round(v)) < 1e-3f; };
    op.exact = t.isAxisAligned() && t.a > 0 && t.d > 0 && whole(p[0].x) && whole(p[0].y) &&
               std::fabs((p[3].x - p[0].x) - float(texelsWide)) < 1e-3f &&
               std::fabs((p[3].y - p[0].y) - float(texelsHigh)) < 1e-3f;
    op.box = touched(p).meet(clip);
    if (content && culling_) {
        // Blank texels leave what is below as it is: only the rest need drawing,
        // with a texel more on each side where sampling blends neighbours.
        if (content->box.isEmpty() || texelsWide <= 0 || texelsHigh <= 0)
            return;
        int m = op.exact ? 0 : 1;
        PixelBox b{std::max(0, content->box.x0 - m), std::max(0, content->box.y0 - m),
                   std::min(texelsWide, content->box.x1 + m), std::min(texelsHigh, content->box.y1 + m)};
        // Points per texel. For 100 texels over 50 points, ink in texels 10 to 20 covers points 5
        // to 10, or 4.5 to 10.5 with the extra texel each side.
        float sx = r.width() / float(texelsWide), sy = r.height() / float(texelsHigh);
        Point q[4];
        cornersOf(
            t,
            Rect{r.x() + float(b.x0) * sx, r.y() + float(b.y0) * sy, float(b.x1 - b.x0) * sx, float(b.y1 - b.y0) * sy},
            q);
        op.box = op.box.meet(touched(q));
        // Opaque content that is not drawn texel for pixel is still blended.
        op.copy = content->opaque && op.exact;
    }
    if (op.box.isEmpty())
        return;
    op.kind = Op::Textured;
    // Anything below full alpha must blend with what lies beneath, so it can neither copy nor
    // cover.
    op.copy = op.copy && alpha >= 1;
    // inside() looks only at the quad's extent, which would claim too much for a rotated one.
    if (op.copy && t.isAxisAligned())
        op.cover = inside(p).meet(clip);
    for (int i = 0; i < 4; ++i)
        op.vertices[2 * i] = p[i].x, op.vertices[2 * i + 1] = p[i].y;
    // Texels are premultiplied, so alpha scales all four channels alike.
    std::fill(op.colour, op.colour + 4, alpha);
    ops_.push_back(op);
}

void Compositor::solid(AffineTransform const& t, Rect r, Color c, float alpha, PixelBox clip) {
    Point p[4];
    cornersOf(t, r, p);
    Op op;
    op.box = touched(p).meet(clip);
    if (op.box.isEmpty())
        return;
    float a = c.a * alpha;
    op.copy = a >= 1 && culling_;
    if (op.copy && t.isAxisAligned())
        op.cover = inside(p).meet(clip);
    for (int i = 0; i < 4; ++i)
        op.vertices[2 * i] = p[i].x, op.vertices[2 * i + 1] = p[i].y;
    // Premultiplied to suit the blend function: pure red at 0.5 becomes (0.5, 0, 0, 0.5).
    float const colour[4] = {c.r * a, c.g * a, c.b * a, a};
    std::copy(colour, colour + 4, op.colour);
    ops_.push_back(op);
}

// From the top down: what later opaque quads overwrite need not be drawn, and
// each quad is cut to the box around what is left of it.
void Compositor::cull() {
    if (!culling_)
        return;
    std::vector<PixelBox> covers, left, next;
    for (auto op = ops_.rbegin(); op != ops_.rend(); ++op) {
        if (op->box.isEmpty())
            continue;
        // Starts with the whole box and takes away each cover in turn. If the right 40 of 100
        // columns are covered at full height, the box shrinks to the left 60; a hole in the middle
        // leaves it unchanged.
        left.assign(1, op->box);
        for (auto const& c : covers) {
            next.clear();
            for (auto const& b : left)
                subtract(b, c, next);
            left.swap(next);
            if (left.empty() || left.size() > 16)  // past that, what is left is drawn whole
                break;
        }
        PixelBox box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (auto const& b : left)
            box = {std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1), std::max(box.y1, b.y1)};
        op->box = left.empty() ? PixelBox{} : box;
        // A quad hidden completely adds no cover, since those above it already hide its area. Its
        // own cover is added only after its own box is settled, so it never hides itself.
        if (op->box.isEmpty() || op->cover.isEmpty())
            continue;
        if (std::none_of(covers.begin(), covers.end(), [&](PixelBox const& c) { return contains(c, op->cover); }))
            covers.push_back(op->cover);
    }
}

void Compositor::draw() {
    int const h = target_->height();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Top is 0 and bottom is h, so y runs downwards as in the views.
    glOrthof(0, float(target_->width()), float(h), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    // Everything here is premultiplied: backings, images and GL surfaces.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_SCISSOR_TEST);
    // No real box matches this, so the first operation always sets the scissor.
    PixelBox scissor{-1, -1, -1, -1};
    int blending = -1, texturing = -1;  // unknown, off, on
    // Calls GL only on a change and says whether there was one, which lets the texture coordinate
    // array be switched together with texturing.
    auto set = [](int& state, bool on, GLenum cap) {
        if (state == int(on))
            return false;
        state = on;
        on ? glEnable(cap) : glDisable(cap);
        return true;
    };
    for (auto const& op : ops_) {
        if (op.box.isEmpty())
            continue;
        auto const& b = op.box;
        if (b.x0 != scissor.x0 || b.y0 != scissor.y0 || b.x1 != scissor.x1 || b.y1 != scissor.y1) {
            // GL counts the scissor from the bottom: on a target 480 high, rows 10 to 30 become y
            // 450 and height 20.
            glScissor(b.x0, h - b.y1, b.x1 - b.x0, b.y1 - b.y0);
            scissor = b;
        }
        ++draws_;
        if (op.kind == Op::Clear) {
            glClearColor(op.colour[0], op.colour[1], op.colour[2], op.colour[3]);
            // The scissor limits clearing too, so only the part left after culling is cleared.
            glClear(GL_COLOR_BUFFER_BIT);
            continue;
        }
        set(blending, !op.copy, GL_BLEND);
        // GL reads the arrays when glDrawArrays runs, so this must outlive the block that fills
        // it.
        GLfloat coords[8];
        if (op.kind == Op::Textured) {
            // Backings are uploaded only here, so one that is wholly covered costs no upload and
            // stays stale until it shows.
            if (op.backing && op.backing->stale) {
                Cached& c = *op.backing;
                c.texture.allocate(c.width, c.height);
                c.texture.uploadArgb32(cairo_image_surface_get_data(op.surface),
                                       cairo_image_surface_get_stride(op.surface), c.width, c.height);
                c.stale = false;
                ++uploads_;
            }
            auto const& tex = *op.texture;
            // Swapping v between top and bottom turns a GL surface's picture the right way up.
            float u1 = tex.maxU(), v0 = op.flipped ? tex.maxV() : 0, v1 = op.flipped ? 0 : tex.maxV();
            GLfloat const uv[8] = {0, v0, u1, v0, 0, v1, u1, v1};
            std::copy(uv, uv + 8, coords);
            if (set(texturing, true, GL_TEXTURE_2D))
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            tex.useNearest(op.exact);
            glTexCoordPointer(2, GL_FLOAT, 0, coords);
        } else if (set(texturing, false, GL_TEXTURE_2D)) {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        glColor4f(op.colour[0], op.colour[1], op.colour[2], op.colour[3]);
        glVertexPointer(2, GL_FLOAT, 0, op.vertices);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glFlush();
}

// Empty until the first compose(); afterwards gives the last composed picture and, like compose(),
// leaves the shared context current.
std::vector<std::uint8_t> Compositor::readRgba() {
    if (!target_)
        return {};
    target_->bind();
    auto px = target_->readRgba();
    gl::Context::shared().makeCurrent();
    return px;
}

}  // namespace platform::ui
