#include "platform/gl/Surface.h"

namespace platform::gl {

Surface::Surface(int widthPixels, int heightPixels) : Surface(Context::shared(), widthPixels, heightPixels) {}

Surface::Surface(Context& context, int widthPixels, int heightPixels) : fb_(context, widthPixels, heightPixels) {}

void Surface::present() {
    // The compositor reads the texture from its own context.
    glFlush();
    ++presented_;
}

std::vector<std::uint8_t> Surface::readRgba() {
    bind();
    return fb_.readRgba();
}

}  // namespace platform::gl
