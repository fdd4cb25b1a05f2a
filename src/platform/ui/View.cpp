/*
 * Keeps a tree of views and works out where each one sits, how it looks and which one a touch
 * reaches. Setters write the model geometry at once; inside an animation block they may also
 * record an animation, which presentation() blends in for drawing, while hit testing, frame() and
 * conversions use the model. Parents own their subviews and point back weakly, with later subviews
 * lying on top. A mark from setNeedsDisplay() or a change of size lets displayIfNeeded() redraw
 * the backing, whereas renderInContext() draws the tree afresh into a given context.
 */
#include "platform/ui/View.h"

#include "platform/runloop/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutValues.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {
// The values index kWidth and are stored in PropertyAnimation::property, so all three must keep
// the same order.
enum { kBounds, kCenter, kTransform, kAlpha };

// Compares whole 32-bit ARGB pixels, where zero is fully transparent. Rows are found by the
// stride, which may be wider than the pixels; cairo must have flushed the surface first.
bool isBlank(cairo_surface_t* s) {
    auto const* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s), w = cairo_image_surface_get_width(s);
    for (int y = 0, h = cairo_image_surface_get_height(s); y < h; ++y) {
        auto const* row = reinterpret_cast<std::uint32_t const*>(data + std::size_t(y) * std::size_t(stride));
        for (int x = 0; x < w; ++x)
            if (row[x] != 0)
                return false;
    }
    return true;
}
// How many floats each property takes, in the enum's order. The largest, 6 for a transform, sets
// the size of the from, to and scratch arrays.
constexpr int kWidth[4] = {4, 2, 6, 1};
}  // namespace

// The end of the chain of overrides: false tells the caller that no class knew the name.
bool Object::setLayoutAttribute(std::string_view, std::string_view) { return false; }

View::View() : id_(nextSerial()) {}

View::View(Rect frame) : View() { setFrame(frame); }

// A transition still running is dropped here without its done call.
View::~View() {
    if (transitionTimer_)
        transitionTimer_->invalidate();
    if (backing_ != nullptr)
        cairo_surface_destroy(backing_);
}

void View::endTransition() {
    if (transitionTimer_)
        transitionTimer_->invalidate(), transitionTimer_.reset();
    transition_.reset();
    // Moved out before it runs, so that done may begin another transition on this view, and a
    // nested endTransition() cannot run it a second time.
    auto done = std::move(transitionDone_);
    transitionDone_ = nullptr;
    if (done)
        done();
}

// ---- geometry -------------------------------------------------------------

void View::read(ViewGeometry const& g, int property, float* out) const {
    switch (property) {
        case kBounds:
            out[0] = g.bounds.x(), out[1] = g.bounds.y(), out[2] = g.bounds.width(), out[3] = g.bounds.height();
            break;
        case kCenter: out[0] = g.center.x, out[1] = g.center.y; break;
        case kTransform:
            out[0] = g.transform.a, out[1] = g.transform.b, out[2] = g.transform.c;
            out[3] = g.transform.d, out[4] = g.transform.tx, out[5] = g.transform.ty;
            break;
        default: out[0] = g.alpha; break;
    }
}

// Takes the floats in the order in which read() writes them; change the two together.
void View::apply(ViewGeometry& g, int property, float const* v) const {
    switch (property) {
        case kBounds: g.bounds = {v[0], v[1], v[2], v[3]}; break;
        case kCenter: g.center = {v[0], v[1]}; break;
        case kTransform: g.transform = {v[0], v[1], v[2], v[3], v[4], v[5]}; break;
        default: g.alpha = v[0]; break;
    }
}

// Starts from the model and overwrites just the properties being animated. For a value going from
// 0 to 100 over 2 s, t is 0.25 after half a second; if the curve turns that into 0.4, the value
// shown is 40.
ViewGeometry View::presentation() const {
    ViewGeometry g = model_;
    if (animations_.empty())
        return g;
    double now = runloop::RunLoop::main().now();
    for (auto const& a : animations_) {
        // Not clamped here: t is negative before the start and above 1 after the end. A duration
        // of zero goes straight to the end.
        double t = a.duration > 0 ? (now - a.start) / a.duration : 1.0;
        double p = Animation::curveValue(AnimationCurve(a.curve), t);
        float v[6];
        for (int i = 0; i < kWidth[a.property]; ++i)
            v[i] = float(a.from[i] + (a.to[i] - a.from[i]) * p);
        apply(g, a.property, v);
    }
    return g;
}

