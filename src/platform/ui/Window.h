#pragma once
// The window: the root of a view tree, the touches on it, its composed frame
// and the simulated device's orientation. Portrait shows 320 x 480 points,
// landscape 480 x 320, at the screen's scale. Headless until shown.

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <map>
#include <memory>

struct SDL_Window;

namespace platform::runloop {
class Timer;
}

namespace platform::ui {

class Compositor;
class Image;
class ViewController;

class Window : public View {
public:
    static constexpr double kRotationSeconds = 0.3;

    // Portrait, the screen's size.
    Window();
    ~Window() override;

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // Puts the controller's view over the whole window; it will and did appear.
    void setRootViewController(std::shared_ptr<ViewController> controller);
    // At the application's end: lets go of the root controller and every
    // view, telling no one (no disappearing, no cancelled touches).
    void releaseViews();
    // Opens a desktop window showing this one (SDL; offscreen under SDL_VIDEODRIVER=offscreen).
    void makeKeyAndVisible();
    SDL_Window* sdlWindow() const { return sdl_; }

    // Composes the tree into the window's frame.
    void compose();
    // Composes and shows the frame in the desktop window, when open.
    void present();
    // The composed frame at the screen's scale.
    std::shared_ptr<Image> snapshot();
    Compositor& compositor();

    // Fingers, in window points. Ids are the caller's: the mouse is one, each
    // SDL finger another.
    void touchDown(std::uint64_t finger, Point p);
    void touchMove(std::uint64_t finger, Point p);
    void touchUp(std::uint64_t finger, Point p);
    void touchCancel(std::uint64_t finger);
    void cancelAllTouches();
    std::size_t activeTouches() const { return touches_.size(); }
    // Wheel steps at p go to the innermost scroll view under it.
    void wheel(Point p, float dx, float dy);

    int orientation() const { return orientation_; }
    // Sets the orientation and size at once, asking no one (start-up).
    void setOrientation(int orientation);
    // Asks the root controller; then will-rotate, the new size, and did-rotate
    // kRotationSeconds later. False when refused or already there.
    bool rotateTo(int orientation);
    // Ctrl+Left and Ctrl+Right: the device a quarter turn.
    bool turnLeft();
    bool turnRight();

private:
    struct Active {
        std::shared_ptr<Touch> touch;
        std::shared_ptr<View> receiver;
        std::weak_ptr<View> scroller;  // a scroll view that may take the touch over
        Point start;
        bool ignored = false;
    };
    void deliver(Active& a, TouchPhase phase);
    Event eventFor(Touch const& t) const;
    void fitToOrientation();

    std::shared_ptr<ViewController> root_;
    std::unique_ptr<Compositor> compositor_;
    SDL_Window* sdl_ = nullptr;
    std::map<std::uint64_t, Active> touches_;
    struct LastTap {
        std::weak_ptr<View> view;
        double time = -1e9;
        Point where;
        int count = 0;
    } last_;
    std::uint64_t touchSerial_ = 0;
    int orientation_ = 1;
    std::shared_ptr<runloop::Timer> rotation_;
};

}  // namespace platform::ui
