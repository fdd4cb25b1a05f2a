#include "libraries/mediabrowser/MediaTableBarButton.h"

#include "platform/ui/Text.h"

using namespace platform::ui;

namespace {
// The bar's own face, under a clear tint.
constexpr Color kFace{0.22f, 0.22f, 0.24f, 1};
}  // namespace

MediaTableBarButton::MediaTableBarButton(std::optional<Color> tint, std::string title, std::function<void()> action)
    : title_(std::move(title)) {
    content_ = std::make_shared<Button>(Rect{0, 0, widthForTitle(title_, fontSize_), kHeight});
    content_->setTitle(title_, ControlState::Normal);
    content_->setTitleColor(Color{1, 1, 1, 1}, ControlState::Normal);
    content_->setFont(Font::systemFontOfSize(fontSize_));
    content_->addTarget(
        nullptr,
        [action = std::move(action)](Control&) {
            if (action)
                action();
        },
        ControlEvent::TouchUpInside);
    buttonView_ = std::make_shared<View>(content_->frame());
    buttonView_->setBackgroundColor(std::nullopt);
    buttonView_->addSubview(content_);
    setTint(tint);
}

MediaTableBarButton::~MediaTableBarButton() { buttonView_->removeFromSuperview(); }

float MediaTableBarButton::widthForTitle(std::string const& title, float fontSize) {
    return text::measure(title, Font::systemFontOfSize(fontSize)).width + kPadding;
}

void MediaTableBarButton::resize() {
    content_->setFont(Font::systemFontOfSize(fontSize_));
    Rect f = content_->frame();
    Rect sized{f.x(), f.y(), widthForTitle(title_, fontSize_), f.height()};
    content_->setFrame(sized);
    Rect v = buttonView_->frame();
    buttonView_->setFrame({v.x(), v.y(), sized.width(), sized.height()});
}

void MediaTableBarButton::setTitle(std::string title) {
    title_ = std::move(title);
    content_->setTitle(title_, ControlState::Normal);
    resize();
}

void MediaTableBarButton::setTint(std::optional<Color> tint) {
    tint_ = tint;
    content_->setBackgroundColor(tint ? *tint : kFace);
    content_->setNeedsDisplay();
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
