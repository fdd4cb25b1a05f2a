// Every view-layer test runs headless on the software renderer, with the
// project's fonts from the source tree.
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class UiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        if (char const* src = std::getenv("ORBEL_SOURCE_DIR"))
            ::setenv("ORBELDJ_RESOURCES", (std::string(src) + "/resources").c_str(), 0);
        platform::ui::text::installFonts();
    }
};

[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

}  // namespace

// Fontconfig keeps its patterns for the life of the process (Pango holds its
// configuration), which LeakSanitizer reports at exit; they are not ours.
extern "C" char const* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
