#pragma once
// The look of films and meters: one image (the whole strip, or the meter
// fully lit) as a texture, the sizes read from the button states, and the
// part of it drawn now.

#include "widgets/gl/UXGLControl.h"

class UXGLStrip {
public:
    using Image = platform::ui::Image;
    using Rect = platform::ui::Rect;
    using Size = platform::ui::Size;

    std::shared_ptr<Image> const& originalNormalImage() const { return originalNormalImage_; }
    void setOriginalNormalImage(std::shared_ptr<Image> i) { originalNormalImage_ = std::move(i); }
    std::shared_ptr<UXGLTexture> const& normalTexture() const { return normalTexture_; }
    void setNormalTexture(std::shared_ptr<UXGLTexture> t) { normalTexture_ = std::move(t); }
    Size fullSize() const { return fullSize_; }
    void setFullSize(Size s) { fullSize_ = s; }
    Size firstSize() const { return firstSize_; }
    void setFirstSize(Size s) { firstSize_ = s; }
    Rect mappingRect() const { return mappingRect_; }
    void setMappingRect(Rect r) { mappingRect_ = r; }

protected:
    ~UXGLStrip() = default;
    // The texture through the control's view; the image is let go.
    void loadStrip(UXGLControl const& control);
    static Size sizeOf(std::shared_ptr<Image> const& image) { return image ? image->size() : Size{}; }

    std::shared_ptr<Image> originalNormalImage_;
    std::shared_ptr<UXGLTexture> normalTexture_;
    Size fullSize_;
    Size firstSize_;
    Rect mappingRect_;
};
