/*
 * Turns a control's normal and highlighted images into two textures and draws the one its value
 * selects. takeFaces stores the images; loadFaces uploads them later through the control's view
 * and then lets them go, view or not.
 */
#include "widgets/gl/UXGLFaces.h"

#include "widgets/gl/UXGLView.h"

void UXGLFaces::setFaceValue(UXGLControl& control, float v) {
    // 0.3 gives 1, and so does NaN, which never equals 0.
    float face = v == 0 ? 0.f : 1.f;
    if (face != control.value())
        control.setCurrentValue(face);
}

void UXGLFaces::takeFaces(UXGLControl& control) {
    auto images = control.takeStateImages();
    originalNormalImage_ = std::move(images.normal);
    originalHilightedImage_ = std::move(images.highlighted);
}

void UXGLFaces::loadFaces(UXGLControl const& control) {
    if (auto view = control.uxglView()) {
        normalTexture_ = view->textureFromImage(originalNormalImage_);
        hilightedTexture_ = view->textureFromImage(originalHilightedImage_);
    }
    originalNormalImage_.reset();
    originalHilightedImage_.reset();
}

void UXGLFaces::renderFaces(UXGLControl const& control) const {
    float k = control.isEnabled() ? 1.f : UXGLTint::kDisabled;
    UXGLTint tint(k, k, k, 1);
    auto const& face = control.value() == 0 ? normalTexture_ : hilightedTexture_;
    // A face without a texture draws nothing.
    if (face)
        face->drawRect(control.bounds());
}
