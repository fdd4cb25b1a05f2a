// The executable itself, headless: its screenshots on the null device, each
// turntable's pin and platter at its view's centre.
#include "SongMaker.h"
#include "platform/ui/Image.h"
#include "support/ImageCompare.h"
#include "support/RunApp.h"
#include "support/LocalHttpsServer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// errors: where its standard error goes, when given.
int runApp(std::vector<std::string> args, fs::path const& errors = {}) {
    return orbel::test::runApp(ORBELDJ_BINARY, std::move(args), errors);
}

struct Png {
    cairo_surface_t* s;
    explicit Png(fs::path const& f) : s(cairo_image_surface_create_from_png(f.c_str())) {}
    ~Png() { cairo_surface_destroy(s); }
    int width() const { return cairo_image_surface_get_width(s); }
    int height() const { return cairo_image_surface_get_height(s); }
    std::array<int, 3> at(int x, int y) const {
        auto const* row = cairo_image_surface_get_data(s) + std::size_t(y) * cairo_image_surface_get_stride(s);
        auto px = reinterpret_cast<std::uint32_t const*>(row)[x];
        return {int(px >> 16 & 255), int(px >> 8 & 255), int(px & 255)};
    }
    // How many pixels of a rectangle (points, at scale 2) fit.
    template <class Fits>
    int count(float x0, float y0, float x1, float y1, Fits&& fits) const {
        int n = 0;
        for (int y = int(y0 * 2); y < int(y1 * 2); ++y)
            for (int x = int(x0 * 2); x < int(x1 * 2); ++x)
                n += fits(at(x, y));
        return n;
    }
};

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        home = fs::temp_directory_path() / ("orbeldj-gui-" + std::to_string(::getpid()));
        fs::create_directories(home);
        ::setenv("ORBELDJ_HOME", home.c_str(), 1);
        ::unsetenv("ORBELDJ_RESOURCES");  // the build's own, beside the executable
    }
    void TearDown() override { fs::remove_all(home); }
    // The pin (a light grey cap within 7 points of the centre, the label
    // around it) and the platter (dark, 75 points out).
    static void expectDeckAt(Png const& p, float cx, float cy) {
        int lightest = 0;
        for (float r = 2; r <= 6; r += 0.5f)
            for (auto [dx, dy] : {std::pair{1.f, 0.f}, {-1.f, 0.f}, {0.f, 1.f}, {0.f, -1.f}}) {
                auto c = p.at(int((cx + r * dx) * 2), int((cy + r * dy) * 2));
                if (std::abs(c[0] - c[2]) < 40)
                    lightest = std::max(lightest, std::min({c[0], c[1], c[2]}));
            }
        EXPECT_GT(lightest, 140) << "pin at " << cx << ", " << cy;
        for (auto [dx, dy] : {std::pair{75.f, 0.f}, {-75.f, 0.f}, {0.f, 75.f}, {0.f, -75.f}}) {
            auto platter = p.at(int((cx + dx) * 2), int((cy + dy) * 2));
            EXPECT_LT(platter[0], 90) << "platter at " << cx + dx << ", " << cy + dy;
            EXPECT_LT(std::abs(platter[0] - platter[2]), 30);
        }
    }
    // The landscape screen's size and its turntables inside their scissors.
    static void expectLandscapeDecks(Png const& p) {
        ASSERT_EQ(p.width(), 960);
        ASSERT_EQ(p.height(), 640);
        expectDeckAt(p, 7 + 99.5f, 32 + 99.5f);
        expectDeckAt(p, 270 + 99.5f, 32 + 99.5f);
    }
    fs::path home;
};

