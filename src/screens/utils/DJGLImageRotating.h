#pragma once
// The glow that turns while a tempo analysis runs: rotationSpeed degrees per
// drawn frame about its centre, so a hidden glow stands still.

#include "widgets/gl/UXGLImage.h"

class DJGLImageRotating : public UXGLImage {
public:
    using UXGLImage::UXGLImage;

    float rotationSpeed() const { return rotationSpeed_; }
    void setRotationSpeed(float degrees) { rotationSpeed_ = degrees; }
    float rotationPos() const { return rotationPos_; }

    void sceneRender() override;

private:
    float rotationSpeed_ = 0;
    float rotationPos_ = 0;
};