// The model takes the new value at once, animated or not; the animation only changes what
// presentation() reports until it is over.
void View::animateOrSet(int property, float const* to) {
    auto group = Animation::current();
    float before[6] = {};
    if (group) {
        // Must be read before the old animation is erased and the model changes, or the new
        // animation would start with a jump instead of from what is on screen.
        ViewGeometry shown = presentation();
        read(shown, property, before);
    }
    // A new value of a property replaces its running animation, from what is shown.
    for (auto it = animations_.begin(); it != animations_.end(); ++it) {
        if (it->property != property)
            continue;
        // The copy keeps the group alive once the erased animation has let go of it. The erase
        // also invalidates the iterator, so the loop has to stop here; one match is enough, as a
        // property has at most one animation.
        auto old = it->group;
        animations_.erase(it);
        old->retire();
        break;
    }
    apply(model_, property, to);
    if (!group)
        return;
    bool moves = false;
    for (int i = 0; i < kWidth[property]; ++i)
        moves |= before[i] != to[i];
    // Set even when the value turns out to be equal to the one shown, in which case no animation
    // is added.
    group->everChanged_ = true;
    if (!moves)
        return;
    PropertyAnimation a{};
    a.property = property;
    std::copy(before, before + 6, a.from);
    std::copy(to, to + kWidth[property], a.to);
    a.start = group->start_;
    a.duration = group->duration_;
    a.curve = int(group->curve_);
    a.group = group;
    animations_.push_back(a);
    ++group->live_;
    // Needs a shared_ptr that already owns this view.
    auto self = std::static_pointer_cast<View>(shared_from_this());
    group->views_.push_back(self);
}

// Centres the bounds' size on the origin, applies the transform and moves the result to the
// centre. A size of 100 x 40 at centre (70, 50) gives (20, 30, 100, 40); with a scale of 2 it
// gives (-30, 10, 200, 80).
Rect View::frame() const {
    auto const& g = model_;
    Rect local{-g.bounds.width() / 2, -g.bounds.height() / 2, g.bounds.width(), g.bounds.height()};
    return g.transform.then(AffineTransform::translation(g.center.x, g.center.y)).apply(local);
}

Rect View::presentationFrame() const {
    ViewGeometry g = presentation();
    Rect local{-g.bounds.width() / 2, -g.bounds.height() / 2, g.bounds.width(), g.bounds.height()};
    return g.transform.then(AffineTransform::translation(g.center.x, g.center.y)).apply(local);
}

void View::setFrame(Rect f) {
    // As the platform does: the frame sets the centre and the bounds' size.
    Rect b = model_.bounds;
    // The bounds' origin is kept and a negative size is made positive. The transform plays no
    // part: under a scale of 2, a frame set 100 wide reads back 200 wide.
    b.size = {std::fabs(f.width()), std::fabs(f.height())};
    setBounds(b);
    setCenter(f.center());
}

void View::setBounds(Rect b) {
    // Compared before animateOrSet() changes the model. A new origin alone marks nothing. The flag
    // is set directly, not through setNeedsDisplay(), so drawsNothing_ survives and a plain view
    // stays without a backing when resized.
    if (b.size != model_.bounds.size)
        needsDisplay_ = true, needsLayout_ = true;
    float v[4] = {b.x(), b.y(), b.width(), b.height()};
    animateOrSet(kBounds, v);
}

void View::setCenter(Point c) {
    float v[2] = {c.x, c.y};
    animateOrSet(kCenter, v);
}

void View::setTransform(AffineTransform t) {
    float v[6] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
    animateOrSet(kTransform, v);
}

void View::setAlpha(float a) {
    float v[1] = {std::clamp(a, 0.f, 1.f)};
    animateOrSet(kAlpha, v);
}

// ---- tree -----------------------------------------------------------------

