#include "platform/ui/Compositor.h"

#include "platform/gl/Surface.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <cmath>

namespace platform::ui {

Compositor::Compositor() : context_(gl::Context::makeSharing()) {}

Compositor::~Compositor() {
    context_->makeCurrent();
    backings_.clear();
    images_.clear();
    target_.reset();
    gl::Context::shared().makeCurrent();
}

void Compositor::compose(View& root, Size size, float scale, Color clear) {
    int w = int(std::lround(size.width * scale)), h = int(std::lround(size.height * scale));
    if (!target_ || target_->width() != w || target_->height() != h) {
        context_->makeCurrent();
        target_.reset();
        target_ = std::make_unique<gl::Framebuffer>(*context_, w, h);
    }
    root.layoutIfNeeded();
    target_->bind();
    ++frame_;
    scale_ = scale;
    uploads_ = 0;
    glDisable(GL_SCISSOR_TEST);
    glClearColor(clear.r * clear.a, clear.g * clear.a, clear.b * clear.a, clear.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, float(w), float(h), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Everything here is premultiplied: backings, images and GL surfaces.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    ViewGeometry g = root.presentation();
    AffineTransform toPixels =
        AffineTransform::translation(-g.bounds.x(), -g.bounds.y()).then(AffineTransform::scale(scale, scale));
    drawView(root, toPixels, 1, {}, false);
    glDisable(GL_SCISSOR_TEST);
    glFlush();

    for (auto* cache : {&backings_, &images_})
        std::erase_if(*cache, [this](auto const& e) { return e.second.frame != frame_; });
    gl::Context::shared().makeCurrent();
}

gl::Texture const& Compositor::imageTexture(Image const& image) {
    auto& c = images_[image.id()];
    if (c.texture.id() == 0) {
        c.texture.allocate(image.pixelWidth(), image.pixelHeight());
        cairo_surface_t* s = image.surface();
        c.texture.uploadArgb32(cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s), image.pixelWidth(),
                               image.pixelHeight());
        ++uploads_;
    }
    c.frame = frame_;
    return c.texture;
}

void Compositor::drawTransition(View& v, AffineTransform const& t, float alpha, Rect clip, bool clipped) {
    auto const& tr = *v.transition();
    ViewGeometry g = v.presentation();
    double p = Animation::curveValue(AnimationCurve::EaseInOut, tr.progress());
    float w = g.bounds.width(), h = g.bounds.height(), q = float(p), r = float(1 - p);
    Point in, out;  // offsets of the new and the old look, in the view's points
    switch (tr.type) {
        case TransitionType::PushFromRight: in = {r * w, 0}, out = {-q * w, 0}; break;
        case TransitionType::PushFromLeft: in = {-r * w, 0}, out = {q * w, 0}; break;
        case TransitionType::PushFromBottom: in = {0, r * h}, out = {0, -q * h}; break;
        case TransitionType::PushFromTop: in = {0, -r * h}, out = {0, q * h}; break;
        case TransitionType::Fade: break;
    }
    Rect mine = t.apply(g.bounds);
    Rect inside = clipped ? clip.intersection(mine) : mine;
    if (inside.isEmpty())
        return;
    drawView(v, AffineTransform::translation(in.x, in.y).then(t), alpha, inside, true, false);
    if (!tr.before)
        return;
    scissor(inside, true);
    auto const& tex = imageTexture(*tr.before);
    Rect r0{g.bounds.origin, tr.before->size()};
    float a = g.alpha * alpha * (tr.type == TransitionType::Fade ? r : 1.f);
    quad(tex, AffineTransform::translation(out.x, out.y).then(t), r0, tex.maxU(), 0, tex.maxV(), a);
}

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
        Rect mine = t.apply(g.bounds);
        clip = clipped ? clip.intersection(mine) : mine;
        clipped = true;
        if (clip.isEmpty())
            return;
    }
    scissor(clip, clipped);
    if (auto c = v.backgroundColor(); c && c->a > 0)
        solid(t, g.bounds, *c, alpha);

    if (auto const& surface = v.glSurface()) {
        auto const& tex = surface->texture();
        if (surface->presentedFrames() > 0)
            quad(tex, t, g.bounds, tex.maxU(), tex.maxV(), 0, alpha, surface->isOpaque());
    } else if (auto image = v.contentImage()) {
        auto const& tex = imageTexture(*image);
        quad(tex, t, g.bounds, tex.maxU(), 0, tex.maxV(), alpha);
    } else {
        v.displayIfNeeded(scale_);
        if (cairo_surface_t* s = v.backing()) {
            auto& c = backings_[v.id()];
            int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
            if (c.texture.id() == 0 || c.version != v.backingVersion() || c.texture.width() != w ||
                c.texture.height() != h) {
                c.texture.allocate(w, h);
                c.texture.uploadArgb32(cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s), w, h);
                c.version = v.backingVersion();
                ++uploads_;
            }
            c.frame = frame_;
            // The backing covers whole pixels: its texture spans a hair more than the bounds.
            Rect r{g.bounds.x(), g.bounds.y(), float(w) / scale_, float(h) / scale_};
            quad(c.texture, t, r, c.texture.maxU(), 0, c.texture.maxV(), alpha);
        }
    }

    for (auto const& s : v.subviews()) {
        ViewGeometry sg = s->presentation();
        AffineTransform st = AffineTransform::translation(-sg.bounds.midX(), -sg.bounds.midY())
                                 .then(sg.transform)
                                 .then(AffineTransform::translation(sg.center.x, sg.center.y))
                                 .then(t);
        drawView(*s, st, alpha, clip, clipped);
    }
}

