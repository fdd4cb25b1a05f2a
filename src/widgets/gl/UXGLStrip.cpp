/*
 * Uploads the strip image through the control's view, then drops it even without one.
 */
#include "widgets/gl/UXGLStrip.h"

#include "widgets/gl/UXGLView.h"

void UXGLStrip::loadStrip(UXGLControl const& control) {
    if (auto view = control.uxglView())
        normalTexture_ = view->textureFromImage(originalNormalImage_);
    originalNormalImage_.reset();
}
