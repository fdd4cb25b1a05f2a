#pragma once
// The news: once per run, unless the last reply (kept as "lastnews.xml" in
// the private folder) has not expired, asks the maker's server and shows
// each advisory of the reply as an alert, one after another, 5 s apart.
// Main thread only; made with std::make_shared, as its alerts and delayed
// steps hold it.

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "model/services/AlertService.h"
#include "model/services/MakerServerServices.h"
#include "sharing/server/ServerInteractions.h"

class NXTargetAction;

class ServerNews : public ServerInteractions, public NewsService, public std::enable_shared_from_this<ServerNews> {
public:
    static constexpr double kUnrollDelay = 5.0;
    static constexpr const char* kLastNewsFile = "lastnews.xml";
    using UtcClock = std::function<std::chrono::system_clock::time_point()>;

    // The alerts are the application's, which outlive the news.
    explicit ServerNews(std::shared_ptr<AlertService> alerts);
    ~ServerNews() override;

    void setServerInteractions(std::shared_ptr<MakerServerService> server) override {
        serverInteractions_ = std::move(server);
    }
    const std::shared_ptr<MakerServerService>& serverInteractions() const { return serverInteractions_; }

    void checkNews(const std::string& language) override;
    // Also the forced poll: no once-per-run flag, no expiry test.
    void asyncPostUrl(const std::string& url) override;
    void asyncReplySyccess(const std::string& reply) override;
    void unrollNextMessage();
    void timedUnrollNextMessage();
    // "OPENTOOLS" and "OPENQUICKUSERMANUAL" call their actions and go on 5 s
    // later; an http or https address opens in the browser and ends the chain.
    void goNewsUrl(const std::string& url);

    // True while the stored reply's "expdate" and "exptime" (UTC) lie ahead.
    static bool isStillValid(std::string_view storedReply, std::chrono::system_clock::time_point now);

    bool newsFetched() const { return newsFetched_; }
    const std::deque<std::string>& messagesQueue() const { return messagesQueue_; }
    const std::shared_ptr<NXTargetAction>& openToolsAction() const { return openToolsAction_; }
    void setOpenToolsAction(std::shared_ptr<NXTargetAction> action) override { openToolsAction_ = std::move(action); }
    const std::shared_ptr<NXTargetAction>& openQuickUserManualAction() const { return openQuickUserManualAction_; }
    void setOpenQuickUserManualAction(std::shared_ptr<NXTargetAction> action) override {
        openQuickUserManualAction_ = std::move(action);
    }
    // The time the expiry is read against; the system's by default.
    void setUtcClock(UtcClock clock) { utcClock_ = std::move(clock); }

private:
    // Not owned: a shown alert holds its news, so the news must not hold the
    // alerts in turn.
    std::weak_ptr<AlertService> alerts_;
    bool newsFetched_ = false;
    std::deque<std::string> messagesQueue_;
    std::shared_ptr<MakerServerService> serverInteractions_;
    std::shared_ptr<NXTargetAction> openToolsAction_;
    std::shared_ptr<NXTargetAction> openQuickUserManualAction_;
    UtcClock utcClock_;
};
