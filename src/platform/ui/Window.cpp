/*
 * Runs a view tree's touches, drawing and orientation. touchDown() hit-tests a finger and stores
 * an Active entry under its id; later moves, lifts and cancels look that entry up, update its
 * Touch and send it through deliver(). Drawing goes through compose(), whose result present()
 * copies to the desktop window and snapshot() reads back. Orientation changes end in
 * fitToOrientation(), which resizes the window, the root view and the desktop window together.
 * Handlers can call back into the window while a touch is being delivered, so the order of map
 * changes and deliveries matters.
 */
#include "platform/ui/Window.h"

#include <vector>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace platform::ui {

// Touch positions are kept in window points; a null view returns them unconverted.
Point Touch::locationInView(View const* v) const { return v ? v->convertPointFromView(location_, nullptr) : location_; }
Point Touch::previousLocationInView(View const* v) const {
    return v ? v->convertPointFromView(previous_, nullptr) : previous_;
}

Touches Event::touchesForView(View const& v) const {
    Touches out;
    for (auto const& t : allTouches)
        if (t->view().get() == &v)
            out.push_back(t);
    return out;
}

Window::Window() : View(Screen::main().bounds()) { setWindow(this); }

// The pending did-rotate is called off, and the compositor, whose context draws into the desktop
// window, goes before that window.
Window::~Window() {
    if (rotation_)
        rotation_->invalidate();
    compositor_.reset();
    if (sdl_ != nullptr)
        SDL_DestroyWindow(sdl_);
}

// Setting the same controller again returns early, so it gets no second round of appear calls. A
// null controller takes the old view out and leaves the window without a root.
void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (root_ == controller)
        return;
    if (root_ && root_->isViewLoaded()) {
        auto old = root_->view();
        root_->viewWillDisappear(false);
        old->removeFromSuperview();
        root_->viewDidDisappear(false);
    }
    root_ = std::move(controller);
    if (!root_)
        return;
    auto v = root_->view();
    root_->orientation_ = orientation_;
    // The frame is set before viewWillAppear(), so the controller already finds its view at the
    // window's size.
    v->setFrame(bounds());
    root_->viewWillAppear(false);
    addSubview(v);
    root_->viewDidAppear(false);
}

// The window must be owned by a shared_ptr, since shared_from_this() throws otherwise. Once the
// desktop window is open, further calls do nothing.
void Window::makeKeyAndVisible() {
    if (sdl_ != nullptr)
        return;
    gl::Context::shared();  // the window takes the surfaces' pixel format
    float s = Screen::main().scale();
    // SDL gets the size in points times the scale: 320 x 480 points at scale 2 ask for 640 x 960.
    sdl_ = SDL_CreateWindow("OrbelDJ", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(bounds().width() * s),
                            int(bounds().height() * s), SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (sdl_ == nullptr)
        throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
    Application::shared().addWindow(std::static_pointer_cast<Window>(shared_from_this()));
}

Compositor& Window::compositor() {
    if (!compositor_)
        compositor_ = std::make_unique<Compositor>();
    return *compositor_;
}

void Window::compose() { compositor().compose(*this, bounds().size, Screen::main().scale()); }

void Window::present() {
    compose();
    if (sdl_ == nullptr)
        return;
    // The composed frame onto the window's own framebuffer, then shown.
    auto& c = compositor();
    c.context().makeCurrent(sdl_);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl_, &w, &h);
    gl::Context::fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, 0);
    glViewport(0, 0, w, h);
    // Scissoring or blending left on from composing would clip the copy or mix it with the old
    // contents.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The projection maps the window to a unit square with y running down, so (0, 0) is the top
    // left corner.
    glOrthof(0, 1, 1, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    auto const& tex = c.target().colour();
    GLfloat v[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    // The frame is turned upside down on the way: the top left corner (0, 0) samples (0, maxV) and
    // the bottom left (0, 1) samples (0, 0), because texture rows start at the bottom.
    GLfloat t[8] = {0, tex.maxV(), tex.maxU(), tex.maxV(), 0, 0, tex.maxU(), 0};
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex.id());
    glColor4f(1, 1, 1, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, v);
    glTexCoordPointer(2, GL_FLOAT, 0, t);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(sdl_);
    // Makes the shared context current again in place of the compositor's.
    gl::Context::shared().makeCurrent();
}

// Composes afresh and needs no desktop window, so it also works headless.
std::shared_ptr<Image> Window::snapshot() {
    compose();
    auto& c = compositor();
    return Image::withRgba(c.readRgba(), c.widthPixels(), c.heightPixels(), Screen::main().scale());
}

// ---- touches ----------------------------------------------------------------

Event Window::eventFor(Touch const& t) const {
    Event e;
    e.timestamp = t.timestamp();
    for (auto const& [id, a] : touches_)
        if (!a.ignored)
            e.allTouches.push_back(a.touch);
    return e;
}