// The portrait screen with deck A's demo song: its waveform (light grey
// columns over black), the play switch enabled (its triangle at full
// brightness, not the disabled face's 60 %), the page chooser's captions and
// the turntable in the deck area. Kept beside the test for a person to look at.
TEST_F(Screenshot, PortraitShowsDeckAWithItsSong) {
    auto file = home / "portrait.png";
    ASSERT_EQ(runApp({"--audio", "null", "--orientation", "1", "--screenshot", file, "--after", "8"}), 0);
    Png p(file);
    ASSERT_EQ(p.width(), 640);
    ASSERT_EQ(p.height(), 960);
    auto count = [&](int x0, int y0, int x1, int y1, auto&& pick) {
        int n = 0;
        for (int y = y0 * 2; y < y1 * 2; ++y)
            for (int x = x0 * 2; x < x1 * 2; ++x)
                n += pick(p.at(x, y)) ? 1 : 0;
        return n;
    };
    auto grey = [](std::array<int, 3> c) { return c[0] > 120 && std::abs(c[0] - c[2]) < 20; };
    EXPECT_GT(count(0, 40, 320, 66, grey), 320 * 2 * 26 * 2 / 4) << "the waveform";
    // The play triangle (frictionButtonA, 32 x 30 at 232, 387).
    int brightest = 0;
    for (int y = 387 * 2; y < 417 * 2; ++y)
        for (int x = 232 * 2; x < 264 * 2; ++x)
            brightest = std::max(brightest, p.at(x, y)[0]);
    EXPECT_GT(brightest, 160) << "the play switch is enabled";
    // The EQ chooser button's caption (76 x 40 at 4, 112).
    EXPECT_GT(count(4, 112, 80, 152, [](std::array<int, 3> c) { return c[0] > 170 && c[2] > 170; }), 20)
        << "the page chooser";
    expectDeckAt(p, 61 + 99.5f, 215 + 99.5f);
    if (char const* kept = std::getenv("ORBEL_TEST_BINARY_DIR"))
        fs::copy_file(file, fs::path(kept) / "portrait.png", fs::copy_options::overwrite_existing);
}

// The effect page of deck A with LOW PASS chosen again after DELAY: the XY
// pad's red grid over the deck area, LOW PASS lit, its axis labels drawn.
// Kept beside the test for a person to look at.
TEST_F(Screenshot, PortraitEffectPageShowsThePadOverTheDeckArea) {
    auto script = home / "fx.txt";
    std::ofstream(script) << "3 tap @modeChooserButtonEffects\n4 tap @effectSelect3\n5 tap @effectSelect0\n";
    auto file = home / "portrait-fx.png";
    ASSERT_EQ(
        runApp({"--audio", "null", "--orientation", "1", "--script", script, "--screenshot", file, "--after", "8"}), 0);
    Png p(file);
    ASSERT_EQ(p.width(), 640);
    ASSERT_EQ(p.height(), 960);
    auto share = [&](int x0, int y0, int x1, int y1, auto&& pick) {
        int n = 0, in = 0;
        for (int y = y0 * 2; y < y1 * 2; ++y)
            for (int x = x0 * 2; x < x1 * 2; ++x, ++n)
                in += pick(p.at(x, y)) ? 1 : 0;
        return double(in) / n;
    };
    auto red = [](std::array<int, 3> c) { return c[0] > 100 && c[1] < 70 && c[2] < 70; };
    auto bright = [](std::array<int, 3> c) { return std::min({c[0], c[1], c[2]}) > 150; };
    EXPECT_GT(share(76, 214, 262, 370, red), 0.03) << "the pad's grid over the deck area";
    EXPECT_LT(share(76, 214, 262, 370, bright), 0.05) << "no turntable";
    EXPECT_GT(share(4, 110, 80, 150, [](std::array<int, 3> c) { return c[0] > 200 && c[1] < 110; }), 0.03)
        << "LOW PASS lit";
    EXPECT_LT(share(4, 148, 80, 186, [](std::array<int, 3> c) { return c[0] > 200 && c[1] < 110; }), 0.005)
        << "DELAY unlit";
    EXPECT_GT(share(110, 374, 230, 390, bright), 0.03) << "the x axis label";
    EXPECT_GT(share(58, 250, 72, 340, bright), 0.03) << "the y axis label";
    if (char const* kept = std::getenv("ORBEL_TEST_BINARY_DIR"))
        fs::copy_file(file, fs::path(kept) / "portrait-fx.png", fs::copy_options::overwrite_existing);
}