void View::setWindow(Window* w) {
    if (window_ == w)
        return;
    window_ = w;
    // The subviews go first, so their didMoveToWindow() runs before their parent's. The early
    // return above keeps the hook from running when the window is the same.
    for (auto const& s : subviews_)
        s->setWindow(w);
    didMoveToWindow();
}

Window* View::window() const { return window_; }

void View::insertSubviewAt(std::shared_ptr<View> const& view, std::size_t index) {
    // Inserting a view into itself or into one of its own descendants would make a cycle, so such
    // calls are ignored.
    if (!view || view.get() == this || isDescendantOf(*view))
        return;
    auto old = view->superview();
    // A move within the same parent only reorders the list and calls no hooks. The index counts
    // positions before the removal: in A, B, C, moving A to index 2 erases it, lowers the index to
    // 1 and gives B, A, C.
    if (old.get() == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        std::size_t from = std::size_t(it - subviews_.begin());
        subviews_.erase(it);
        if (index > from)
            --index;
    } else if (old) {
        view->removeFromSuperview();
    }
    // An index past the end means on top; addSubview() relies on this.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + std::ptrdiff_t(index), view);
    if (old.get() != this) {
        // The links and the window are set before the hooks run, so these see the view in its new
        // place.
        view->superview_ = std::static_pointer_cast<View>(shared_from_this());
        view->setWindow(window_);
        view->didMoveToSuperview();
        didAddSubview(*view);
    }
}

void View::addSubview(std::shared_ptr<View> const& view) { insertSubviewAt(view, subviews_.size() + 1); }

void View::insertSubviewBelow(std::shared_ptr<View> const& view, View const& sibling) {
    // When the sibling is not found this is the end of the list, and the view goes on top.
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto const& s) { return s.get() == &sibling; });
    insertSubviewAt(view, std::size_t(it - subviews_.begin()));
}

void View::insertSubviewAbove(std::shared_ptr<View> const& view, View const& sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto const& s) { return s.get() == &sibling; });
    if (it == subviews_.end())
        return addSubview(view);
    std::size_t at = std::size_t(it - subviews_.begin()) + 1;
    if (it->get() != view.get())
        insertSubviewAt(view, at);
}

void View::bringSubviewToFront(View const& view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto const& s) { return s.get() == &view; });
    if (it == subviews_.end())
        return;
    // The copy keeps the view alive between the erase and the insertion. The order changes in
    // place, without the hooks.
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
}

void View::sendSubviewToBack(View const& view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto const& s) { return s.get() == &view; });
    if (it == subviews_.end())
        return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
}

void View::removeFromSuperview() {
    auto parent = superview();
    if (!parent)
        return;
    // The parent's list may hold the last reference, so this one keeps the view alive until the
    // hooks have run.
    auto self = std::static_pointer_cast<View>(shared_from_this());
    // Called while the view is still in the list and linked to its parent; didMoveToSuperview()
    // comes after both links are cut.
    parent->willRemoveSubview(*this);
    std::erase(parent->subviews_, self);
    superview_.reset();
    setWindow(nullptr);
    didMoveToSuperview();
}

std::shared_ptr<View> View::viewWithTag(int tag) {
    if (tag_ == tag)
        return std::static_pointer_cast<View>(shared_from_this());
    for (auto const& s : subviews_)
        if (auto v = s->viewWithTag(tag))
            return v;
    return nullptr;
}

// A view counts as its own descendant.
bool View::isDescendantOf(View const& other) const {
    for (View const* v = this; v != nullptr; v = v->superview_.lock().get())
        if (v == &other)
            return true;
    return false;
}

void View::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared first, so that a setNeedsLayout() made during layoutSubviews() is kept for the
        // next call. Going down afterwards lets subviews resized by the parent be laid out in the
        // same pass.
        needsLayout_ = false;
        layoutSubviews();
    }
    for (auto const& s : subviews_)
        s->layoutIfNeeded();
}

// ---- coordinates ----------------------------------------------------------

AffineTransform View::transformToSuperview() const {
    auto const& g = model_;
    // Takes the middle of the bounds to the origin, transforms about it and moves it to the
    // centre. With bounds (0, 100, 200, 50), centre (100, 25) and no transform, the point (10,
    // 110) lands on (10, 10).
    return AffineTransform::translation(-g.bounds.midX(), -g.bounds.midY())
        .then(g.transform)
        .then(AffineTransform::translation(g.center.x, g.center.y));
}

