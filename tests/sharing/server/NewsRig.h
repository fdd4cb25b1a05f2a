/*
 * Puts global state in place when it is built and undoes it when it is destroyed, so one NewsRig
 * spans one test. A test may write the stored news file first, build a server answer by passing
 * the output of advisory() to reply(), move time on with step(), and then read the file and the
 * logged alerts.
 */
#pragma once
// The start of every news test: a fresh ORBELDJ_HOME with its private
// folder, the main run loop on a test clock, the model's alert double, and
// the user defaults the client reads, put back afterwards.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/paths/SomeFileManagerUtils.h"
#include "model/support/ServiceDoubles.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/device/Device.h"
#include "platform/files/TestHome.h"
#include "platform/runloop/RunLoop.h"
#include "sharing/server/ServerNews.h"

namespace news_test {

// A machine whose model name has a blank in it.
class FakeDevice : public platform::device::Device {
public:
    // Replaces only "hw.model"; other names still get the answer of the base class.
    std::string sysInfoByName(std::string_view name) const override {
        return name == "hw.model" ? "iPod touch" : Device::sysInfoByName(name);
    }
};

struct NewsRig {
    static constexpr const char* kDeviceIdentifier = "0A:23:45:67:89:AB";

    // The members are built before this body runs, so the test home already exists when the
    // private folder is set up in it.
    NewsRig() {
        SomeFileManagerUtils::setupPrivateDirectory();
        platform::runloop::RunLoop::main().reset(clock);
        set("AppleLanguages", platform::Value(platform::Value::Array{"it"}));
        // Kept, so no test writes the shared defaults file.
        set(ServerInteractions::kDeviceIdentifierKey, platform::Value(std::string(kDeviceIdentifier)));
    }
    ~NewsRig() {
        platform::runloop::RunLoop::main().reset();
        // Also clears the host, CA file and interface keys, which the constructor does not set, so
        // a test may set them without cleaning up.
        for (const char* key : {"AppleLanguages", ServerInteractions::kDeviceIdentifierKey,
                                ServerInteractions::kHostKey, ServerInteractions::kCAFileKey, "networkInterface"})
            defaults().removeObjectForKey(key);
    }
    // A copy would run the cleanup twice and clear the defaults while the other rig is still in
    // use.
    NewsRig(const NewsRig&) = delete;
    NewsRig& operator=(const NewsRig&) = delete;

    static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
    static void set(const char* key, platform::Value value) { defaults().setObjectForKey(std::move(value), key); }
    void step(double dt) { clock->advance(dt); }

    std::filesystem::path lastNewsPath() const {
        return SomeFileManagerUtils::pathInAppPrivate(ServerNews::kLastNewsFile);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // caller goes on.
    void writeLastNews(const std::string& text) const { std::ofstream(lastNewsPath(), std::ios::binary) << text; }
    // A file that cannot be opened gives nullopt, while an empty one gives an empty string.
    std::optional<std::string> readLastNews() const {
        std::ifstream in(lastNewsPath(), std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The alert lines logged so far, and a fresh start.
    std::vector<std::string> takeAlerts() { return log.take(); }

    // Declared first and so destroyed last, after the other members. In the same way log comes
    // before alerts, which is built from it.
    orbel::test::TestHome home;
    std::shared_ptr<platform::runloop::TestClock> clock = std::make_shared<platform::runloop::TestClock>();
    model_test::CallLog log;
    std::shared_ptr<model_test::AlertsDouble> alerts = std::make_shared<model_test::AlertsDouble>(log);
    FakeDevice device;
};

inline std::string advisory(const std::string& title, const std::string& message, const std::string& closeButton,
                            const std::string& urlButton, const std::string& url) {
    // An empty value leaves out the whole element: with only a title and a close button given, the
    // advisory holds just those two. Values are inserted unescaped, so an "&" must already be
    // written as an entity.
    auto element = [](const char* name, const std::string& value) {
        return value.empty() ? std::string() : "<" + std::string(name) + ">" + value + "</" + name + ">";
    };
    return "<advisory>" + element("title", title) + element("message", message) + element("closebutton", closeButton) +
           element("urlbutton", urlButton) + element("url", url) + "</advisory>";
}

// Unlike in advisory(), an empty date or time still gets its element. Several advisories are
// passed as one joined string.
inline std::string reply(const std::string& expdate, const std::string& exptime, const std::string& advisories) {
    return "<expdate>" + expdate + "</expdate><exptime>" + exptime + "</exptime><advisories>" + advisories +
           "</advisories>";
}

}  // namespace news_test
