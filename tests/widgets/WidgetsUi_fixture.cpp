// Widget tests that lay out text measure it with the project's fonts, as the
// view layer's tests do.
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class WidgetsUiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (char const* src = std::getenv("ORBEL_SOURCE_DIR"))
            ::setenv("ORBELDJ_RESOURCES", (std::string(src) + "/resources").c_str(), 0);
        platform::ui::text::installFonts();
    }
};

[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new WidgetsUiEnvironment);

}  // namespace

// Fontconfig keeps its patterns for the life of the process; they are not ours.
extern "C" __attribute__((weak)) char const* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
