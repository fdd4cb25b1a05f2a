/*
 * Lays out, draws and answers modal questions as views that fill the window. Showing a question
 * enters it in a shared list that owns it and adds it to the window; a touch that begins and ends
 * on the same button leads to pressButtonAtIndex(), which undoes both and then tells the delegate.
 * Drawing and hit testing each compute the layout afresh from the texts and displayOrder(), so
 * they agree without stored geometry.
 */
#include "platform/ui/AlertView.h"

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// Created on first use. These strong references keep a question alive while it shows, and the back
// is the topmost one.
std::vector<std::shared_ptr<QuestionView>>& shown() {
    static std::vector<std::shared_ptr<QuestionView>> s;
    return s;
}

constexpr float kGap = 8;
Font const kTitleFont = Font::boldSystemFontOfSize(17);
Font const kMessageFont = Font::systemFontOfSize(15);
Font const kButtonFont = Font::boldSystemFontOfSize(17);

void roundedRect(cairo_t* cr, Rect r, double radius) {
    double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // Without a fresh subpath, cairo would draw a line from any current point to the first arc.
    // The straight edges come from cairo joining each arc to the next.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

}  // namespace

QuestionView::QuestionView(std::optional<std::string> title, std::string message,
                           std::weak_ptr<QuestionViewDelegate> delegate)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
    // A starting size that lets the rect queries work before a window is known; showIn() replaces
    // it with the window's bounds.
    setFrame(Screen::main().bounds());
    setMultipleTouchEnabled(true);
}

QuestionView::~QuestionView() = default;

std::vector<std::shared_ptr<QuestionView>> QuestionView::showing() { return shown(); }

void QuestionView::show() { showIn(Application::shared().keyWindow().get()); }

void QuestionView::showInView(View const& view) {
    Window* w = view.window();
    if (w == nullptr)
        w = Application::shared().keyWindow().get();
    showIn(w);
}

void QuestionView::showIn(Window* window) {
    if (visible_)
        return;
    visible_ = true;
    auto self = std::static_pointer_cast<QuestionView>(shared_from_this());
    // Listed before the window check, so a question without a window still counts as showing and
    // can be answered or dismissed from code.
    shown().push_back(self);
    if (window == nullptr)
        return;
    window->cancelAllTouches();
    setFrame(window->bounds());
    setNeedsDisplay();
    window->addSubview(self);
}

void QuestionView::pressButtonAtIndex(int index) {
    if (!visible_)
        return;
    // Cleared before the delegate is called, so a second press from inside it returns above and
    // one showing gives one answer.
    visible_ = false;
    // The list and the superview may hold the last references; this one keeps the object alive
    // until the delegate has returned.
    auto self = std::static_pointer_cast<QuestionView>(shared_from_this());
    std::erase(shown(), self);
    removeFromSuperview();
    if (auto d = delegate_.lock())
        d->questionViewClickedButtonAtIndex(*this, index);
}

void QuestionView::dismissAllUnanswered() {
    // The list is read anew each round, since a delegate may show or answer other questions while
    // it hears of this one.
    while (!shown().empty()) {
        auto top = shown().back();
        shown().pop_back();
        top->visible_ = false;
        // Forgets a press under way, so a touch that ends later finds no button to answer with.
        top->pressing_ = -1;
        top->removeFromSuperview();
        if (auto d = top->delegate_.lock())
            d->questionViewDismissedUnanswered(*top);
    }
}

// ---- layout -----------------------------------------------------------------

QuestionView::Layout QuestionView::layout() const {
    // Stacks everything from y = 0 first, because the panel's top depends on its height, which is
    // known only at the end; place() then moves the rects to their final position.
    Layout l;
    Rect b = bounds();
    float inner = kPanelWidth - 2 * kMargin;
    float y = kMargin;
    if (title_) {
        Size s = text::measure(*title_, kTitleFont, inner);
        l.title = {kMargin, y, inner, std::ceil(s.height)};
        y += l.title.height() + kGap;
    }
    if (!message_.empty()) {
        Size s = text::measure(message_, kMessageFont, inner);
        l.message = {kMargin, y, inner, std::ceil(s.height)};
        y += l.message.height() + kGap;
    }
    y += kGap;
    l.buttons.resize(buttons_.size());
    for (int i : displayOrder()) {
        // The order decides the position, the index decides the slot. displayOrder() must
        // therefore give each index exactly once and within range.
        l.buttons[std::size_t(i)] = {kMargin, y, inner, kButtonHeight};
        y += kButtonHeight + kGap;
    }
    // Takes back the gap after the last button. Two buttons and no text: y runs 12, 20, 72, 124,
    // and the height is 124 + 12 - 8 = 128.
    float h = y + kMargin - kGap;
    float x = b.x() + std::floor((b.width() - kPanelWidth) / 2);
    // In a 320 by 480 window that panel gets x = 18 and a top of 176 when centred, or 352 at the
    // foot.
    float top = atFoot() ? b.y() + b.height() - h : b.y() + std::floor((b.height() - h) / 2);
    l.panel = {x, top, kPanelWidth, h};
    auto place = [&](Rect& r) { r.origin = {r.x() + x, r.y() + top}; };
    place(l.title), place(l.message);
    for (auto& r : l.buttons)
        place(r);
    return l;
}

