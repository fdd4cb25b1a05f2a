#pragma once
// Slides a view between a visible and a hidden frame with a view animation,
// telling the view's controller before and after. Holds its view and
// controller until dismiss(). Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/Types.h"

namespace platform::ui {
class View;
class ViewController;
}  // namespace platform::ui

// What a controller hears of its view's slides; each one only when the
// controller answers it.
class NXViewAnimatorAnnouncements {
public:
    virtual ~NXViewAnimatorAnnouncements() = default;
    virtual void viewAnimatorWillShowView() {}
    virtual void viewAnimatorDidShowView() {}
    virtual void viewAnimatorWillHideView() {}
    virtual void viewAnimatorDidHideView() {}
    virtual bool answersViewAnimatorWillShowView() const { return false; }
    virtual bool answersViewAnimatorDidShowView() const { return false; }
    virtual bool answersViewAnimatorWillHideView() const { return false; }
    virtual bool answersViewAnimatorDidHideView() const { return false; }
};

class NXViewAnimator : public std::enable_shared_from_this<NXViewAnimator> {
    struct Key {};

public:
    using Rect = platform::ui::Rect;
    using ViewPtr = std::shared_ptr<platform::ui::View>;
    using ControllerPtr = std::shared_ptr<platform::ui::ViewController>;
    enum class Announcement { WillShow, DidShow, WillHide, DidHide };
    static constexpr double kDefaultDuration = 0.25;

    // init: visible, 0.25 s, no view.
    explicit NXViewAnimator(Key);
    ~NXViewAnimator();
    NXViewAnimator(const NXViewAnimator&) = delete;
    NXViewAnimator& operator=(const NXViewAnimator&) = delete;

    // The view's current frame is the visible one; the hidden one is that
    // moved by the offsets. The view starts hidden there.
    void initForViewControllerSlidingHorizontalAndVertical(const ControllerPtr& controller, float horizontal,
                                                           float vertical);
    void initForViewSlidingHorizontalAndVertical(const ViewPtr& view, float horizontal, float vertical);

    // Creators: hidden one height below or above, one width right or left.
    static std::shared_ptr<NXViewAnimator> createForViewControllerSlidingBottom(const ControllerPtr& controller);
    static std::shared_ptr<NXViewAnimator> createForViewControllerSlidingTop(const ControllerPtr& controller);
    static std::shared_ptr<NXViewAnimator> createForViewControllerSlidingRight(const ControllerPtr& controller);
    static std::shared_ptr<NXViewAnimator> createForViewControllerSlidingLeft(const ControllerPtr& controller);
    static std::shared_ptr<NXViewAnimator> createForViewSlidingBottom(const ViewPtr& view);
    static std::shared_ptr<NXViewAnimator> createForViewSlidingTop(const ViewPtr& view);
    static std::shared_ptr<NXViewAnimator> createForViewSlidingRight(const ViewPtr& view);
    static std::shared_ptr<NXViewAnimator> createForViewSlidingLeft(const ViewPtr& view);
    static std::shared_ptr<NXViewAnimator> createForViewControllerSlidingHorizontalAndVertical(
        const ControllerPtr& controller, float horizontal, float vertical);
    static std::shared_ptr<NXViewAnimator> createForViewSlidingHorizontalAndVertical(const ViewPtr& view,
                                                                                     float horizontal, float vertical);
    // Both frames left zero for the caller to set.
    static std::shared_ptr<NXViewAnimator> createForViewController(const ControllerPtr& controller);
    static std::shared_ptr<NXViewAnimator> createForView(const ViewPtr& view);

    const ViewPtr& view() const { return view_; }
    void setView(ViewPtr view) { view_ = std::move(view); }
    const ControllerPtr& viewController() const { return viewController_; }
    void setViewController(ControllerPtr controller) { viewController_ = std::move(controller); }
    Rect rectWhenVisible() const { return rectWhenVisible_; }
    void setRectWhenVisible(Rect r) { rectWhenVisible_ = r; }
    Rect rectWhenHidden() const { return rectWhenHidden_; }
    void setRectWhenHidden(Rect r) { rectWhenHidden_ = r; }
    // The state asked for last, not whether the slide has ended.
    bool visible() const { return visible_; }
    // "%08X" of a serial number of the run.
    const std::string& animationId() const { return animationId_; }
    void setAnimationId(std::string id) { animationId_ = std::move(id); }
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    // Not 0: an animated hide starts that much later; a show meanwhile cancels it.
    double additionalTimeBeforeHide() const { return additionalTimeBeforeHide_; }
    void setAdditionalTimeBeforeHide(double seconds) { additionalTimeBeforeHide_ = seconds; }

    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    void setVisible(bool visible) { setVisibleAnimating(visible, true); }
    // The same state again does nothing; without animation no announcement.
    void setVisibleAnimating(bool visible, bool animating);
    void delayedHide();
    // The end of the latest slide: did-show or did-hide by the state then.
    void animationDidStop();
    void sendAnnounce(Announcement announcement) const;
    void setFrameToShow();
    void setFrameToHide();
    // Lets go of the view and the controller; a pending hide and the end of a
    // running slide then do nothing.
    void dismiss();

private:
    static std::shared_ptr<NXViewAnimator> make();
    void slide(Rect to);
    void cancelDelayedHide();

    ViewPtr view_;
    ControllerPtr viewController_;
    Rect rectWhenVisible_;
    Rect rectWhenHidden_;
    bool visible_ = true;
    std::string animationId_;
    double animationDuration_ = kDefaultDuration;
    double additionalTimeBeforeHide_ = 0.0;
    std::shared_ptr<platform::runloop::Timer> pendingHide_;
    std::uint64_t slide_ = 0;  // only the latest slide's end counts
};