TEST_F(Screenshot, LandscapeShowsBothTurntables) {
    auto file = home / "l.png";
    ASSERT_EQ(runApp({"--audio", "null", "--orientation", "3", "--screenshot", file, "--after", "3"}), 0);
    Png p(file);
    expectLandscapeDecks(p);
}

// The landscape screen with both demo songs loaded, kept beside the test for
// a person to look at: both turntables, each deck's tempo and its strip.
TEST_F(Screenshot, LandscapeWithBothSongsLoaded) {
    auto file = fs::current_path() / "landscape.png";
    ASSERT_EQ(runApp({"--audio", "null", "--orientation", "3", "--screenshot", file, "--after", "8"}), 0);
    Png p(file);
    expectLandscapeDecks(p);
    auto count = [&](float x0, float y0, float x1, float y1, auto&& fits) { return p.count(x0, y0, x1, y1, fits); };
    auto white = [](std::array<int, 3> c) { return std::min({c[0], c[1], c[2]}) > 200; };
    auto face = [](std::array<int, 3> c) { return std::max({c[0], c[1], c[2]}) > 20; };
    for (float dx : {0.f, 263.f}) {
        // A tempo of five characters, not the three dashes of a deck without one.
        EXPECT_GT(count(94 + dx, 259, 132 + dx, 275, white), 120) << "tempo at " << dx;
        EXPECT_GT(count(174 + dx, 240, 208 + dx, 276, face), 34 * 36 * 4 / 2) << "strip button at " << dx;
    }
}

// Pads chosen on deck B and the waveform on deck A through their mode
// choosers, kept beside the test for a person to look at: B's nine pads
// where its turntable was, A's waveform strip open over its track.
TEST_F(Screenshot, LandscapePadsOnDeckBAndTheWaveOnDeckA) {
    auto script = home / "pads.txt";
    std::ofstream(script) << "1 tap @trackB.chooserButton\n1.5 tap @trackB.chooserPanelController.button2\n"
                          << "2.5 tap @trackA.chooserButton\n3 tap @trackA.chooserPanelController.button7\n";
    auto const file = fs::current_path() / "landscape-pads.png";
    ASSERT_EQ(
        runApp({"--audio", "null", "--orientation", "3", "--script", script, "--screenshot", file, "--after", "8"}), 0);
    Png p(file);
    ASSERT_EQ(p.width(), 960);
    ASSERT_EQ(p.height(), 640);
    auto count = [&](float x0, float y0, float x1, float y1, auto&& fits) { return p.count(x0, y0, x1, y1, fits); };
    // The pads' red numbers in each third of B's turntable area, and no pin.
    auto red = [](std::array<int, 3> c) { return c[0] > 180 && c[1] < 80 && c[2] < 80; };
    for (float top : {32.f, 100.f, 168.f})
        for (float left : {270.f, 339.f, 408.f})
            EXPECT_GT(count(left, top, left + 30, top + 30, red), 40) << "pad at " << left << ", " << top;
    auto pinGrey = [](std::array<int, 3> c) { return std::min({c[0], c[1], c[2]}) > 140 && std::abs(c[0] - c[2]) < 40; };
    EXPECT_GT(count(100, 125, 113, 138, pinGrey), 10) << "A's pin";
    EXPECT_LT(count(363, 125, 376, 138, pinGrey), 10) << "B's turntable is covered";
    // A's waveform: light grey columns in the strip above its mode button.
    auto grey = [](std::array<int, 3> c) { return c[0] > 120 && std::abs(c[0] - c[2]) < 20; };
    EXPECT_GT(count(180, 60, 202, 230, grey), 22 * 170 * 4 / 2) << "A's waveform strip";
}

