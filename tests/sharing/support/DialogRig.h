#pragma once
// The start of the sharing dialogs' tests: a fresh home, the build's
// resources, the main run loop on a test clock, the Wi-Fi address on
// loopback, an offscreen window at scale 2 with a host controller whose view
// shows the sheets and dialogs, touches through the window, and a folder of
// stand-in programs put first on PATH.
#include "platform/defaults/UserDefaults.h"
#include "platform/files/TestHome.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace sharing_test {

namespace fs = std::filesystem;

inline std::string ReadBytes(fs::path const& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteBytes(fs::path const& p, std::string const& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

struct DialogRig {
    using QuestionView = platform::ui::QuestionView;

    DialogRig() {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        ::setenv("ORBELDJ_RESOURCES", ORBEL_BUILD_RESOURCES_DIR, 1);
        platform::runloop::RunLoop::main().reset(clock);
        platform::UserDefaults::standardUserDefaults().setObjectForKey(platform::Value(std::string("lo")),
                                                                       "networkInterface");
        platform::ui::Screen::main().setScale(2);
        window = std::make_shared<platform::ui::Window>();
        window->setRootViewController(host);
        if (char const* path = std::getenv("PATH"))
            oldPath = path;
        fs::create_directories(bin());
        ::setenv("PATH", (bin().string() + ":" + oldPath).c_str(), 1);
    }
    ~DialogRig() {
        for (auto const& q : QuestionView::showing())
            q->pressButtonAtIndex(-1);
        ::setenv("PATH", oldPath.c_str(), 1);
        window->cancelAllTouches();
        window.reset();
        platform::UserDefaults::standardUserDefaults().removeObjectForKey("networkInterface");
        platform::runloop::RunLoop::main().reset();
        ::unsetenv("ORBELDJ_RESOURCES");
    }
    DialogRig(DialogRig const&) = delete;
    DialogRig& operator=(DialogRig const&) = delete;

    void step(double dt) { clock->advance(dt); }
    // Runs what falls due, without moving the clock, until done() holds.
    bool pumpUntil(std::function<bool()> const& done, double seconds = 20.0) {
        auto const end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            if (platform::runloop::RunLoop::main().runDue() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Runs fn on a thread while the main loop is pumped here; its result.
    template <class F>
    auto whilePumping(F fn) {
        std::atomic<bool> finished{false};
        decltype(fn()) result{};
        std::thread t([&] {
            result = fn();
            finished = true;
        });
        pumpUntil([&] { return finished.load(); }, 60);
        t.join();
        platform::runloop::RunLoop::main().runDue();
        return result;
    }

    // A tap at a point of the window.
    void tap(platform::ui::Point p) {
        window->touchDown(1, p);
        window->touchUp(1, p);
    }
    void tapCentreOf(platform::ui::View const& v) { tap(v.convertPointToView(v.bounds().center(), nullptr)); }
    // The top question showing, or null.
    static std::shared_ptr<QuestionView> top() {
        auto all = QuestionView::showing();
        return all.empty() ? nullptr : all.back();
    }
    // Presses a button of the top question by a tap on it.
    void tapButton(std::string const& title) {
        auto q = top();
        ASSERT_TRUE(q) << "no question showing for " << title;
        auto const& titles = q->buttonTitles();
        for (std::size_t i = 0; i < titles.size(); ++i)
            if (titles[i] == title)
                return tap(q->buttonRect(int(i)).center());
        FAIL() << "no button " << title;
    }
    // The messages of the questions showing, oldest first.
    static std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (auto const& q : QuestionView::showing())
            out.push_back(q->message());
        return out;
    }

    // A stand-in program in bin() that writes its arguments, each ended by
    // a NUL, to <name>.args in the home (one file per run, appended).
    fs::path addRecordingProgram(std::string const& name) {
        auto const program = bin() / name;
        auto const log = home.path() / (name + ".args");
        std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> '" << log.string()
                               << "'; done\nprintf '\\n' >> '" << log.string() << "'\n";
        ::chmod(program.c_str(), 0755);
        return log;
    }
    // Each run's arguments, from such a log.
    static std::vector<std::vector<std::string>> runsIn(fs::path const& log) {
        std::vector<std::vector<std::string>> runs;
        std::string const all = ReadBytes(log);
        std::vector<std::string> run;
        std::string arg;
        for (char c : all) {
            if (c == '\0') {
                run.push_back(arg);
                arg.clear();
            } else if (c == '\n' && arg.empty()) {
                runs.push_back(run);
                run.clear();
            } else {
                arg += c;
            }
        }
        return runs;
    }
    fs::path bin() const { return home.path() / "bin"; }

    orbel::test::TestHome home;
    std::shared_ptr<platform::runloop::TestClock> clock = std::make_shared<platform::runloop::TestClock>();
    std::shared_ptr<platform::ui::ViewController> host = std::make_shared<platform::ui::ViewController>();
    std::shared_ptr<platform::ui::Window> window;
    std::string oldPath;
};

}  // namespace sharing_test
