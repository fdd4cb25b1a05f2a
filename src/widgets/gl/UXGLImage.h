#pragma once
// Two-face GL controls: the image (lights, deck faces), the button held lit
// while touched and the row button that only reports touches.

#include "widgets/gl/UXGLFaces.h"

class UXGLImage : public UXGLControl, public UXGLFaces {
public:
    using UXGLControl::UXGLControl;
    using Image = platform::ui::Image;
    using Button::setImage;

    void setValue(float v) override;
    // Replaces the value-0 face.
    void setImage(std::shared_ptr<Image> image);
    // State 0 replaces the value-0 face, 1 the other; other states are ignored.
    void changeImageForState(std::shared_ptr<Image> image, unsigned state);

    void awakeFromNib() override;
    void sceneLoad() override { loadFaces(*this); }
    void sceneRender() override { renderFaces(*this); }
};

// Value 1 while held: TouchDown, then TouchUpInside wherever the finger is
// lifted, or TouchCancel.
class UXGLButton : public UXGLImage {
public:
    using UXGLImage::UXGLImage;
    void touchesBegan(Touches const& touches, Event const& event) override;
    void touchesMoved(Touches const&, Event const&) override {}
    void touchesEnded(Touches const& touches, Event const& event) override;
    void touchesCancelled(Touches const& touches, Event const& event) override;
};

// TouchDown, then TouchUpInside on release and on cancel; the value is the
// screen's to set.
class UXGLRowButton : public UXGLImage {
public:
    using UXGLImage::UXGLImage;
    void touchesBegan(Touches const& touches, Event const& event) override;
    void touchesMoved(Touches const&, Event const&) override {}
    void touchesEnded(Touches const& touches, Event const& event) override;
    void touchesCancelled(Touches const& touches, Event const& event) override;
};