void Compositor::scissor(Rect clip, bool clipped) {
    if (!clipped) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    int x0 = int(std::floor(clip.minX() + 0.5f)), y0 = int(std::floor(clip.minY() + 0.5f));
    int x1 = int(std::floor(clip.maxX() + 0.5f)), y1 = int(std::floor(clip.maxY() + 0.5f));
    glScissor(x0, target_->height() - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void Compositor::quad(gl::Texture const& texture, AffineTransform const& t, Rect r, float u1, float v0, float v1,
                      float alpha, bool opaque) {
    Point p[4] = {t.apply(Point{r.minX(), r.minY()}), t.apply(Point{r.maxX(), r.minY()}),
                  t.apply(Point{r.minX(), r.maxY()}), t.apply(Point{r.maxX(), r.maxY()})};
    GLfloat vertices[8] = {p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y};
    GLfloat coords[8] = {0, v0, u1, v0, 0, v1, u1, v1};
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // One texel a pixel, on whole pixels: nearest sampling gives the same picture.
    auto whole = [](float v) { return std::fabs(v - std::round(v)) < 1e-3f; };
    bool exact = t.isAxisAligned() && t.a > 0 && t.d > 0 && whole(p[0].x) && whole(p[0].y) &&
                 std::fabs((p[3].x - p[0].x) - float(texture.width())) < 1e-3f &&
                 std::fabs((p[3].y - p[0].y) - float(texture.height())) < 1e-3f;
    texture.useNearest(exact);
    bool copy = opaque && alpha >= 1;
    if (copy)
        glDisable(GL_BLEND);
    glColor4f(alpha, alpha, alpha, alpha);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (copy)
        glEnable(GL_BLEND);
}

void Compositor::solid(AffineTransform const& t, Rect r, Color c, float alpha) {
    Point p[4] = {t.apply(Point{r.minX(), r.minY()}), t.apply(Point{r.maxX(), r.minY()}),
                  t.apply(Point{r.minX(), r.maxY()}), t.apply(Point{r.maxX(), r.maxY()})};
    GLfloat vertices[8] = {p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y};
    float a = c.a * alpha;
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glColor4f(c.r * a, c.g * a, c.b * a, a);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

std::vector<std::uint8_t> Compositor::readRgba() {
    if (!target_)
        return {};
    target_->bind();
    auto px = target_->readRgba();
    gl::Context::shared().makeCurrent();
    return px;
}

}  // namespace platform::ui
