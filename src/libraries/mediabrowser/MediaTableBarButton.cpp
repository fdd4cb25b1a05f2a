/*
 * Builds a bar button from three nested parts: a segmented control that takes the press, a plain
 * view around it, and a bar button item that carries this view. A new title or orientation goes
 * through resize, which measures the title again and passes the new size outwards from the control
 * to the item.
 */
#include "libraries/mediabrowser/MediaTableBarButton.h"

#include "platform/ui/Text.h"

using namespace platform::ui;

MediaTableBarButton::MediaTableBarButton(std::optional<Color> tint, std::string title, std::function<void()> action)
    : title_(std::move(title)) {
    content_ = std::make_shared<SegmentedControl>(Rect{0, 0, widthForTitle(title_, fontSize_), kHeight},
                                                  std::vector<std::string>{title_});
    // A momentary segment does not stay selected, so pressing it again counts as a change and runs
    // the action again.
    content_->setMomentary(true);
    content_->setSegmentedControlStyle(SegmentedControlStyle::Bar);
    content_->addTarget(
        nullptr,
        [action = std::move(action)](Control&) {
            if (action)
                action();
        },
        ControlEvent::ValueChanged);
    buttonView_ = std::make_shared<View>(content_->frame());
    buttonView_->setBackgroundColor(std::nullopt);
    buttonView_->addSubview(content_);
    barButton_ = BarButtonItem::withCustomView(buttonView_);
    barButton_->setFrame({{0, 0}, barButton_->fittingSize()});
    setTint(tint);
}

MediaTableBarButton::~MediaTableBarButton() {
    // The views are shared and a navigation bar may still hold them, so they are taken out of it
    // here and do not outlast the button on screen.
    barButton_->removeFromSuperview();
    buttonView_->removeFromSuperview();
}

float MediaTableBarButton::widthForTitle(std::string const& title, float fontSize) {
    // A title that measures 38 points gives a width of 53.
    return text::measure(title, Font::systemFontOfSize(fontSize)).width + kPadding;
}

void MediaTableBarButton::resize() {
    Rect f = content_->frame();
    Rect sized{f.x(), f.y(), widthForTitle(title_, fontSize_), f.height()};
    content_->setFrame(sized);
    Rect v = buttonView_->frame();
    buttonView_->setFrame({v.x(), v.y(), sized.width(), sized.height()});
    // The order matters: the wrapper has its new size before the item receives it again, and the
    // item's fitting size is asked for last.
    barButton_->setCustomView(buttonView_);
    Rect b = barButton_->frame();
    barButton_->setFrame({b.origin, barButton_->fittingSize()});
}

void MediaTableBarButton::setTitle(std::string title) {
    title_ = std::move(title);
    content_->setTitleForSegmentAtIndex(title_, 0);
    resize();
}

void MediaTableBarButton::setTint(std::optional<Color> tint) {
    tint_ = tint;
    content_->setTintColor(tint);
}

void MediaTableBarButton::setUserInteractionEnabled(bool on) {
    buttonView_->setUserInteractionEnabled(on);
    buttonView_->setAlpha(on ? 1.0f : 0.5f);
    content_->setAlpha(on ? 1.0f : 0.5f);
}

void MediaTableBarButton::updateOnOrientationChange(bool large) {
    fontSize_ = large ? 13 : 12;
    resize();
}