// A touch that hit no view, or is ignored, stays in the map but reaches no handler.
void Window::deliver(Active& a, TouchPhase phase) {
    if (a.ignored || !a.receiver)
        return;
    auto keep = a.receiver;  // the receiver may leave the tree while handling
    // A copy of the pointer, because a handler may cancel touches and so erase the entry that a
    // refers to.
    auto touch = a.touch;
    Touches one{touch};
    Event e = eventFor(*touch);
    switch (phase) {
        case TouchPhase::Began: keep->touchesBegan(one, e); break;
        case TouchPhase::Moved: keep->touchesMoved(one, e); break;
        case TouchPhase::Ended: keep->touchesEnded(one, e); break;
        default: keep->touchesCancelled(one, e); break;
    }
}

void Window::touchDown(std::uint64_t finger, Point p) {
    // A finger that goes down twice without a lift has its first touch cancelled, so that receiver
    // is not left waiting for an end.
    if (touches_.contains(finger))
        touchCancel(finger);
    double now = runloop::RunLoop::main().now();
    auto hit = hitTest(convertPointFromView(p, nullptr));
    Active a;
    a.start = p;
    a.touch = std::make_shared<Touch>();
    a.touch->id_ = ++touchSerial_;
    a.touch->window_ = this;
    a.touch->location_ = a.touch->previous_ = p;
    a.touch->timestamp_ = now;
    a.touch->phase_ = TouchPhase::Began;
    a.touch->view_ = hit;
    a.receiver = hit;
    // A view without multiple touch takes one finger at a time. A second finger on it is ignored
    // until it lifts, even if the first lifts earlier.
    if (hit && !hit->isMultipleTouchEnabled())
        for (auto const& [id, other] : touches_)
            if (!other.ignored && other.receiver == hit)
                a.ignored = true;
    if (hit) {
        float dx = p.x - last_.where.x, dy = p.y - last_.where.y;
        // A tap continues a series when it lands on the same view, soon enough after the last lift
        // and close enough to where that happened. The second quick tap thus gets 1 + 1 = 2, and a
        // tap on another view starts again at 1.
        bool again = last_.view.lock() == hit && now - last_.time <= Touch::kMultiTapSeconds &&
                     std::hypot(dx, dy) <= Touch::kMultiTapPoints;
        a.touch->tapCount_ = again ? last_.count + 1 : 1;
        // The search starts above the hit view, since a scroll view hit directly is already the
        // receiver. Disabled scroll views are passed over in favour of one further out.
        for (View* v = hit->superview().get(); v != nullptr; v = v->superview().get())
            if (auto* sv = dynamic_cast<ScrollView*>(v); sv != nullptr && sv->isScrollEnabled()) {
                a.scroller = std::static_pointer_cast<View>(sv->shared_from_this());
                break;
            }
    }
    // The entry is stored before delivery so that the event built in eventFor() includes the new
    // touch. References into a std::map stay valid when other fingers are added.
    auto& stored = touches_[finger] = std::move(a);
    deliver(stored, TouchPhase::Began);
}

void Window::touchMove(std::uint64_t finger, Point p) {
    auto it = touches_.find(finger);
    if (it == touches_.end())
        return;
    Active& a = it->second;
    Touch& t = *a.touch;
    // A report without movement sends nothing and keeps the previous point.
    if (t.location_ == p)
        return;
    t.previous_ = t.location_;
    t.location_ = p;
    t.timestamp_ = runloop::RunLoop::main().now();
    t.phase_ = TouchPhase::Moved;
    if (auto scroller = a.scroller.lock(); scroller && !a.ignored) {
        auto& sv = static_cast<ScrollView&>(*scroller);
        // The distance is measured from where the finger went down, not from the last move, so
        // slow drags add up: 3 points across and 4 down make 5.
        if (std::hypot(p.x - a.start.x, p.y - a.start.y) > ScrollView::kTakeOverPoints) {
            // Cleared before asking, so the question is put once per touch. If the scroll view
            // declines, the receiver keeps the finger until it lifts.
            a.scroller.reset();
            if (a.receiver && sv.touchesShouldCancelInContentView(*a.receiver)) {
                // The scroll view takes the finger from where it went down.
                t.phase_ = TouchPhase::Cancelled;
                deliver(a, TouchPhase::Cancelled);
                a.receiver = scroller;
                t.view_ = scroller;
                Point now = t.location_;
                // The scroll view is first given a Began at the starting point, then the Moved at
                // the end of this method. A finger down at y = 100 and now at 112 gives it a move
                // from 100 to 112, so none of the distance is lost.
                t.location_ = t.previous_ = a.start;
                t.phase_ = TouchPhase::Began;
                deliver(a, TouchPhase::Began);
                t.previous_ = a.start;
                t.location_ = now;
                t.phase_ = TouchPhase::Moved;
            }
        }
    }
    deliver(a, TouchPhase::Moved);
}

