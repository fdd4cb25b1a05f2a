/*
 * Shows one of several controllers' views above a row of tabs and swaps them as the selection
 * changes. Each change of selection ends in showSelected(), which takes the old view out and puts
 * the new one in, with the appearance calls around each step. Controllers and selection may be set
 * before the view is loaded: showSelected() then does nothing, and viewDidLoad() catches up. The
 * bar keeps no state of its own but reads the controller's items and selection when it draws.
 */
#include "platform/ui/TabBarController.h"

#include "platform/ui/Image.h"
#include "platform/ui/LayoutHookView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"

namespace platform::ui {

// The bar: each tab's picture above its title, the selected one lit.
class TabBarView : public View {
public:
    explicit TabBarView(std::weak_ptr<TabBarController> owner) : owner_(std::move(owner)) {
        setBackgroundColor(Color{0.1f, 0.1f, 0.1f, 1});
    }
    void drawRect(cairo_t* cr, Rect dirty) override {
        View::drawRect(cr, dirty);
        auto o = owner_.lock();
        if (!o)
            return;
        for (int i = 0; i < int(o->items_.size()); ++i) {
            Rect r = o->rectForTab(i);
            bool lit = i == o->selected_;
            if (lit) {
                cairo_set_source_rgba(cr, 1, 1, 1, 0.15);
                cairo_rectangle(cr, r.x() + 2, r.y() + 2, r.width() - 4, r.height() - 4);
                cairo_fill(cr);
            }
            auto const& item = o->items_[std::size_t(i)];
            if (item.image) {
                if (cairo_surface_t* s = item.image->surface()) {
                    Size sz = item.image->size();
                    float side = 30;
                    cairo_save(cr);
                    cairo_translate(cr, r.midX() - side / 2, r.y() + 3);
                    // The first scale fits the image's size to a 30 x 30 square, stretching one
                    // that isn't square; the second turns surface pixels into size units. A
                    // 60-pixel surface of size 30 and scale 2 is drawn at 0.5, which gives 30.
                    cairo_scale(cr, side / sz.width, side / sz.height);
                    cairo_scale(cr, 1.0 / item.image->scale(), 1.0 / item.image->scale());
                    cairo_set_source_surface(cr, s, 0, 0);
                    cairo_paint_with_alpha(cr, lit ? 1.0 : 0.55);
                    cairo_restore(cr);
                }
            }
            Color c = lit ? Color{1, 1, 1, 1} : Color{0.6f, 0.6f, 0.6f, 1};
            text::draw(cr, item.title, Font::boldSystemFontOfSize(10), {r.x(), r.y() + 34, r.width(), 14},
                       TextAlignment::Center, c);
        }
    }
    // The tab is chosen by where the finger lifts, not where it landed.
    void touchesEnded(Touches const& touches, Event const&) override {
        auto o = owner_.lock();
        if (!o || touches.empty())
            return;
        Point p = touches.front()->locationInView(this);
        for (int i = 0; i < int(o->items_.size()); ++i)
            if (o->rectForTab(i).contains(p)) {
                o->tapTab(i);
                return;
            }
    }
    // These empty overrides keep View's own versions from running for touches on the bar.
    void touchesBegan(Touches const&, Event const&) override {}
    void touchesMoved(Touches const&, Event const&) override {}
    void touchesCancelled(Touches const&, Event const&) override {}

private:
    // Weak because the controller owns the bar; a strong pointer would form a cycle and keep both
    // alive.
    std::weak_ptr<TabBarController> owner_;
};

void TabBarController::loadView() {
    Size s = Screen::main().bounds().size;
    // The hook is stored in a view the controller owns, so it too must hold the controller weakly.
    // shared_from_this() needs the controller to be owned by a shared_ptr already.
    std::weak_ptr<TabBarController> self = std::static_pointer_cast<TabBarController>(shared_from_this());
    setView(std::make_shared<LayoutHookView>(Rect{0, 0, s.width, s.height}, [self] {
        if (auto o = self.lock())
            o->layout();
    }));
}

void TabBarController::viewDidLoad() {
    auto self = std::static_pointer_cast<TabBarController>(shared_from_this());
    content_ = std::make_shared<View>();
    content_->setClipsToBounds(true);
    bar_ = std::make_shared<TabBarView>(self);
    view()->addSubview(content_);
    view()->addSubview(bar_);
    // Frames come first, since showSelected() gives the incoming view the bounds of content_. No
    // view was on show before, hence the null.
    layout();
    showSelected(nullptr);
}

void TabBarController::viewWillAppear(bool) { layout(); }

void TabBarController::layout() {
    if (!isViewLoaded() || !bar_)
        return;
    Rect b = view()->bounds();
    // A view 480 high gives 431 to the content and puts the bar at y 431; one shorter than the bar
    // leaves the content no height rather than a negative one.
    content_->setFrame({0, 0, b.width(), std::max(0.f, b.height() - kBarHeight)});
    bar_->setFrame({0, b.height() - kBarHeight, b.width(), kBarHeight});
    bar_->setNeedsDisplay();
    if (auto top = selectedViewController(); top && top->isViewLoaded())
        top->view()->setFrame(content_->bounds());
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                          std::vector<TabBarItem> items) {
    // Looked up before the lists are replaced, and held so that the old controller outlives its
    // removal in showSelected().
    auto previous = selectedViewController();
    controllers_ = std::move(controllers);
    items_ = std::move(items);
    // Missing items become blank tabs and surplus ones are dropped, so both lists share the same
    // indices.
    items_.resize(controllers_.size());
    selected_ = controllers_.empty() ? -1 : 0;
    showSelected(previous);
}

void TabBarController::setSelectedIndex(int index) {
    if (index < 0 || index >= int(controllers_.size()) || index == selected_)
        return;
    auto previous = selectedViewController();
    selected_ = index;
    showSelected(previous);
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    return selected_ >= 0 && selected_ < int(controllers_.size()) ? controllers_[std::size_t(selected_)] : nullptr;
}

Rect TabBarController::rectForTab(int index) const {
    if (!bar_ || controllers_.empty())
        return {};
    float w = bar_->bounds().width() / float(controllers_.size());
    return {w * float(index), 0, w, kBarHeight};
}

void TabBarController::tapTab(int index) {
    if (index < 0 || index >= int(controllers_.size()))
        return;
    // A shared copy, so the controller stays alive for both delegate calls even if the delegate
    // replaces the list.
    auto target = controllers_[std::size_t(index)];
    auto d = delegate();
    if (d && !d->tabBarControllerShouldSelectViewController(*this, *target))
        return;
    // Changes nothing when the tab is already selected, yet the delegate is still asked and told.
    setSelectedIndex(index);
    if (d)
        d->tabBarControllerDidSelectViewController(*this, *target);
}

void TabBarController::showSelected(std::shared_ptr<ViewController> const& previous) {
    if (!isViewLoaded() || !content_)
        return;
    auto incoming = selectedViewController();
    // The two are equal when a new list starts with the controller already on show; its view then
    // stays where it is.
    if (previous && previous != incoming && previous->isViewLoaded()) {
        previous->viewWillDisappear(false);
        previous->view()->removeFromSuperview();
        previous->viewDidDisappear(false);
    }
    // A view already inside content_ is on show, so it gets no second round of appearance calls.
    if (incoming && (!incoming->isViewLoaded() || incoming->view()->superview() != content_)) {
        auto v = incoming->view();
        v->setFrame(content_->bounds());
        incoming->viewWillAppear(false);
        content_->addSubview(v);
        incoming->viewDidAppear(false);
    }
    bar_->setNeedsDisplay();
}

}  // namespace platform::ui
