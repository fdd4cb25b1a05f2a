// The executable itself, headless: the sample browser opened from the
// sampler page by a script, on slot 1 holding one of three user banks.
#include "libraries/support/SampleSeed.h"
#include "support/RunApp.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Png {
    cairo_surface_t* s;
    explicit Png(fs::path const& f) : s(cairo_image_surface_create_from_png(f.c_str())) {}
    ~Png() { cairo_surface_destroy(s); }
    int width() const { return cairo_image_surface_get_width(s); }
    int height() const { return cairo_image_surface_get_height(s); }
    // The share of the pixels of a rectangle (points, at scale 2) within tol of the colour.
    double share(float x, float y, float w, float h, std::array<int, 3> c, int tol) const {
        long n = 0, near = 0;
        for (int py = int(y * 2); py < int((y + h) * 2) && py < height(); ++py)
            for (int px = int(x * 2); px < int((x + w) * 2) && px < width(); ++px, ++n) {
                auto const* row = cairo_image_surface_get_data(s) + std::size_t(py) * cairo_image_surface_get_stride(s);
                auto v = reinterpret_cast<std::uint32_t const*>(row)[px];
                int const r = int(v >> 16 & 255), g = int(v >> 8 & 255), b = int(v & 255);
                near += std::abs(r - c[0]) <= tol && std::abs(g - c[1]) <= tol && std::abs(b - c[2]) <= tol ? 1 : 0;
            }
        return n ? double(near) / double(n) : 0;
    }
};

// A fresh home seeded with the three user banks, the executable run with
// the script; its screenshot after the given seconds.
struct BrowserRun {
    explicit BrowserRun(std::string const& scriptText, std::string const& after = "3") {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        fs::create_directories(home);
        ::setenv("ORBELDJ_HOME", home.c_str(), 1);
        ::setenv("ORBELDJ_RESOURCES", ORBEL_BUILD_RESOURCES_DIR, 1);
        {
            library_test::SampleSeed seed;
            library_test::seedThreeUserBanks(seed);
        }
        ::unsetenv("ORBELDJ_RESOURCES");  // the executable finds the build's own
        fs::path const script = home / "browser.txt";
        std::ofstream(script) << scriptText;
        status = orbel::test::runApp(
            ORBELDJ_BINARY,
            {"--audio", "null", "--orientation", "1", "--script", script, "--screenshot", shot, "--after", after},
            home / "errors.txt");
    }
    ~BrowserRun() {
        if (char const* keep = std::getenv("ORBEL_KEEP_SCREENSHOT"))
            fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    fs::path const home = fs::temp_directory_path() / ("orbeldj-browser-gui-" + std::to_string(::getpid()));
    fs::path const shot = home / "browser.png";
    int status = -1;
};

}  // namespace

TEST(Screenshot, SampleBrowserBanks) {
    // A second of slack: the portrait set-up draws its choosers' faces before touches are taken.
    BrowserRun run(
        "# the sampler page, then BROWSE on bank slot 1\n"
        "2.0 tap @modeChooserView 121 74\n"
        "2.6 tap @samplerUtilsBrowser\n",
        "4");
    ASSERT_EQ(run.status, 0);
    Png p(run.shot);
    ASSERT_EQ(p.width(), 640);
    ASSERT_EQ(p.height(), 960);
    // "Bank Slot 1" in white in the dark bar.
    EXPECT_GT(p.share(70, 8, 136, 28, {255, 255, 255}, 30), 0.08);
    EXPECT_GT(p.share(70, 30, 136, 10, {30, 30, 30}, 20), 0.5);
    // The user segment is the lit one.
    EXPECT_GT(p.share(175, 60, 120, 20, {51, 104, 196}, 45), 0.5);
    EXPECT_LT(p.share(25, 60, 120, 20, {51, 104, 196}, 45), 0.1);
    // "Live Set", the slot's bank, is the first user row and selected.
    EXPECT_GT(p.share(150, 112, 100, 40, {5, 115, 230}, 30), 0.6);
}

TEST(Screenshot, SampleBrowserSamples) {
    // Pad 4 of slot 1's "Live Set" holds Rec 1: touching it focuses it, so
    // BROWSE opens on its samples.
    BrowserRun run(
        "2.0 tap @modeChooserView 121 74\n"
        "2.4 tap 91 316\n"
        "2.8 tap @samplerUtilsBrowser\n",
        "5");
    ASSERT_EQ(run.status, 0);
    Png p(run.shot);
    ASSERT_EQ(p.width(), 640);
    ASSERT_EQ(p.height(), 960);
    // "Recordings" in white in the dark bar.
    EXPECT_GT(p.share(70, 8, 136, 28, {255, 255, 255}, 30), 0.08);
    EXPECT_GT(p.share(70, 30, 136, 10, {30, 30, 30}, 20), 0.5);
    // Rec 1's row, the first, is the selected one; Rec 2's is not.
    EXPECT_GT(p.share(60, 88, 150, 42, {5, 115, 230}, 30), 0.5);
    EXPECT_LT(p.share(60, 138, 150, 42, {5, 115, 230}, 30), 0.05);
}
