/*
 * Collects the drawable subviews of an owner and draws them in order. Grouping views collect their
 * own in sceneLoad, so loading and drawing go down the tree.
 */
#include "widgets/gl/UXGLScene.h"

#include "platform/gl/Context.h"

void UXGLScene::setViews(std::vector<std::shared_ptr<View>> views) {
    clear();
    for (auto& v : views)
        if (auto* e = dynamic_cast<UXGLSceneElement*>(v.get())) {
            // A raw pointer, kept alive by the view at the same index in views_.
            elements_.push_back(e);
            views_.push_back(std::move(v));
        }
}

void UXGLScene::collect(View const& parent, std::shared_ptr<UXGLView> const& owner) {
    setViews(parent.subviews());
    for (auto* e : elements_) {
        // Comes first because sceneLoad makes textures through this view.
        e->setUxglView(owner);
        e->sceneLoad();
    }
}

void UXGLScene::render() const {
    for (std::size_t i = 0; i < views_.size(); ++i) {
        View const& v = *views_[i];
        if (v.isHidden())
            continue;
        auto origin = v.frame().origin;
        glPushMatrix();
        glTranslatef(origin.x, origin.y, 0);
        elements_[i]->sceneRender();
        glPopMatrix();
    }
}