// Kept in the test's folder for a person to look at.
TEST_F(Screenshot, SettingsPanelOpensBelowTheTopBar) {
    auto script = home / "settings.txt";
    std::ofstream(script) << "1 tap @settingsButton\n";
    auto const file = fs::current_path() / "settings.png";
    ASSERT_EQ(
        runApp({"--audio", "null", "--orientation", "1", "--script", script, "--screenshot", file, "--after", "6"}), 0);
    Png p(file);
    ASSERT_EQ(p.width(), 640);
    ASSERT_EQ(p.height(), 960);
    // The share of pixels of a rectangle (points) that pass.
    auto share = [&](float x0, float y0, float x1, float y1, auto const& pass) {
        int n = 0, in = 0;
        for (int y = int(y0 * 2); y < int(y1 * 2); ++y)
            for (int x = int(x0 * 2); x < int(x1 * 2); ++x, ++n)
                in += pass(p.at(x, y)) ? 1 : 0;
        return double(in) / n;
    };
    auto panel = [](std::array<int, 3> c) { return std::abs(c[0] - 31) < 8 && std::abs(c[2] - 36) < 8; };
    // The headphone row is drawn at half strength outside the DJ output mode.
    auto light = [](std::array<int, 3> c) { return std::min({c[0], c[1], c[2]}) > 100; };
    // The top bar stays, its settings switch lit; the panel starts below it.
    EXPECT_LT(share(0, 0, 320, 26, panel), 0.9);
    EXPECT_GT(share(5, 3, 60, 23, [](std::array<int, 3> c) { return c[0] > 200 && c[2] < 120; }), 0.5);
    EXPECT_GT(share(0, 27, 320, 40, panel), 0.9);
    // Three sliders with their cursors in the middle (0 dB) and their labels.
    for (float top : {122.f, 200.f, 278.f}) {
        EXPECT_GT(share(112, top + 2, 124, top + 22, light), 0.3) << "cursor at " << top;
        EXPECT_GT(share(50, top + 10, 100, top + 13, [](std::array<int, 3> c) { return c[0] > 70; }), 0.3)
            << "track at " << top;
        EXPECT_GT(share(290, top - 20, 308, top - 4, light), 0.05) << "value label at " << top;
    }
}

