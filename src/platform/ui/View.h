#pragma once
// The retained view tree. A view has bounds (its own coordinates), a centre
// in its superview's coordinates and a transform about that centre; its frame
// is derived. Views that draw themselves (drawRect) get a Cairo backing at the
// screen scale, redrawn after setNeedsDisplay; a view may carry a GL surface
// instead. Main thread only.

#include "platform/ui/Object.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Transition.h"
#include "platform/ui/Types.h"

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::gl {
class Surface;
}
namespace platform::runloop {
class Timer;
}

namespace platform::ui {

class Image;
class ViewController;
class Window;
class AnimationGroup;

// The animatable state of a view: what is set, or what is on screen.
struct ViewGeometry {
    Rect bounds;
    Point center;
    AffineTransform transform;
    float alpha = 1;
};

class View : public Object {
public:
    View();
    explicit View(Rect frame);
    ~View() override;

    std::uint64_t id() const { return id_; }

    // Geometry. Changes made inside an animation block animate.
    Rect frame() const;
    void setFrame(Rect frame);
    Rect bounds() const { return model_.bounds; }
    void setBounds(Rect bounds);
    Point center() const { return model_.center; }
    void setCenter(Point center);
    AffineTransform transform() const { return model_.transform; }
    void setTransform(AffineTransform t);
    float alpha() const { return model_.alpha; }
    void setAlpha(float alpha);
    // What is on screen now, animations included.
    ViewGeometry presentation() const;
    Rect presentationFrame() const;
    bool isAnimating() const { return !animations_.empty(); }

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isUserInteractionEnabled() const { return interaction_; }
    void setUserInteractionEnabled(bool on) { interaction_ = on; }
    // Off: a second finger on a view already touched is ignored.
    bool isMultipleTouchEnabled() const { return multipleTouch_; }
    void setMultipleTouchEnabled(bool on) { multipleTouch_ = on; }
    bool clipsToBounds() const { return clips_; }
    void setClipsToBounds(bool on) { clips_ = on; }
    std::optional<Color> backgroundColor() const { return background_; }
    void setBackgroundColor(std::optional<Color> c) { background_ = c; }

    // Tree.
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    std::vector<std::shared_ptr<View>> const& subviews() const { return subviews_; }
    // Moves view here from wherever it was, on top of the others.
    void addSubview(std::shared_ptr<View> const& view);
    void insertSubviewAt(std::shared_ptr<View> const& view, std::size_t index);
    void insertSubviewBelow(std::shared_ptr<View> const& view, View const& sibling);
    void insertSubviewAbove(std::shared_ptr<View> const& view, View const& sibling);
    void bringSubviewToFront(View const& view);
    void sendSubviewToBack(View const& view);
    void removeFromSuperview();
    // This view or the first descendant, depth first, with the tag.
    std::shared_ptr<View> viewWithTag(int tag);
    bool isDescendantOf(View const& other) const;
    Window* window() const;

    // Hooks.
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View&) {}
    virtual void willRemoveSubview(View&) {}
    virtual void layoutSubviews() {}
    void setNeedsLayout() { needsLayout_ = true; }
    void layoutIfNeeded();

    // Between coordinate spaces; null means the window's.
    AffineTransform transformToSuperview() const;
    AffineTransform transformToWindow() const;
    Point convertPointToView(Point p, View const* to) const;
    Point convertPointFromView(Point p, View const* from) const;
    Rect convertRectToView(Rect r, View const* to) const;
    Rect convertRectFromView(Rect r, View const* from) const;

    // Deepest visible, interactive view under p (own coordinates) or null.
    virtual std::shared_ptr<View> hitTest(Point p);
    virtual bool pointInside(Point p) const { return bounds().contains(p); }

    // Touches. By default passed to the controller whose view this is, else to the superview.
    virtual void touchesBegan(Touches const& touches, Event const& event);
    virtual void touchesMoved(Touches const& touches, Event const& event);
    virtual void touchesEnded(Touches const& touches, Event const& event);
    virtual void touchesCancelled(Touches const& touches, Event const& event);

    // Drawing. Override drawRect to draw; cr is in bounds coordinates (points).
    // A view whose drawing leaves its backing blank keeps none.
    virtual void drawRect(cairo_t* cr, Rect dirty);
    void setNeedsDisplay() { needsDisplay_ = true, drawsNothing_ = false; }
    bool needsDisplay() const { return needsDisplay_; }
    // Redraws the backing at scale when needed; true when it changed.
    bool displayIfNeeded(float scale);
    // The retained backing (null when the view draws nothing) and its change count.
    cairo_surface_t* backing() const { return backing_; }
    std::uint64_t backingVersion() const { return backingVersion_; }
    // Draws this view and its visible subviews into cr (at cr's current
    // transform, in this view's bounds coordinates), as the compositor would,
    // without GL surfaces.
    void renderInContext(cairo_t* cr);
    // An image the compositor shows stretched over the bounds instead of a backing.
    virtual std::shared_ptr<Image> contentImage() const { return nullptr; }

    // The GL layer, when this view has one; drawn over the bounds.
    std::shared_ptr<gl::Surface> const& glSurface() const { return glSurface_; }
    void setGlSurface(std::shared_ptr<gl::Surface> s) { glSurface_ = std::move(s); }

    // The transition running on this view, if any.
    std::shared_ptr<TransitionState> const& transition() const { return transition_; }
    // Ends it now: its done call runs.
    void endTransition();

    // The controller whose view this is (not owned).
    std::shared_ptr<ViewController> viewController() const { return controller_.lock(); }

    bool setLayoutAttribute(std::string_view name, std::string_view value) override;

private:
    friend class ViewController;
    friend class Animation;
    friend class AnimationGroup;
    friend class Window;
    friend class Transition;
    struct PropertyAnimation {
        int property;  // 0 bounds, 1 center, 2 transform, 3 alpha
        float from[6], to[6];
        double start, duration;
        int curve;
        std::shared_ptr<AnimationGroup> group;
    };
    void animateOrSet(int property, float const* to);
    void apply(ViewGeometry& g, int property, float const* v) const;
    void read(ViewGeometry const& g, int property, float* out) const;
    void setWindow(Window* w);
    void forward(int phase, Touches const& touches, Event const& event);
    void drawTree(cairo_t* cr);
    void drawContent(cairo_t* cr, ViewGeometry const& g);

    std::uint64_t id_;
    ViewGeometry model_;
    mutable std::vector<PropertyAnimation> animations_;
    bool hidden_ = false, interaction_ = true, multipleTouch_ = false, clips_ = false;
    bool needsDisplay_ = true, needsLayout_ = true, drawsNothing_ = false, baseDrew_ = false;
    int tag_ = 0;
    std::optional<Color> background_;
    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    Window* window_ = nullptr;
    std::weak_ptr<ViewController> controller_;
    cairo_surface_t* backing_ = nullptr;
    std::uint64_t backingVersion_ = 0;
    std::shared_ptr<gl::Surface> glSurface_;
    std::shared_ptr<TransitionState> transition_;
    std::function<void()> transitionDone_;
    std::shared_ptr<runloop::Timer> transitionTimer_;
};

}  // namespace platform::ui
