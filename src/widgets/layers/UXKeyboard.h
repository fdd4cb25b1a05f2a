/*
 * Offers two independent services on the same keyboard notices. An instance serves one view and
 * holds the binding, the place to restore and the calls to make afterwards. The static functions
 * let any shared object hear the notices through its own members, with no instance needed. Views
 * and observers are held weakly, so neither service keeps them alive.
 */
#pragma once
// Keeps one view clear of the on-screen keyboard: while the keyboard shows,
// the view shrinks by the keyboard's height (its top-left corner kept) or
// moves up by it, animated with the keyboard, and a stored call follows each
// keyboard animation. The view is not owned; destruction unbinds.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/timers/NXTargetAction.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Types.h"

namespace platform::ui {
class View;
}

class UXKeyboard {
public:
    using Notice = platform::ui::keyboard::NoticeInfo;
    static constexpr const char* kAnimationName = "ResizeForKeyboard";

    UXKeyboard() = default;
    ~UXKeyboard();
    // Not copyable: the registered observer holds this object's address, and a copied id would be
    // removed by both destructors.
    UXKeyboard(const UXKeyboard&) = delete;
    UXKeyboard& operator=(const UXKeyboard&) = delete;

    // Shrinking / moving; each replaces an earlier binding.
    void bindToViewHeight(const std::shared_ptr<platform::ui::View>& view);
    void bindToViewOrigin(const std::shared_ptr<platform::ui::View>& view);
    // Stops the notices but does not put the view back, and boundView() still returns it while it
    // lives. Calling it when nothing is bound is harmless.
    void unbind();
    // Replaces both stored calls. They run once the animation's duration has passed, and they need
    // no bound view.
    template <class T, class M>
    void addShowingHiddenNotificationsShowSelectorHideSelector(const std::shared_ptr<T>& target, M showSelector,
                                                               M hideSelector) {
        showingNotification_ = NXTargetAction::createWithTargetWithAction(target, showSelector);
        hidingNotification_ = NXTargetAction::createWithTargetWithAction(target, hideSelector);
    }

    // The observer's members hear the notices while it lives.
    template <class T>
    static void addShowHideNotificationsShowSelectorHideSelector(const std::shared_ptr<T>& observer,
                                                                 void (T::*show)(const Notice&),
                                                                 void (T::*hide)(const Notice&));
    // Takes the address the observer was registered with. A pointer to one of its base classes can
    // differ from that and would then find nothing.
    static void removeShowHideNotifications(const void* observer);
    static double keyboardAnimationDuration(const Notice& notice) { return notice.animationDuration; }
    static platform::ui::Rect keyboardFrameEndUser(const Notice& notice) { return notice.frameEnd; }

    void keyboardWillShow(const Notice& notice);
    void keyboardWillHide(const Notice& notice);

    std::shared_ptr<platform::ui::View> boundView() const { return boundView_.lock(); }
    bool boundToOrigin() const { return boundToOrigin_; }
    // The view's bounds when shrinking; when moving, its centre stored as the origin, with no
    // size.
    platform::ui::Rect originalViewBounds() const { return originalViewBounds_; }
    bool isShowing() const { return isShowing_; }
    int adjustOffset() const { return adjustOffset_; }
    // Added to the keyboard's height at the next show: a positive number clears more room, a
    // negative one less, as for a view that ends above the bottom of the screen.
    void setAdjustOffset(int points) { adjustOffset_ = points; }
    // Taken from the latest show notice, and 0 before the first.
    double animationDurationAfterOpening() const { return animationDurationAfterOpening_; }
    const std::shared_ptr<NXTargetAction>& showingNotification() const { return showingNotification_; }
    const std::shared_ptr<NXTargetAction>& hidingNotification() const { return hidingNotification_; }

private:
    void bind(const std::shared_ptr<platform::ui::View>& view, bool toOrigin);
    static void addObserverFor(const void* observer, std::uint64_t id);
    static void callAfter(const std::shared_ptr<NXTargetAction>& action, double seconds);

    std::weak_ptr<platform::ui::View> boundView_;
    bool boundToOrigin_ = false;
    platform::ui::Rect originalViewBounds_;
    bool isShowing_ = false;
    int adjustOffset_ = 0;
    double animationDurationAfterOpening_ = 0;
    std::shared_ptr<NXTargetAction> showingNotification_;
    std::shared_ptr<NXTargetAction> hidingNotification_;
    // 0 stands for no observer.
    std::uint64_t observer_ = 0;
    // Destroyed with this object. The observer holds it weakly and checks it before using its
    // plain pointer to us.
    std::shared_ptr<bool> live_ = std::make_shared<bool>(true);
};

template <class T>
void UXKeyboard::addShowHideNotificationsShowSelectorHideSelector(const std::shared_ptr<T>& observer,
                                                                  void (T::*show)(const Notice&),
                                                                  void (T::*hide)(const Notice&)) {
    // A strong pointer in the callback would keep the observer alive for as long as it stayed
    // registered.
    std::weak_ptr<T> weak = observer;
    auto id =
        platform::ui::keyboard::addObserver([weak, show, hide](platform::ui::keyboard::Notice n, const Notice& info) {
            // Holds the target for the length of the call, so it cannot be destroyed halfway
            // through its own member.
            auto target = weak.lock();
            if (!target)
                return;
            ((*target).*(n == platform::ui::keyboard::Notice::WillShow ? show : hide))(info);
        });
    // Filed by address so that removal needs just the pointer. Registering the same object twice
    // makes it hear each notice twice, and one removal ends both.
    addObserverFor(observer.get(), id);
}
