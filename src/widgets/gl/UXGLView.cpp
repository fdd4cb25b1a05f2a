/*
 * Keeps a GL context and a framebuffer in device pixels, and for each drawFrame clears it, renders
 * the scene and presents the result. While context_ is null, drawing, uploading and framebuffer
 * calls return without touching GL. setFramebuffer makes the context current and creates a missing
 * framebuffer, so dropping the framebuffer is enough to get one of the current bounds on the next
 * frame.
 */
#include "widgets/gl/UXGLView.h"

#include "platform/ui/Screen.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <stdexcept>

namespace gl = platform::gl;

// The framebuffer goes while context_ is still set, since deleteFramebuffer does nothing without
// it. The SDL check skips the unbinding once video has been shut down.
UXGLView::~UXGLView() {
    stopAnimation();
    deleteFramebuffer();
    if (context_ != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0 && context_->isCurrent())
        SDL_GL_MakeCurrent(nullptr, nullptr);
    context_ = nullptr;
    scene_.clear();
}

float UXGLView::deviceOrScreenScale() { return platform::ui::Screen::main().scale(); }

void UXGLView::awakeFromNib() {
    View::awakeFromNib();
    if (setUp_)
        return;
    // Set before the GL check, so a view awakened without GL does not try again on a second call.
    setUp_ = true;
    if (!gl::Context::available())
        return;  // no GL here: the view stays blank
    context_ = &gl::Context::shared();
    setFramebuffer();
    // Fixed state for the whole run. Premultiplied textures still blend with
    // source alpha.
    glShadeModel(GL_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

// shared_from_this requires the view to be owned by a shared_ptr already.
void UXGLView::startupScene() { scene_.collect(*this, std::static_pointer_cast<UXGLView>(shared_from_this())); }

void UXGLView::drawFrame() {
    setFramebuffer();
    if (!framebuffer_)
        return;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    updateScene();
    presentFramebuffer();
}

void UXGLView::updateScene() { scene_.render(); }

std::shared_ptr<UXGLTexture> UXGLView::textureFromImage(std::shared_ptr<Image> const& image) {
    if (!image)
        return nullptr;
    // Matched by object, not by content: two image objects with equal pixels get two textures. A
    // hit needs no context.
    for (auto const& t : textures_)
        if (t->referenceImage() == image)
            return t;
    if (context_ == nullptr)
        return nullptr;
    context_->makeCurrent();
    auto texture = std::make_shared<UXGLTexture>();
    if (!texture->loadFromImage(image))
        return nullptr;
    texture->setReferenceImage(image);
    textures_.push_back(texture);
    return texture;
}

std::shared_ptr<UXGLTexture> UXGLView::textureFromImageNamed(std::string_view name) {
    return textureFromImage(Image::named(name));
}

void UXGLView::setFramebuffer() {
    if (context_ == nullptr)
        return;
    context_->makeCurrent();
    if (!framebuffer_)
        createFramebuffer();
    if (!framebuffer_)
        return;
    framebuffer_->bind();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped so that y runs down: in a 320 x 480 view, (0, 0) is the top-left
    // corner and (320, 480) the bottom-right, in points at any screen scale.
    glOrthof(0, bounds().width(), bounds().height(), 0, 1000, -1000);
    glMatrixMode(GL_MODELVIEW);
}

void UXGLView::createFramebuffer() {
    if (context_ == nullptr || framebuffer_)
        return;
    float scale = deviceOrScreenScale();
    // Rounded to whole pixels: 100.3 points at scale 2 give 201.
    int w = int(std::lround(bounds().width() * scale)), h = int(std::lround(bounds().height() * scale));
    try {
        framebuffer_ = std::make_shared<gl::Surface>(*context_, w, h);
    } catch (std::runtime_error const&) {
        return;  // GL errors are not acted upon: nothing is drawn
    }
    framebuffer_->setOpaque(true);
    framebufferWidth_ = framebuffer_->widthPixels();
    framebufferHeight_ = framebuffer_->heightPixels();
    setGlSurface(framebuffer_);
}

void UXGLView::deleteFramebuffer() {
    if (context_ == nullptr || !framebuffer_)
        return;
    // The framebuffer's own context must be current before its GL objects are let go.
    context_->makeCurrent();
    setGlSurface(nullptr);
    framebuffer_.reset();
    framebufferWidth_ = framebufferHeight_ = 0;
}

bool UXGLView::presentFramebuffer() {
    if (context_ == nullptr || !framebuffer_)
        return false;
    context_->makeCurrent();
    framebuffer_->present();
    return true;
}

void UXGLView::setContext(gl::Context* context) {
    if (context == context_)
        return;
    // Must run before context_ changes, so that the old framebuffer is released in the old
    // context.
    deleteFramebuffer();
    context_ = context;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_GL_MakeCurrent(nullptr, nullptr);
}

void UXGLView::startAnimation() {
    if (animating_)
        return;
    // Held weakly, so the display link does not keep the view alive; a tick after its end does
    // nothing.
    std::weak_ptr<UXGLView> self = std::static_pointer_cast<UXGLView>(shared_from_this());
    displayLink_ = platform::runloop::RunLoop::main().addDisplayLink(
        [self](platform::runloop::DisplayLink&) {
            if (auto v = self.lock())
                v->drawFrame();
        },
        1, platform::runloop::Mode::Common);
    animating_ = true;
}

void UXGLView::stopAnimation() {
    if (displayLink_)
        displayLink_->invalidate();
    displayLink_.reset();
    animating_ = false;
}
