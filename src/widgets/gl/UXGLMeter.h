#pragma once
// A segment meter: the lit part of the full meter image, whole segments,
// from the left when wider than high, else from the bottom. Fed every frame,
// so an unchanged value costs one comparison.

#include "widgets/gl/UXGLControl.h"

class UXGLMeter : public UXGLControl {
public:
    using Rect = platform::ui::Rect;
    using Size = platform::ui::Size;
    using UXGLControl::UXGLControl;

    // Limited to 0..1. A segment of zero size lights nothing.
    void setValue(float v) override;
    void awakeFromNib() override;
    void sceneLoad() override;
    void sceneRender() override;

    std::shared_ptr<Image> const& originalNormalImage() const { return originalNormalImage_; }
    void setOriginalNormalImage(std::shared_ptr<Image> i) { originalNormalImage_ = std::move(i); }
    std::shared_ptr<UXGLTexture> const& normalTexture() const { return normalTexture_; }
    void setNormalTexture(std::shared_ptr<UXGLTexture> t) { normalTexture_ = std::move(t); }
    Size fullSize() const { return fullSize_; }
    void setFullSize(Size s) { fullSize_ = s; }
    Size firstSize() const { return firstSize_; }
    void setFirstSize(Size s) { firstSize_ = s; }
    // In the control's coordinates and in image points alike.
    Rect mappingRect() const { return mappingRect_; }
    void setMappingRect(Rect r) { mappingRect_ = r; }

private:
    std::shared_ptr<Image> originalNormalImage_;
    std::shared_ptr<UXGLTexture> normalTexture_;
    Size fullSize_;
    Size firstSize_;
    Rect mappingRect_;
};
