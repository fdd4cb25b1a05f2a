#pragma once
// The client of the maker's server and the news checker, which the
// application centre creates and introduces to each other.

#include <memory>
#include <string>

class NXTargetAction;

class MakerServerService {
public:
    virtual ~MakerServerService() = default;
    virtual void setShortProductIdentifier(const std::string& identifier) = 0;
    virtual void setProductIdentifier(const std::string& identifier) = 0;
    virtual void setProductVersion(const std::string& version) = 0;
    // The router page's addresses.
    virtual std::string checkNotificationsUrl(const std::string& language) = 0;
    virtual std::string creditsUrl() = 0;
    virtual std::string learnMoreUrl() = 0;
    virtual std::string openUserSupportUrl() = 0;
    virtual std::string openUserManualUrl() = 0;
};

class NewsService {
public:
    virtual ~NewsService() = default;
    virtual void setServerInteractions(std::shared_ptr<MakerServerService> server) = 0;
    // Once per run, unless the stored reply has not expired.
    virtual void checkNews(const std::string& language) = 0;
    // Asks at once, whatever the stored reply says.
    virtual void asyncPostUrl(const std::string& url) = 0;
    virtual void setOpenToolsAction(std::shared_ptr<NXTargetAction> action) = 0;
    virtual void setOpenQuickUserManualAction(std::shared_ptr<NXTargetAction> action) = 0;
};
