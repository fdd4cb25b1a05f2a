#pragma once
// OpenGL ES 1.1 through SDL2. One context of the process draws every GL
// surface; the compositor draws with a context of its own that shares its
// textures, so neither disturbs the other's fixed state.

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <memory>
#include <string>

struct SDL_Window;

namespace platform::gl {

class Context {
public:
    // The surfaces' context, made on first use over a hidden window of its
    // own. Throws std::runtime_error when the system has no GL.
    static Context& shared();
    // A second context sharing shared()'s textures.
    static std::unique_ptr<Context> makeSharing();
    // Whether shared() can be made; why not otherwise.
    static bool available(std::string* why = nullptr);
    // Starts SDL's video (no signal handlers of SDL's own); throws on failure.
    static void startVideo();

    ~Context();
    Context(Context const&) = delete;
    Context& operator=(Context const&) = delete;

    // Current on its own hidden window, or on a window made with SDL_WINDOW_OPENGL.
    void makeCurrent();
    void makeCurrent(SDL_Window* window);
    bool isCurrent() const;

    int maxTextureSize() const { return maxTextureSize_; }
    bool hasBgra() const { return hasBgra_; }
    bool hasNpot() const { return hasNpot_; }

    // GL_OES_framebuffer_object, looked up once.
    struct Fbo {
        PFNGLGENFRAMEBUFFERSOESPROC genFramebuffers = nullptr;
        PFNGLDELETEFRAMEBUFFERSOESPROC deleteFramebuffers = nullptr;
        PFNGLBINDFRAMEBUFFEROESPROC bindFramebuffer = nullptr;
        PFNGLFRAMEBUFFERTEXTURE2DOESPROC framebufferTexture2D = nullptr;
        PFNGLCHECKFRAMEBUFFERSTATUSOESPROC checkFramebufferStatus = nullptr;
        PFNGLGENRENDERBUFFERSOESPROC genRenderbuffers = nullptr;
        PFNGLDELETERENDERBUFFERSOESPROC deleteRenderbuffers = nullptr;
        PFNGLBINDRENDERBUFFEROESPROC bindRenderbuffer = nullptr;
        PFNGLRENDERBUFFERSTORAGEOESPROC renderbufferStorage = nullptr;
        PFNGLFRAMEBUFFERRENDERBUFFEROESPROC framebufferRenderbuffer = nullptr;
        PFNGLGETRENDERBUFFERPARAMETERIVOESPROC getRenderbufferParameteriv = nullptr;
    };
    static Fbo const& fbo();

private:
    Context() = default;
    static std::unique_ptr<Context> make(bool sharing);
    SDL_Window* window_ = nullptr;
    bool ownsWindow_ = false;
    void* context_ = nullptr;
    int maxTextureSize_ = 0;
    bool hasBgra_ = false;
    bool hasNpot_ = false;
};

}  // namespace platform::gl
