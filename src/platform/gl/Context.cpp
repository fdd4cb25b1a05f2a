/*
 * Creates and owns the OpenGL ES contexts, their hidden window and the table of framebuffer
 * functions. The process-wide context is built on first use and fills that table; a sharing
 * context is built on top of it, borrowing its window and joining its texture group. Both come
 * from one factory, which reads the limits and extensions while the new context is current.
 * Start-up failures surface as exceptions, which the availability check turns into a bool and a
 * reason.
 */
#include "platform/gl/Context.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <stdexcept>

namespace platform::gl {

namespace {

// One table for the process, filled while the shared context is being made.
Context::Fbo gFbo;

template <class F>
void lookUp(F& f, char const* name) {
    f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    if (f == nullptr)
        throw std::runtime_error(std::string("OpenGL ES lacks ") + name);
}

// Matches whole names in the space-separated list, so a name that is merely the beginning of a
// longer one does not count. Needs a current context; a null list reads as no extensions.
bool hasExtension(char const* name) {
    auto const* all = reinterpret_cast<char const*>(glGetString(GL_EXTENSIONS));
    if (all == nullptr)
        return false;
    std::size_t n = std::strlen(name);
    for (char const* p = all; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    return false;
}

}  // namespace

void Context::startVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return;
    // Signals belong to the application (a self-pipe), not to SDL.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
}

std::unique_ptr<Context> Context::make(bool sharing) {
    startVideo();
    // Held by the unique_ptr from the start, so a throw further down still destroys whatever
    // window and context exist by then.
    std::unique_ptr<Context> c(new Context);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, sharing ? 1 : 0);
    // SDL shares with whichever context is current at creation, so the shared one has to be made
    // current first. Its window is borrowed: ownsWindow_ stays false and the destructor leaves it
    // alone.
    if (sharing) {
        Context& s = shared();
        s.makeCurrent();
        c->window_ = s.window_;
    } else {
        c->window_ = SDL_CreateWindow("orbeldj-gl", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (c->window_ == nullptr)
            throw std::runtime_error(std::string("cannot make a GL window: ") + SDL_GetError());
        c->ownsWindow_ = true;
    }
    c->context_ = SDL_GL_CreateContext(c->window_);
    // SDL keeps attributes globally, so the flag is cleared before the error check; otherwise a
    // later context could share by accident.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (c->context_ == nullptr)
        throw std::runtime_error(std::string("cannot make a GL ES 1.1 context: ") + SDL_GetError());
    c->makeCurrent();
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &c->maxTextureSize_);
    c->hasBgra_ = hasExtension("GL_EXT_texture_format_BGRA8888");
    c->hasNpot_ = hasExtension("GL_OES_texture_npot") || hasExtension("GL_ARB_texture_non_power_of_two");
    // A sharing context skips this because shared() above has already filled the table. The
    // lookups write to gFbo directly: going through fbo() would re-enter shared() while its static
    // is still being initialised.
    if (!sharing) {
        if (!hasExtension("GL_OES_framebuffer_object"))
            throw std::runtime_error("OpenGL ES lacks framebuffer objects");
        lookUp(gFbo.genFramebuffers, "glGenFramebuffersOES");
        lookUp(gFbo.deleteFramebuffers, "glDeleteFramebuffersOES");
        lookUp(gFbo.bindFramebuffer, "glBindFramebufferOES");
        lookUp(gFbo.framebufferTexture2D, "glFramebufferTexture2DOES");
        lookUp(gFbo.checkFramebufferStatus, "glCheckFramebufferStatusOES");
        lookUp(gFbo.genRenderbuffers, "glGenRenderbuffersOES");
        lookUp(gFbo.deleteRenderbuffers, "glDeleteRenderbuffersOES");
        lookUp(gFbo.bindRenderbuffer, "glBindRenderbufferOES");
        lookUp(gFbo.renderbufferStorage, "glRenderbufferStorageOES");
        lookUp(gFbo.framebufferRenderbuffer, "glFramebufferRenderbufferOES");
        lookUp(gFbo.getRenderbufferParameteriv, "glGetRenderbufferParameterivOES");
    }
    return c;
}

Context& Context::shared() {
    // Made once and kept for the process: GL objects of the whole run live in it.
    static Context* instance = make(false).release();
    return *instance;
}

std::unique_ptr<Context> Context::makeSharing() { return make(true); }

bool Context::available(std::string* why) {
    try {
        shared();
        return true;
    } catch (std::exception const& e) {
        if (why != nullptr)
            *why = e.what();
        return false;
    }
}

Context::Fbo const& Context::fbo() {
    // Called for its effect: it makes sure the table is filled before it is handed out.
    shared();
    return gFbo;
}

Context::~Context() {
    // The context goes before the window it was created on.
    if (context_ != nullptr)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (ownsWindow_ && window_ != nullptr)
        SDL_DestroyWindow(window_);
}

void Context::makeCurrent() { makeCurrent(window_); }

void Context::makeCurrent(SDL_Window* window) {
    // Skips the switch when both context and window already match; the same context on another
    // window still needs one.
    if (SDL_GL_GetCurrentContext() == context_ && SDL_GL_GetCurrentWindow() == window)
        return;
    SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context_));
}

bool Context::isCurrent() const { return SDL_GL_GetCurrentContext() == context_; }

}  // namespace platform::gl
