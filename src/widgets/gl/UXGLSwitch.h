/*
 * Joins a control with the two-face drawing: waking takes the images, scene load makes textures of
 * them and rendering picks one by value.
 */
#pragma once
// A two-face switch: a touch toggles it and sends ValueChanged.

#include "widgets/gl/UXGLFaces.h"

class UXGLSwitch : public UXGLControl, public UXGLFaces {
public:
    using UXGLControl::UXGLControl;
    using Image = platform::ui::Image;

    void setValue(float v) override;
    void awakeFromNib() override;
    void sceneLoad() override { loadFaces(*this); }
    void sceneRender() override { renderFaces(*this); }

    void touchesBegan(Touches const& touches, Event const& event) override;
    // Moves and releases do nothing, as the toggle happens at touch down.
    void touchesMoved(Touches const&, Event const&) override {}
    void touchesEnded(Touches const&, Event const&) override {}
};
