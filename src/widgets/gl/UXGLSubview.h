#pragma once
// A grouping view of the GL scene: its own scene elements are drawn while it
// is visible, moved to its origin.

#include "widgets/gl/UXGLScene.h"

class UXGLSubview : public platform::ui::View, public UXGLSceneElement {
public:
    using View::View;

    std::shared_ptr<UXGLView> uxglView() const { return uxglView_.lock(); }
    void setUxglView(std::shared_ptr<UXGLView> const& view) override { uxglView_ = view; }
    std::vector<std::shared_ptr<View>> const& glSubviews() const { return scene_.views(); }
    void setGlSubviews(std::vector<std::shared_ptr<View>> views) { scene_.setViews(std::move(views)); }

    void sceneLoad() override { scene_.collect(*this, uxglView()); }
    void sceneRender() override { scene_.render(); }

private:
    UXGLScene scene_;
    std::weak_ptr<UXGLView> uxglView_;
};