AffineTransform View::transformToWindow() const {
    AffineTransform t;
    // Stops before the window, whose own geometry is therefore left out. A view in no window is
    // taken up through its topmost ancestor instead, so conversions between two such views need a
    // common root.
    for (View const* v = this; v != nullptr && v != window_; v = v->superview_.lock().get())
        t = t.then(v->transformToSuperview());
    return t;
}

Point View::convertPointToView(Point p, View const* to) const {
    Point w = transformToWindow().apply(p);
    return to != nullptr ? to->transformToWindow().inverted().apply(w) : w;
}

Point View::convertPointFromView(Point p, View const* from) const {
    Point w = from != nullptr ? from->transformToWindow().apply(p) : p;
    return transformToWindow().inverted().apply(w);
}

Rect View::convertRectToView(Rect r, View const* to) const {
    AffineTransform t = transformToWindow();
    if (to != nullptr)
        t = t.then(to->transformToWindow().inverted());
    return t.apply(r);
}

Rect View::convertRectFromView(Rect r, View const* from) const {
    AffineTransform t = from != nullptr ? from->transformToWindow() : AffineTransform{};
    return t.then(transformToWindow().inverted()).apply(r);
}

std::shared_ptr<View> View::hitTest(Point p) {
    // A point outside this view ends the search, so the parts of subviews that reach beyond its
    // bounds get no touches even when they are not clipped. Nearly transparent views, below 0.01,
    // are passed over with their whole subtree.
    if (hidden_ || !interaction_ || model_.alpha < 0.01f || !pointInside(p))
        return nullptr;
    // From the last subview back, since the last one lies on top.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        auto const& s = *it;
        Point q = s->transformToSuperview().inverted().apply(p);
        if (auto hit = s->hitTest(q))
            return hit;
    }
    return std::static_pointer_cast<View>(shared_from_this());
}

// ---- touches --------------------------------------------------------------

void View::forward(int phase, Touches const& touches, Event const& event) {
    // A controller takes the place of the superview here: the touches go no further unless it
    // passes them on. Without either, they are dropped.
    if (auto c = controller_.lock()) {
        switch (phase) {
            case 0: c->touchesBegan(touches, event); break;
            case 1: c->touchesMoved(touches, event); break;
            case 2: c->touchesEnded(touches, event); break;
            default: c->touchesCancelled(touches, event); break;
        }
        return;
    }
    auto next = superview();
    if (!next)
        return;
    switch (phase) {
        case 0: next->touchesBegan(touches, event); break;
        case 1: next->touchesMoved(touches, event); break;
        case 2: next->touchesEnded(touches, event); break;
        default: next->touchesCancelled(touches, event); break;
    }
}

void View::touchesBegan(Touches const& t, Event const& e) { forward(0, t, e); }
void View::touchesMoved(Touches const& t, Event const& e) { forward(1, t, e); }
void View::touchesEnded(Touches const& t, Event const& e) { forward(2, t, e); }
void View::touchesCancelled(Touches const& t, Event const& e) { forward(3, t, e); }

// ---- drawing --------------------------------------------------------------

void View::drawRect(cairo_t*, Rect) { baseDrew_ = true; }