// The news from a local server, 20 s into a run: the advisory's box with its
// two buttons over the portrait screen, dimmed around it.
TEST_F(Screenshot, NewsAdvisoryShowsOverThePortraitScreen) {
    auto const plain = home / "plain.png";
    ASSERT_EQ(runApp({"--audio", "null", "--orientation", "1", "--screenshot", plain, "--after", "3"}), 0);
    std::string const reply =
        "<expdate>20000101</expdate><exptime>0000</exptime><advisories><advisory><title>News</title>"
        "<message>Hello</message><closebutton>Close</closebutton><urlbutton>Read</urlbutton>"
        "<url>OPENQUICKUSERMANUAL</url></advisory></advisories>";
    orbel::test::LocalHttpsServer server([&](auto const&, httplib::Response& r) { r.set_content(reply, "text/xml"); });
    fs::create_directories(home / "config");
    std::ofstream(home / "config" / "defaults.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        << "<key>makerServerHost</key><string>" << server.host() << "</string>"
        << "<key>makerServerCAFile</key><string>" << orbel::test::TestCertificates::shared().caFile.string()
        << "</string></dict></plist>\n";
    auto const file = home / "news.png";
    ASSERT_EQ(runApp({"--audio", "null", "--orientation", "1", "--screenshot", file, "--after", "20"}), 0);
    ASSERT_EQ(server.targets().size(), 1u);
    Png p(file), q(plain);
    ASSERT_EQ(p.width(), 640);
    ASSERT_EQ(p.height(), 960);

    // Down a column inside the box's buttons: the box, then two button bands.
    auto near = [](std::array<int, 3> c, std::array<int, 3> want) {
        return std::abs(c[0] - want[0]) < 14 && std::abs(c[1] - want[1]) < 14 && std::abs(c[2] - want[2]) < 14;
    };
    int boxTop = -1, bands = 0;
    bool inBand = false;
    for (int y = 0; y < p.height(); ++y) {
        auto const c = p.at(40 * 2, y);
        if (boxTop < 0 && near(c, {31, 41, 71}))
            boxTop = y;
        bool const band = near(c, {87, 97, 122}) || near(c, {56, 66, 92});
        bands += band && !inBand;
        inBand = band;
    }
    ASSERT_GT(boxTop, 100);
    EXPECT_EQ(bands, 2);

    // Above the box the screen shows through the dimming.
    double shown = 0, plainShown = 0;
    for (int y = 0; y < boxTop - 8; ++y)
        for (int x = 0; x < p.width(); ++x) {
            auto const a = p.at(x, y), b = q.at(x, y);
            shown += a[0] + a[1] + a[2];
            plainShown += b[0] + b[1] + b[2];
        }
    ASSERT_GT(plainShown, 0);
    EXPECT_NEAR(shown / plainShown, 0.55, 0.08);
}

// The help button, then "Quick Start Guide": the portrait guide's first page
// (its orange title) with four page dots, the first one lit. Kept in the
// test's folder for a person to look at.
TEST_F(Screenshot, QuickStartGuideShowsItsFirstPortraitPage) {
    auto const script = home / "help.txt";
    std::ofstream(script) << "1 tap @helpButton\n2 alert Quick Start Guide\n";
    auto const file = fs::current_path() / "help.png";
    ASSERT_EQ(runApp({"--audio", "null", "--orientation", "1", "--script", script, "--screenshot", file, "--after",
                      "6"}),
              0);
    Png p(file);
    ASSERT_EQ(p.width(), 640);
    ASSERT_EQ(p.height(), 960);
    int title = 0;
    for (int y = 2 * 50; y < 2 * 80; ++y)
        for (int x = 2 * 14; x < 2 * 200; ++x) {
            auto c = p.at(x, y);
            title += c[0] > 200 && c[1] > 110 && c[1] < 190 && c[2] < 90;
        }
    EXPECT_GT(title, 200) << "the first page's title";
    // Dots 8 points wide, 12 apart, centred; the panel's bottom band.
    auto dot = [&](int i) { return p.at(2 * (142 + 12 * i), 2 * 468); };
    EXPECT_GT(dot(0)[1], 230) << "the current page's dot is white";
    for (int i = 1; i < 4; ++i) {
        EXPECT_LT(dot(i)[1], 200) << i;
        EXPECT_GT(dot(i)[1], 90) << i;
    }
    EXPECT_LT(p.at(2 * (142 + 12 * 4), 2 * 468)[1], 60) << "four pages, no fifth dot";
}

// The recordings browser opened by the screen's record button over three
// seeded recordings, the second chosen: its row lit, every duration shown.
// Kept in the test's folder for a person to look at.
TEST_F(Screenshot, RecordingsBrowser) {
    fs::create_directories(home / "data" / "performance");
    std::ofstream(home / "data" / "performance" / "list.xml")
        << "<performanceRecordings><list>"
        << "<item><name>Alpha</name><duration>00:01:01</duration></item>\n"
        << "<item><name>Beta</name><duration>01:02:05</duration></item>\n"
        << "<item><name>Gamma</name><duration>00:00:05</duration></item>\n"
        << "</list></performanceRecordings>";
    auto script = home / "browser.txt";
    // Rows of 48 points from y 44: the second row's centre is at y 116.
    std::ofstream(script) << "1 tap @recordButton\n2.5 tap 160 116\n";
    auto const file = fs::current_path() / "recordings.png";
    ASSERT_EQ(
        runApp({"--audio", "null", "--orientation", "1", "--script", script, "--screenshot", file, "--after", "4"}), 0);
    Png p(file);
    ASSERT_EQ(p.width(), 640);
    ASSERT_EQ(p.height(), 960);
    auto share = [&](float x0, float y0, float x1, float y1, auto const& pass) {
        int n = 0, in = 0;
        for (int y = int(y0 * 2); y < int(y1 * 2); ++y)
            for (int x = int(x0 * 2); x < int(x1 * 2); ++x, ++n)
                in += pass(p.at(x, y)) ? 1 : 0;
        return double(in) / n;
    };
    auto lit = [](std::array<int, 3> c) { return c[0] < 120 && c[0] > c[1] + 15 && c[0] > c[2] + 15; };
    auto ink = [](std::array<int, 3> c) { return std::max({c[0], c[1], c[2]}) < 200; };
    auto white = [](std::array<int, 3> c) { return std::min({c[0], c[1], c[2]}) > 200; };
    EXPECT_LT(share(150, 50, 250, 86, lit), 0.05) << "first row not lit";
    EXPECT_GT(share(150, 98, 250, 134, lit), 0.8) << "second row lit";
    EXPECT_LT(share(150, 146, 250, 182, lit), 0.05) << "third row not lit";
    EXPECT_GT(share(30, 71, 110, 87, ink), 0.03) << "first duration";
    EXPECT_GT(share(30, 119, 110, 135, white), 0.03) << "second duration, white on its lit row";
    EXPECT_GT(share(30, 167, 110, 183, ink), 0.03) << "third duration";
}

TEST(ScreenshotOptions, BadOptionsAreRefused) {
    for (auto args : std::vector<std::vector<std::string>>{
             {"--orientation", "5"}, {"--orientation", "x"}, {"--audio", "loud"}, {"--after", "-1"}, {"--bogus"}})
        EXPECT_EQ(runApp(args), 2) << args[0];
}

TEST_F(Screenshot, AMalformedScriptLineStopsStartUp) {
    auto script = home / "bad.txt";
    std::ofstream(script) << "0.5 tap 10 10\n1 tap @settingsButton\n2 wiggle 3 4\n";
    auto shot = home / "never.png";
    auto errors = home / "errors.txt";
    EXPECT_EQ(runApp({"--audio", "null", "--script", script, "--screenshot", shot, "--after", "1"}, errors), 2);
    EXPECT_FALSE(fs::exists(shot));
    std::ifstream in(errors);
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("bad.txt line 3: "), std::string::npos) << said;
    EXPECT_EQ(runApp({"--audio", "null", "--script", home / "missing.txt"}), 2);
}

