/*
 * Swaps the faces of two-face controls at run time and turns touches into values and events. A new
 * image becomes a texture at once when the control has a view; otherwise it waits for sceneLoad.
 * The button changes its value before it sends an event, so targets read the new state, while the
 * row button leaves the value alone.
 */
#include "widgets/gl/UXGLImage.h"

#include "widgets/gl/UXGLView.h"

using namespace platform::ui;

void UXGLImage::setValue(float v) { setFaceValue(*this, v); }

void UXGLImage::setImage(std::shared_ptr<Image> image) { changeImageForState(std::move(image), ControlState::Normal); }

void UXGLImage::changeImageForState(std::shared_ptr<Image> image, unsigned state) {
    if (state != ControlState::Normal && state != ControlState::Highlighted)
        return;
    // Clears the button's own image for this state, so the view layer doesn't draw it as well.
    Button::setImage(nullptr, state);
    auto view = uxglView();
    // Made before the image is moved away below.
    auto texture = view ? view->textureFromImage(image) : nullptr;
    if (state == ControlState::Normal) {
        originalNormalImage_ = std::move(image);
        // Without a view the old texture stays until loadFaces replaces it.
        if (view)
            normalTexture_ = std::move(texture);
    } else {
        originalHilightedImage_ = std::move(image);
        if (view)
            hilightedTexture_ = std::move(texture);
    }
}

void UXGLImage::awakeFromNib() {
    UXGLControl::awakeFromNib();
    takeFaces(*this);
}

void UXGLButton::touchesBegan(Touches const&, Event const&) {
    if (!isEnabled())
        return;
    setValue(1);
    sendActionsForControlEvents(ControlEvent::TouchDown);
}

void UXGLButton::touchesEnded(Touches const&, Event const&) {
    if (!isEnabled())
        return;
    setValue(0);
    sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

void UXGLButton::touchesCancelled(Touches const&, Event const&) {
    if (!isEnabled())
        return;
    setValue(0);
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

void UXGLRowButton::touchesBegan(Touches const&, Event const&) {
    if (isEnabled())
        sendActionsForControlEvents(ControlEvent::TouchDown);
}

void UXGLRowButton::touchesEnded(Touches const&, Event const&) {
    if (isEnabled())
        sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

void UXGLRowButton::touchesCancelled(Touches const&, Event const&) {
    // Sent for a cancel too, so a target that waits for the release after TouchDown needs no
    // separate case.
    if (isEnabled())
        sendActionsForControlEvents(ControlEvent::TouchUpInside);
}