bool View::displayIfNeeded(float scale) {
    // Once a plain view is known to draw nothing it is skipped until setNeedsDisplay() clears that
    // flag.
    if (!needsDisplay_ || drawsNothing_)
        return false;
    needsDisplay_ = false;
    Rect b = model_.bounds;
    // Rounded up so that a partly covered pixel is kept: 33.3 points at scale 2 are 66.6, hence 67
    // pixels.
    int w = int(std::ceil(b.width() * scale)), h = int(std::ceil(b.height() * scale));
    if (w <= 0 || h <= 0 || w > Image::kMaxSide || h > Image::kMaxSide) {
        if (backing_ != nullptr)
            cairo_surface_destroy(backing_), backing_ = nullptr, ++backingVersion_;
        return false;
    }
    if (backing_ == nullptr || cairo_image_surface_get_width(backing_) != w ||
        cairo_image_surface_get_height(backing_) != h) {
        if (backing_ != nullptr)
            cairo_surface_destroy(backing_);
        backing_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    }
    cairo_t* cr = cairo_create(backing_);
    // A surface of the same pixel size is reused, so the last drawing has to be wiped before
    // normal painting is restored.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // Maps bounds coordinates to pixels: at scale 2 with the origin at (0, 100), the point (10,
    // 110) is drawn at (20, 20).
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -b.x(), -b.y());
    baseDrew_ = false;
    drawRect(cr, b);
    cairo_destroy(cr);
    cairo_surface_flush(backing_);
    // Both tests are needed: an override that calls the base and then draws has pixels to keep,
    // and one that never calls the base keeps its backing even if blank. Testing the flag first
    // also spares such views the pixel scan.
    if (baseDrew_ && isBlank(backing_)) {
        // Only the base drawRect drew: a plain view keeps no backing until asked to redraw.
        drawsNothing_ = true;
        cairo_surface_destroy(backing_);
        backing_ = nullptr;
        ++backingVersion_;
        return false;
    }
    ++backingVersion_;
    return true;
}

void View::drawTree(cairo_t* cr) {
    ViewGeometry g = presentation();
    if (hidden_ || g.alpha <= 0)
        return;
    cairo_save(cr);
    AffineTransform t = AffineTransform::translation(-g.bounds.midX(), -g.bounds.midY())
                            .then(g.transform)
                            .then(AffineTransform::translation(g.center.x, g.center.y));
    // Cairo's fields run xx, yx, xy, yy, x0, y0, which matches this order.
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_transform(cr, &m);
    // Set after the transform, so the clip turns and scales with the view; the restore below lifts
    // it again for the siblings.
    if (clips_) {
        cairo_rectangle(cr, g.bounds.x(), g.bounds.y(), g.bounds.width(), g.bounds.height());
        cairo_clip(cr);
    }
    drawContent(cr, g);
    cairo_restore(cr);
}

void View::drawContent(cairo_t* cr, ViewGeometry const& g) {
    // The view and its subviews are painted into a group at full strength, and the alpha is
    // applied once to the result. At 0.5, an opaque subview thus does not let this view's
    // background show through it.
    cairo_push_group(cr);
    if (background_) {
        cairo_set_source_rgba(cr, background_->r, background_->g, background_->b, background_->a);
        cairo_rectangle(cr, g.bounds.x(), g.bounds.y(), g.bounds.width(), g.bounds.height());
        cairo_fill(cr);
    }
    // An image replaces the view's own drawing; the background stays beneath it and the subviews
    // go on top.
    if (auto image = contentImage()) {
        image->drawInRect(cr, g.bounds);
    } else if (!drawsNothing_) {
        // Keeps whatever drawRect() does to the context from reaching the subviews.
        cairo_save(cr);
        drawRect(cr, g.bounds);
        cairo_restore(cr);
    }
    for (auto const& s : subviews_)
        s->drawTree(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, g.alpha);
}

void View::renderInContext(cairo_t* cr) {
    // In this view's own coordinates: its position and transform are not applied.
    if (hidden_)
        return;
    cairo_save(cr);
    drawContent(cr, presentation());
    cairo_restore(cr);
}

// ---- layout attributes ----------------------------------------------------

bool View::setLayoutAttribute(std::string_view name, std::string_view value) {
    using namespace layout_values;
    // Names not listed go to the base class, whose false reports them as unknown.
    if (name == "frame")
        setFrame(parseRect(value));
    else if (name == "tag")
        setTag(parseInt(value));
    else if (name == "hidden")
        setHidden(parseBool(value));
    else if (name == "alpha")
        setAlpha(parseFloat(value));
    else if (name == "userInteractionEnabled")
        setUserInteractionEnabled(parseBool(value));
    else if (name == "multipleTouchEnabled")
        setMultipleTouchEnabled(parseBool(value));
    else if (name == "clipsToBounds")
        setClipsToBounds(parseBool(value));
    else if (name == "backgroundColor")
        setBackgroundColor(parseColor(value));
    else
        return Object::setLayoutAttribute(name, value);
    return true;
}

}  // namespace platform::ui
