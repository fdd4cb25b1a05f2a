#pragma once
// The download server: every accepted connection gets a session of its own
// (at most kMaxSessions at once; one more is told the server is busy), so a
// second browser never cuts a download short.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sharing/webexport/FennHttpServerSession.h"
#include "sharing/webexport/FennTCPServer.h"

namespace sharing::webexport {

class FennHttpServer final : public FennTCPServer {
public:
    static constexpr std::size_t kMaxSessions = 8;

    FennHttpServer();
    ~FennHttpServer() override;

    // The machine's Wi-Fi (LAN) address in dotted decimal, or none.
    static std::optional<std::string> getWiFiIPAddress();

    void handleNewConnectionFromAddressInputStreamOutputStream(
        std::optional<std::vector<std::uint8_t>> const& address,
        std::shared_ptr<platform::net::InputStream> const& input,
        std::shared_ptr<platform::net::OutputStream> const& output) override;

    std::string const& userInfo() const { return mUserInfo; }
    void setUserInfo(std::string const& path) { mUserInfo = path; }
    std::size_t openSessions() const;

private:
    void prune();
    std::string mUserInfo;
    std::vector<std::shared_ptr<FennHttpServerSession>> mSessions;
    std::shared_ptr<platform::runloop::Timer> mPrune;
};

}  // namespace sharing::webexport