void Window::touchUp(std::uint64_t finger, Point p) {
    auto it = touches_.find(finger);
    if (it == touches_.end())
        return;
    // The touch is moved into a local so that it outlives its map entry if a handler clears the
    // map.
    Active a = std::move(it->second);
    Touch& t = *a.touch;
    // The last step is folded into the Ended touch; no separate Moved is sent for it.
    if (t.location_ != p)
        t.previous_ = t.location_, t.location_ = p;
    t.timestamp_ = runloop::RunLoop::main().now();
    t.phase_ = TouchPhase::Ended;
    deliver(a, TouchPhase::Ended);
    // Erased by key, not by iterator, because the handler may have removed the entry already.
    touches_.erase(finger);
    // The next touchDown() compares itself with this lift. Ignored fingers do not count as taps.
    if (!a.ignored)
        last_ = {t.view_, t.timestamp_, t.location_, t.tapCount_};
}

void Window::touchCancel(std::uint64_t finger) {
    auto it = touches_.find(finger);
    // A touch whose end is being delivered (a sheet shown by a touch-up
    // action cancels every touch) ends by itself.
    if (it == touches_.end() || !it->second.touch)
        return;
    Active a = std::move(it->second);
    // Erased before delivery, so a handler that cancels touches again does not find this one.
    touches_.erase(it);
    if (!a.touch)
        return;  // a touch ending now, whose receiver cancels all touches
    a.touch->phase_ = TouchPhase::Cancelled;
    a.touch->timestamp_ = runloop::RunLoop::main().now();
    deliver(a, TouchPhase::Cancelled);
    // A cancelled touch breaks a tap series; the next tap counts from 1.
    last_ = {};
}

void Window::releaseViews() {
    if (rotation_)
        rotation_->invalidate();
    rotation_.reset();
    // The entries hold their receivers strongly, so views would outlive the tree if these stayed.
    touches_.clear();
    last_ = {};
    while (!subviews().empty())
        subviews().back()->removeFromSuperview();
    root_.reset();
}

void Window::cancelAllTouches() {
    // The ids are copied first, because touchCancel() erases from the map being walked. An id that
    // a handler has removed meanwhile is skipped there.
    std::vector<std::uint64_t> fingers;
    for (auto const& [finger, a] : touches_)
        fingers.push_back(finger);
    for (auto finger : fingers)
        touchCancel(finger);
}

void Window::wheel(Point p, float dx, float dy) {
    // Unlike the search in touchDown(), this one includes the hit view itself. Without an enabled
    // scroll view on the way up, the wheel does nothing.
    for (auto v = hitTest(convertPointFromView(p, nullptr)); v; v = v->superview())
        if (auto* sv = dynamic_cast<ScrollView*>(v.get()); sv != nullptr && sv->isScrollEnabled())
            return sv->scrollByWheel(dx, dy);
}

// ---- orientation ------------------------------------------------------------

void Window::fitToOrientation() {
    Rect portrait = Screen::main().bounds();
    // Landscape swaps the sides: 320 x 480 becomes 480 x 320.
    Rect b = Orientation::isLandscape(orientation_) ? Rect{0, 0, portrait.height(), portrait.width()} : portrait;
    setFrame(b);
    // A root view that is not loaded yet is left alone, since view() would load it here.
    if (root_ && root_->isViewLoaded())
        root_->view()->setFrame(b);
    if (sdl_ != nullptr) {
        float s = Screen::main().scale();
        SDL_SetWindowSize(sdl_, int(b.width() * s), int(b.height() * s));
    }
}

void Window::setOrientation(int orientation) {
    if (orientation < 1 || orientation > 4)
        return;
    orientation_ = orientation;
    // The controller's copy changes before the resize, so code run by the new frame reads the new
    // orientation.
    if (root_)
        root_->orientation_ = orientation;
    fitToOrientation();
}

bool Window::rotateTo(int to) {
    if (to < 1 || to > 4 || to == orientation_)
        return false;
    if (root_ && !root_->shouldAutorotateToInterfaceOrientation(to))
        return false;
    int from = orientation_;
    // Turning again before the timer fires drops the earlier did-rotate. Going 1 to 3 to 2 quickly
    // reports only the one from 3.
    if (rotation_)
        rotation_->invalidate(), rotation_.reset();
    // Called while the window still has its old size and orientation.
    if (root_)
        root_->willRotateToInterfaceOrientationDuration(to, kRotationSeconds);
    setOrientation(to);
    // A weak pointer, so the timer does not keep a replaced controller alive.
    std::weak_ptr<ViewController> weak = root_;
    rotation_ = runloop::RunLoop::main().scheduleTimer(
        kRotationSeconds, false,
        [weak, from] {
            if (auto c = weak.lock())
                c->didRotateFromInterfaceOrientation(from);
        },
        runloop::Mode::Common);
    return true;
}

namespace {
// Quarter turns of the device, counter-clockwise.
constexpr int kLeftOf[5] = {0, 3, 4, 2, 1};
// Indexed by the current orientation, with slot 0 as filler because the codes start at 1. Right
// turns run 1, 4, 2, 3 and back to 1; the left table runs the same ring backwards, so one undoes
// the other.
constexpr int kRightOf[5] = {0, 4, 3, 1, 2};
}  // namespace

bool Window::turnLeft() { return rotateTo(kLeftOf[orientation_]); }
bool Window::turnRight() { return rotateTo(kRightOf[orientation_]); }

}  // namespace platform::ui
