#pragma once
// The one GL surface that carries every GL-drawn control. Made from a layout
// file only: its context, framebuffer and fixed GL state are set up when the
// file has given it its frame (awakeFromNib). The framebuffer keeps that size
// until rebuildFrameBuffer or a new context. startupScene collects the scene
// once; drawFrame clears to black, draws it and hands it to the compositor.
// Main thread only.

#include "platform/gl/Surface.h"
#include "platform/runloop/RunLoop.h"
#include "widgets/gl/UXGLScene.h"
#include "widgets/gl/UXGLTexture.h"

#include <memory>
#include <string_view>
#include <vector>

class UXGLView : public platform::ui::View {
public:
    using Image = platform::ui::Image;

    // For the layout registry; nothing is set up before awakeFromNib.
    UXGLView() = default;
    ~UXGLView() override;

    static float deviceOrScreenScale();

    void awakeFromNib() override;
    void startupScene();
    void drawFrame();
    // Renders the scene; subclasses do their own work first, then call this.
    virtual void updateScene();

    // The cached texture of this very image object, or a new one; null for
    // no image, no context or a failed upload.
    std::shared_ptr<UXGLTexture> textureFromImage(std::shared_ptr<Image> const& image);
    // A resource image by name without extension ("@2x" on a scale-2 screen
    // when there is one).
    std::shared_ptr<UXGLTexture> textureFromImageNamed(std::string_view name);

    void setFramebuffer();
    void createFramebuffer();
    void deleteFramebuffer();
    bool presentFramebuffer();
    // The next frame makes a new framebuffer of the current bounds.
    void rebuildFrameBuffer() { deleteFramebuffer(); }

    // Not owned: contexts live for the process (gl::Context::shared() or one
    // sharing its textures). Null: nothing is drawn.
    platform::gl::Context* context() const { return context_; }
    void setContext(platform::gl::Context* context);
    int framebufferWidth() const { return framebufferWidth_; }
    int framebufferHeight() const { return framebufferHeight_; }
    // The framebuffer, also the view's GL layer; null when there is none.
    std::shared_ptr<platform::gl::Surface> const& framebuffer() const { return framebuffer_; }

    // An own display link drawing every frame; unused by the application.
    void startAnimation();
    void stopAnimation();
    bool animating() const { return animating_; }
    void setAnimating(bool on) { animating_ = on; }
    std::shared_ptr<platform::runloop::DisplayLink> const& displayLink() const { return displayLink_; }
    void setDisplayLink(std::shared_ptr<platform::runloop::DisplayLink> link) { displayLink_ = std::move(link); }

    std::vector<std::shared_ptr<UXGLTexture>> const& textures() const { return textures_; }
    void setTextures(std::vector<std::shared_ptr<UXGLTexture>> t) { textures_ = std::move(t); }
    std::vector<std::shared_ptr<View>> const& glSubviews() const { return scene_.views(); }
    void setGlSubviews(std::vector<std::shared_ptr<View>> views) { scene_.setViews(std::move(views)); }

    // The framebuffer is not rebuilt when the view is laid out.
    void layoutSubviews() override {}

private:
    platform::gl::Context* context_ = nullptr;
    std::shared_ptr<platform::gl::Surface> framebuffer_;
    int framebufferWidth_ = 0;
    int framebufferHeight_ = 0;
    std::shared_ptr<platform::runloop::DisplayLink> displayLink_;
    bool animating_ = false;
    bool setUp_ = false;
    std::vector<std::shared_ptr<UXGLTexture>> textures_;
    UXGLScene scene_;
};
