#pragma once
// A view whose bounds' origin (the content offset) moves under a drag or the
// wheel, with deceleration after a fling and, when paging, a snap to whole
// pages. A drag that starts on a subview takes the touch over after 10 points,
// cancelling the subview's touch, unless touchesShouldCancelInContentView says
// no (controls keep theirs). While dragging or decelerating the main run loop
// runs in its tracking mode.

#include "platform/ui/View.h"

#include <memory>

namespace platform::runloop {
class DisplayLink;
}

namespace platform::ui {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

class ScrollView : public View {
public:
    static constexpr float kTakeOverPoints = 10;
    static constexpr float kWheelStepPoints = 40;
    // Speed kept per millisecond of deceleration.
    static constexpr double kDecelerationRate = 0.998;

    ScrollView();
    explicit ScrollView(Rect frame);
    ~ScrollView() override;

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size s);
    Point contentOffset() const { return bounds().origin; }
    // Limited to 0 .. contentSize - bounds on each axis.
    void setContentOffset(Point p, bool animated = false);
    bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool on) { paging_ = on; }
    bool isScrollEnabled() const { return enabled_; }
    void setScrollEnabled(bool on) { enabled_ = on; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }

    virtual bool touchesShouldCancelInContentView(View& view);
    // Wheel steps (positive: towards the end of the content).
    void scrollByWheel(float dx, float dy);

    void touchesBegan(Touches const& touches, Event const& event) override;
    void touchesMoved(Touches const& touches, Event const& event) override;
    void touchesEnded(Touches const& touches, Event const& event) override;
    void touchesCancelled(Touches const& touches, Event const& event) override;
    bool setLayoutAttribute(std::string_view name, std::string_view value) override;

protected:
    // After every change of the content offset, before the delegate hears of it.
    virtual void didScroll() {}

private:
    friend class Window;
    Point clamp(Point p) const;
    void moveTo(Point p);
    void startMotion(bool paging, Point target);
    void stopMotion(bool notify);
    void step();
    template <class F>
    void tell(F f);

    Size contentSize_;
    bool paging_ = false, enabled_ = true, dragging_ = false, decelerating_ = false, animating_ = false;
    bool modePushed_ = false;
    Point touchStart_, offsetStart_, lastPoint_;
    double lastTime_ = 0;
    float vx_ = 0, vy_ = 0;
    Point target_;
    double motionTime_ = 0;
    std::shared_ptr<runloop::DisplayLink> link_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
};

}  // namespace platform::ui
