/*
 * Creates a controller's view on first request and keeps the view's weak link back to its
 * controller up to date. view() runs loadView(), falls back to a plain view, sets the link, then
 * calls viewDidLoad(). A layout file supplies the view through setView() while loadView() is
 * running. Touch handlers that are not overridden go through pass() to the view's superview.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace platform::ui {

ViewController::~ViewController() = default;

std::shared_ptr<View> ViewController::view() {
    if (!view_) {
        loadView();
        if (!view_)
            view_ = std::make_shared<View>(Screen::main().bounds());
        // The link needs a controller owned by a shared_ptr; otherwise lock() gives null and the
        // view stays unlinked.
        if (auto self = weak_from_this().lock())
            view_->controller_ = std::static_pointer_cast<ViewController>(self);
        // view_ is set by now, so viewDidLoad() can call view() without starting a second load.
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    // The old view may already belong to another controller, whose link must survive.
    if (view_ && view_->controller_.lock().get() == this)
        view_->controller_.reset();
    view_ = std::move(view);
    if (auto self = weak_from_this().lock(); view_ && self)
        view_->controller_ = std::static_pointer_cast<ViewController>(self);
}

bool ViewController::setLayoutAttribute(std::string_view name, std::string_view value) {
    if (name != "nibName")
        return Object::setLayoutAttribute(name, value);
    setNibName(std::string(value));
    return true;
}

void ViewController::loadView() {
    if (nibName_.empty())
        return;
    LayoutLoader::load(nibName_, *this);
    if (!view_)
        throw LayoutError(nibName_, 0, "the layout does not set the controller's view");
}

namespace {
void pass(ViewController& c, int phase, Touches const& t, Event const& e) {
    // Asking isViewLoaded() first keeps a touch from loading the view through view().
    auto v = c.isViewLoaded() ? c.view()->superview() : nullptr;
    if (!v)
        return;
    if (phase == 0)
        v->touchesBegan(t, e);
    else if (phase == 1)
        v->touchesMoved(t, e);
    else if (phase == 2)
        v->touchesEnded(t, e);
    else
        v->touchesCancelled(t, e);
}
}  // namespace

void ViewController::touchesBegan(Touches const& t, Event const& e) { pass(*this, 0, t, e); }
void ViewController::touchesMoved(Touches const& t, Event const& e) { pass(*this, 1, t, e); }
void ViewController::touchesEnded(Touches const& t, Event const& e) { pass(*this, 2, t, e); }
void ViewController::touchesCancelled(Touches const& t, Event const& e) { pass(*this, 3, t, e); }

}  // namespace platform::ui
