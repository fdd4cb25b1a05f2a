/*
 * Fetches the maker's news, stores the reply in a file and turns its advisories into a queue of
 * alerts. The separate server object supplies just the address; the request runs on the connection
 * inherited here, so the reply reaches the hook overridden below. From there a chain runs: a
 * delay, one alert from the queue, then a button whose action may start the next delay.
 */
#include "sharing/server/ServerNews.h"

#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>

#include "foundation/paths/SomeFileManagerUtils.h"
#include "foundation/timers/NXTargetAction.h"
#include "foundation/timers/SimplifiedDelay.h"
#include "foundation/xml/XmlChunk.h"
#include "platform/files/AtomicWrite.h"
#include "platform/files/Names.h"
#include "platform/net/OpenUrl.h"

namespace {

std::string LastNewsPath() { return SomeFileManagerUtils::pathInAppPrivate(ServerNews::kLastNewsFile); }

// The stored reply; none when missing, unreadable or not UTF-8.
std::optional<std::string> ReadLastNews() {
    std::ifstream in(LastNewsPath(), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !platform::files::IsValidUtf8(text))
        return std::nullopt;
    return text;
}

}  // namespace

ServerNews::ServerNews(std::shared_ptr<AlertService> alerts)
    : alerts_(std::move(alerts)), utcClock_([] { return std::chrono::system_clock::now(); }) {}

ServerNews::~ServerNews() = default;

// The reply gives its expiry as two plain numbers, so the current UTC time is brought into the
// same form and compared, date first.
bool ServerNews::isStillValid(std::string_view storedReply, std::chrono::system_clock::time_point now) {
    using XmlDecoderExtension::integerByXmlChunk;
    const long expdate = integerByXmlChunk(storedReply, "expdate");
    const long exptime = integerByXmlChunk(storedReply, "exptime");
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // tm_year counts from 1900 and tm_mon from 0. 5 March 2030 gives 20300305, a number that sorts
    // by date.
    const long today = (utc.tm_year + 1900L) * 10000 + (utc.tm_mon + 1) * 100 + utc.tm_mday;
    // 14:05 gives 1405. With an exptime of 1405 on the expiry day, 14:04 is still valid and 14:05
    // is not.
    const long minute = utc.tm_hour * 100L + utc.tm_min;
    return today < expdate || (today == expdate && minute < exptime);
}

void ServerNews::checkNews(const std::string& language) {
    if (newsFetched_)
        return;
    // Set before the checks below, so a still valid reply, a failed request or an unset server
    // object also uses up this run's check. The server object must therefore be set before the
    // first call.
    newsFetched_ = true;
    if (auto stored = ReadLastNews(); stored && !stored->empty() && isStillValid(*stored, utcClock_()))
        return;
    if (!serverInteractions_)
        return;
    asyncPostUrl(serverInteractions_->checkNotificationsUrl(language));
}

void ServerNews::asyncPostUrl(const std::string& url) { ServerInteractions::asyncPostUrl(url); }

void ServerNews::asyncReplySyccess(const std::string& reply) {
    // Kept for the expiry test of later runs; a failed write only means the
    // next run asks again.
    std::error_code ignored;
    platform::files::WriteFileAtomically(LastNewsPath(), std::string_view(reply), ignored);
    // The reply itself is read, not the file: after a failed write the file
    // would give the previous reply's advisories again.
    const std::string advisories = XmlDecoderExtension::chunkByXmlChunk(reply, "advisories");
    // New advisories queue behind those still waiting from an earlier reply.
    for (auto& advisory : XmlDecoderExtension::chunksByXmlChunk(advisories, "advisory"))
        messagesQueue_.push_back(std::move(advisory));
    timedUnrollNextMessage();
}

void ServerNews::timedUnrollNextMessage() {
    SimplifiedDelay::performSelectorAfterDelay(shared_from_this(), &ServerNews::unrollNextMessage, kUnrollDelay);
}

void ServerNews::unrollNextMessage() {
    using XmlDecoderExtension::stringByXmlChunk;
    // The loop is there for advisories without a message: they are dropped and the next is tried
    // at once. The first one with a message ends the call, and an empty queue ends the chain.
    while (!messagesQueue_.empty()) {
        const std::string advisory = std::move(messagesQueue_.front());
        messagesQueue_.pop_front();
        std::string url = stringByXmlChunk(advisory, "url");
        std::string message = stringByXmlChunk(advisory, "message");
        if (message.empty())
            continue;
        std::string closeButton = stringByXmlChunk(advisory, "closebutton");
        std::string urlButton = stringByXmlChunk(advisory, "urlbutton");

        AlertRequest alert;
        alert.title = stringByXmlChunk(advisory, "title");
        alert.message = std::move(message);
        alert.target = shared_from_this();
        alert.targetClass = typeid(ServerNews);
        // The address travels with the alert, to be handed to goNewsUrl when its button is
        // pressed.
        alert.object = std::move(url);
        // With a close text, the cancel button goes on to the next advisory, and the address gets
        // a second button if it has a label.
        if (!closeButton.empty()) {
            alert.buttonCancel = std::move(closeButton);
            alert.actionCancel = NXSelector(&ServerNews::timedUnrollNextMessage);
            if (!urlButton.empty()) {
                alert.buttons[0] = std::move(urlButton);
                alert.actions[0] = NXSelector(&ServerNews::goNewsUrl);
            }
        } else {
            // Without a close text the cancel button is the sole one and takes the address's label
            // and action.
            alert.buttonCancel = std::move(urlButton);
            alert.actionCancel = NXSelector(&ServerNews::goNewsUrl);
        }
        // Once the alerts are gone, nothing is shown and no further step is scheduled.
        if (auto alerts = alerts_.lock())
            alerts->show(alert);
        return;
    }
}

void ServerNews::goNewsUrl(const std::string& url) {
    if (url == "OPENTOOLS" || url == "OPENQUICKUSERMANUAL") {
        const auto& action = url == "OPENTOOLS" ? openToolsAction_ : openQuickUserManualAction_;
        // An unset action is skipped, but the news still goes on.
        if (action)
            action->performCall();
        timedUnrollNextMessage();
        return;
    }
    // Only web pages: "file:" or "javascript:" addresses open nothing.
    platform::net::OpenUrl(url);
}
