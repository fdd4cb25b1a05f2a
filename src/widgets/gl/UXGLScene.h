#pragma once
// What the GL view draws: scene elements (GL controls and grouping views)
// among its subviews, and the list each owner collects of them once.

#include "platform/ui/View.h"

#include <memory>
#include <vector>

class UXGLView;

class UXGLSceneElement {
public:
    virtual ~UXGLSceneElement() = default;
    virtual void setUxglView(std::shared_ptr<UXGLView> const& view) = 0;
    virtual void sceneLoad() = 0;
    // Drawn with the origin at the element's top-left corner.
    virtual void sceneRender() = 0;
};

// The direct scene elements of one owner, in subview order.
class UXGLScene {
public:
    using View = platform::ui::View;

    std::vector<std::shared_ptr<View>> const& views() const { return views_; }
    // Keeps the scene elements among views.
    void setViews(std::vector<std::shared_ptr<View>> views);
    // The scene elements among parent's subviews, each given owner and loaded.
    void collect(View const& parent, std::shared_ptr<UXGLView> const& owner);
    // Visible elements in order, each translated to its frame's origin.
    void render() const;
    void clear() { views_.clear(), elements_.clear(); }

private:
    std::vector<std::shared_ptr<View>> views_;
    std::vector<UXGLSceneElement*> elements_;
};
