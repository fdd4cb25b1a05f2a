/*
 * Holds the pair of images and the pair of textures that two-face controls share, as a mixin next
 * to UXGLControl. The control passes itself to the protected steps, since this class has no link
 * to it: takeFaces on waking, loadFaces on scene load, renderFaces for each drawing.
 */
#pragma once
// Two faces, one for value 0 and one for any other value, stretched over the
// control's bounds; dimmed while the control is disabled.

#include "widgets/gl/UXGLControl.h"

class UXGLFaces {
public:
    using Image = platform::ui::Image;

    std::shared_ptr<Image> const& originalNormalImage() const { return originalNormalImage_; }
    void setOriginalNormalImage(std::shared_ptr<Image> i) { originalNormalImage_ = std::move(i); }
    std::shared_ptr<Image> const& originalHilightedImage() const { return originalHilightedImage_; }
    void setOriginalHilightedImage(std::shared_ptr<Image> i) { originalHilightedImage_ = std::move(i); }
    std::shared_ptr<UXGLTexture> const& normalTexture() const { return normalTexture_; }
    void setNormalTexture(std::shared_ptr<UXGLTexture> t) { normalTexture_ = std::move(t); }
    std::shared_ptr<UXGLTexture> const& hilightedTexture() const { return hilightedTexture_; }
    void setHilightedTexture(std::shared_ptr<UXGLTexture> t) { hilightedTexture_ = std::move(t); }

protected:
    // Protected and not virtual, so nobody outside can delete a control through a UXGLFaces
    // pointer.
    ~UXGLFaces() = default;
    // Stores 0 for 0, else 1.
    static void setFaceValue(UXGLControl& control, float v);
    void takeFaces(UXGLControl& control);
    void loadFaces(UXGLControl const& control);
    void renderFaces(UXGLControl const& control) const;

    // Waiting for loadFaces, which clears both.
    std::shared_ptr<Image> originalNormalImage_, originalHilightedImage_;
    std::shared_ptr<UXGLTexture> normalTexture_, hilightedTexture_;
};
