/*
 * Follows the keyboard's show and hide notices in two separate ways. A bound UXKeyboard saves its
 * view's place on show, moves or shrinks the view inside an animation, and puts the saved place
 * back on hide. Other objects register through the header's template, and their observer ids are
 * kept here by address until removeShowHideNotifications() is called.
 */
#include "widgets/layers/UXKeyboard.h"

#include <cmath>
#include <map>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "widgets/views/UXViewExtension.h"

namespace keyboard = platform::ui::keyboard;
using platform::ui::Animation;
using platform::ui::Rect;

namespace {

// Made on first use. The address is just a key and is never followed; one observer may have
// several ids under it.
std::map<const void*, std::vector<std::uint64_t>>& observers() {
    static std::map<const void*, std::vector<std::uint64_t>> all;
    return all;
}

bool statusBarIsLandscape() {
    // Without a key window the screen counts as portrait.
    auto window = platform::ui::Application::shared().keyWindow();
    return window && platform::ui::Orientation::isLandscape(window->orientation());
}

}  // namespace

UXKeyboard::~UXKeyboard() { unbind(); }

void UXKeyboard::addObserverFor(const void* observer, std::uint64_t id) { observers()[observer].push_back(id); }

// Removes all the ids of this observer together; for an unknown one it does nothing.
void UXKeyboard::removeShowHideNotifications(const void* observer) {
    auto it = observers().find(observer);
    if (it == observers().end())
        return;
    for (auto id : it->second)
        keyboard::removeObserver(id);
    observers().erase(it);
}

void UXKeyboard::bindToViewHeight(const std::shared_ptr<platform::ui::View>& view) { bind(view, false); }

void UXKeyboard::bindToViewOrigin(const std::shared_ptr<platform::ui::View>& view) { bind(view, true); }

void UXKeyboard::bind(const std::shared_ptr<platform::ui::View>& view, bool toOrigin) {
    // Dropping the old observer first keeps one at most, so a notice is not handled twice after a
    // second bind.
    unbind();
    boundView_ = view;
    boundToOrigin_ = toOrigin;
    // A notice already on its way when we go finds the token gone.
    std::weak_ptr<bool> live = live_;
    UXKeyboard* self = this;
    observer_ = keyboard::addObserver([live, self](keyboard::Notice n, const Notice& info) {
        if (live.expired())
            return;
        if (n == keyboard::Notice::WillShow)
            self->keyboardWillShow(info);
        else
            self->keyboardWillHide(info);
    });
}

void UXKeyboard::unbind() {
    if (observer_ != 0)
        keyboard::removeObserver(observer_);
    observer_ = 0;
}

void UXKeyboard::callAfter(const std::shared_ptr<NXTargetAction>& action, double seconds) {
    if (!action)
        return;
    // The timer's copy keeps the action alive until it fires, even if this object is destroyed or
    // given other calls meanwhile.
    platform::runloop::RunLoop::main().scheduleTimer(seconds, false, [action] { action->performCall(); });
}

void UXKeyboard::keyboardWillShow(const Notice& notice) {
    Rect end = keyboardFrameEndUser(notice);
    // In landscape the frame's width is taken as the keyboard's height. A height of 216.5 is cut
    // to 216, and with an adjustOffset_ of -49 the lift is 167.
    float height = std::trunc(statusBarIsLandscape() ? end.width() : end.height());
    float lift = height + float(adjustOffset_);
    auto view = boundView_.lock();
    animationDurationAfterOpening_ = keyboardAnimationDuration(notice);
    // The view may be gone by now; the stored call is still scheduled and isShowing_ still
    // changes.
    if (view) {
        Animation::beginAnimations(kAnimationName);
        Animation::setAnimationDuration(animationDurationAfterOpening_);
    }
    callAfter(showingNotification_, animationDurationAfterOpening_);
    if (view) {
        if (boundToOrigin_) {
            auto centre = view->center();
            // When moving, the rectangle's origin holds the view's centre and its size stays zero;
            // keyboardWillHide() reads it back the same way.
            originalViewBounds_ = Rect{centre.x, centre.y, 0, 0};
            view->setCenter({centre.x, centre.y - lift});
        } else {
            originalViewBounds_ = view->bounds();
            Rect shrunk = originalViewBounds_;
            shrunk.size.height -= lift;
            UXViewExtension::setTopLeftBounds(*view, shrunk);
        }
        Animation::commitAnimations();
    }
    isShowing_ = true;
}

void UXKeyboard::keyboardWillHide(const Notice& notice) {
    double duration = keyboardAnimationDuration(notice);
    callAfter(hidingNotification_, duration);
    if (auto view = boundView_.lock()) {
        Animation::beginAnimations(kAnimationName);
        Animation::setAnimationDuration(duration);
        // The saved place is restored as it was, so any change to the view's centre or bounds
        // while the keyboard showed is overwritten. boundToOrigin_ tells which kind of place was
        // saved.
        if (boundToOrigin_)
            view->setCenter({originalViewBounds_.x(), originalViewBounds_.y()});
        else
            UXViewExtension::setTopLeftBounds(*view, originalViewBounds_);
        Animation::commitAnimations();
    }
    // Changes as the hide animation starts, not when it has finished.
    isShowing_ = false;
}