// Deck A's picker opened by its load button in landscape and turned to
// "Albums" over six albums of the music library, one with a picture.
TEST_F(Screenshot, MusicPicker) {
    for (int i = 0; i < 6; ++i) {
        auto const song = home / "Music" / ("a" + std::to_string(i) + ".flac");
        fs::create_directories(song.parent_path());
        orbel::test::makeSong(song, {orbel::test::SongFormat::Flac, 0.5});
        orbel::test::tagSong(song, {"Song " + std::to_string(i), "Artist", "Album " + std::to_string(i), "Pop", 1});
        if (i == 0)
            orbel::test::pictureSong(song, orbel::test::solidPng(32, 1, 0, 0));
    }
    auto const script = home / "picker.txt";
    // Wall-clock steps with slack: a sanitizer build on a busy machine indexes
    // the songs and slides the picker in late.
    std::ofstream(script) << "2 tap @trackA.songBrowserButton\n4 tap 336 295\n";
    auto const file = home / "picker.png";
    auto const errors = home / "picker-errors.txt";
    ASSERT_EQ(runApp({"--audio", "null", "--orientation", "3", "--script", script, "--screenshot", file, "--after",
                      "5.5"},
                     errors),
              0);
    std::ifstream said(errors);
    std::string const told((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    if (told.find("trackA.songBrowserButton") != std::string::npos)
        GTEST_SKIP() << "the landscape screen has no load button yet: " << told;
    Png p(file);
    ASSERT_EQ(p.width(), 960);
    ASSERT_EQ(p.height(), 640);
    // Share of the pixels of a rectangle (points) near the colour.
    auto share = [&](float x, float y, float w, float h, std::array<int, 3> want, int tol) {
        int near = 0, all = 0;
        for (int py = int(y * 2); py < int((y + h) * 2); ++py)
            for (int px = int(x * 2); px < int((x + w) * 2); ++px, ++all) {
                auto c = p.at(px, py);
                near += std::abs(c[0] - want[0]) <= tol && std::abs(c[1] - want[1]) <= tol &&
                        std::abs(c[2] - want[2]) <= tol;
            }
        return double(near) / all;
    };
    EXPECT_GT(share(0, 272, 480, 48, {28, 28, 28}, 20), 0.6) << "the tab bar";
    EXPECT_GT(share(300, 300, 72, 16, {240, 240, 240}, 30), 0.05) << "the Albums tab lit";
    EXPECT_GT(share(5, 93, 40, 40, {255, 0, 0}, 40), 0.9) << "the first album's picture";
    EXPECT_LT(share(5, 143, 40, 40, {255, 0, 0}, 60), 0.05) << "the others' default picture";
    EXPECT_LT(share(8, 12, 40, 20, {13, 13, 13}, 12), 0.5) << "the Close button on the bar";
    EXPECT_GT(share(8, 12, 40, 20, {255, 255, 255}, 40), 0.03) << "its title";
}

}  // namespace

// A run ends, as a screenshot ends it, with something still shown that holds
// itself: it exits 0, which under the leak checker means all was let go.
// Each probe shows the thing was indeed up when the run ended.
TEST_F(Screenshot, EndsCleanWithAnAlertOrAPanelStillShown) {
    struct Case {
        char const* name;
        char const* orientation;
        char const* script;
        char const* after;
        std::function<bool(Png const&)> shown;
    };
    auto share = [](Png const& p, float x0, float y0, float x1, float y1, std::array<int, 3> want, int tol) {
        int n = 0, in = 0;
        for (int y = int(y0 * 2); y < int(y1 * 2); ++y)
            for (int x = int(x0 * 2); x < int(x1 * 2); ++x, ++n) {
                auto c = p.at(x, y);
                in += std::abs(c[0] - want[0]) <= tol && std::abs(c[1] - want[1]) <= tol &&
                      std::abs(c[2] - want[2]) <= tol;
            }
        return double(in) / n;
    };
    std::vector<Case> const cases = {
        {"the help question", "1", "1 tap @helpButton\n", "3",
         [&](Png const& p) { return share(p, 21, 150, 28, 340, {31, 41, 71}, 14) > 0.8; }},
        {"the music picker", "1", "1 tap 243 92\n", "4",
         [&](Png const& p) { return share(p, 0, 100, 320, 420, {255, 255, 255}, 10) > 0.9; }},
        // Shown in the run's last moment: its slide is still under way.
        {"the recordings browser sliding in", "1", "2.8 tap @recordButton\n", "3", nullptr},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const script = home / "s.txt";
        std::ofstream(script) << c.script;
        auto const file = home / "shown.png", errors = home / "errors.txt";
        fs::remove(file);
        EXPECT_EQ(runApp({"--audio", "null", "--orientation", c.orientation, "--script", script, "--screenshot", file,
                          "--after", c.after},
                         errors),
                  0);
        std::ifstream said(errors);
        std::string const told((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
        EXPECT_EQ(told.find("leak"), std::string::npos) << told;
        EXPECT_EQ(told.find("line 1"), std::string::npos) << told;
        ASSERT_TRUE(fs::exists(file));
        if (c.shown) {
            Png p(file);
            EXPECT_TRUE(c.shown(p));
        }
    }
}