Rect QuestionView::panelRect() const { return layout().panel; }

Rect QuestionView::buttonRect(int index) const {
    auto l = layout();
    return index >= 0 && std::size_t(index) < l.buttons.size() ? l.buttons[std::size_t(index)] : Rect{};
}

int QuestionView::buttonAt(Point p) const {
    auto l = layout();
    for (std::size_t i = 0; i < l.buttons.size(); ++i)
        if (l.buttons[i].contains(p))
            return int(i);
    return -1;
}

// ---- touches: every one is ours while we show --------------------------------

std::shared_ptr<View> QuestionView::hitTest(Point) {
    if (isHidden())
        return nullptr;
    return std::static_pointer_cast<View>(shared_from_this());
}

void QuestionView::touchesBegan(Touches const& touches, Event const&) {
    if (touches.empty())
        return;
    // The first touch alone decides; -1 means it began outside the buttons, and lifting it then
    // answers nothing.
    pressing_ = buttonAt(touches.front()->locationInView(this));
    setNeedsDisplay();
}

// Sliding off a button changes neither pressing_ nor the highlight; what counts is where the touch
// lifts.
void QuestionView::touchesMoved(Touches const&, Event const&) {}

void QuestionView::touchesEnded(Touches const& touches, Event const&) {
    int was = pressing_;
    // Reset before the press is reported, because the delegate may show this question again.
    pressing_ = -1;
    setNeedsDisplay();
    if (touches.empty() || was < 0)
        return;
    if (buttonAt(touches.front()->locationInView(this)) == was)
        pressButtonAtIndex(was);
}

void QuestionView::touchesCancelled(Touches const&, Event const&) {
    pressing_ = -1;
    setNeedsDisplay();
}

// ---- drawing ------------------------------------------------------------------

void QuestionView::drawRect(cairo_t* cr, Rect) {
    Rect b = bounds();
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
    cairo_fill(cr);
    auto l = layout();
    roundedRect(cr, l.panel, 10);
    cairo_set_source_rgba(cr, 0.12, 0.16, 0.28, 0.96);
    // Keeps the path, so the same outline can be stroked next.
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    Color white{1, 1, 1, 1};
    if (title_)
        text::draw(cr, *title_, kTitleFont, l.title, TextAlignment::Center, white, true);
    if (!message_.empty())
        text::draw(cr, message_, kMessageFont, l.message, TextAlignment::Center, white, true);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        Rect r = l.buttons[i];
        roundedRect(cr, r, 6);
        bool cancel = cancel_ && *cancel_ == int(i);
        // Pressed wins over cancel: a held cancel button brightens from 0.22 to 0.55.
        double shade = int(i) == pressing_ ? 0.55 : cancel ? 0.22 : 0.34;
        cairo_set_source_rgba(cr, shade, shade + 0.04, shade + 0.14, 1);
        cairo_fill(cr);
        text::draw(cr, buttons_[i], kButtonFont, r, TextAlignment::Center, white);
    }
}

// ---- alert ----------------------------------------------------------------------

AlertView::AlertView(std::optional<std::string> title, std::string message,
                     std::weak_ptr<QuestionViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : QuestionView(std::move(title), std::move(message), std::move(delegate)) {
    std::optional<int> cancel;
    if (cancelButtonTitle) {
        cancel = 0;
        // Moves the others up by one: cancel with two further buttons gives cancel 0 and the
        // others 1 and 2.
        otherButtonTitles.insert(otherButtonTitles.begin(), std::move(*cancelButtonTitle));
    }
    setButtons(std::move(otherButtonTitles), cancel);
}

// With cancel at 0 and two more buttons the order is 1, 2, 0; without cancel it is the plain index
// order.
std::vector<int> AlertView::displayOrder() const {
    std::vector<int> order;
    int n = int(buttonTitles().size());
    for (int i = 0; i < n; ++i)
        if (!cancelButtonIndex() || i != *cancelButtonIndex())
            order.push_back(i);
    if (cancelButtonIndex())
        order.push_back(*cancelButtonIndex());
    return order;
}

}  // namespace platform::ui
