/*
 * Gives each accepted connection a session and holds it in a list while its streams are open.
 * Closed sessions are swept out before a new connection is counted, and also by a zero-delay timer
 * started when a session reports its end.
 */
#include "sharing/webexport/FennHttpServer.h"

#include <algorithm>

namespace sharing::webexport {

FennHttpServer::FennHttpServer() = default;

FennHttpServer::~FennHttpServer() {
    stop();
    // The timer's callback uses this object, so it must not fire after the destructor.
    if (mPrune)
        mPrune->invalidate();
    mSessions.clear();
    mUserInfo.clear();
}

std::optional<std::string> FennHttpServer::getWiFiIPAddress() {
    if (auto address = platform::net::LanAddress::current())
        return address->dotted();
    return std::nullopt;
}

std::size_t FennHttpServer::openSessions() const {
    return static_cast<std::size_t>(
        std::count_if(mSessions.begin(), mSessions.end(), [](auto const& s) { return s->streamsOpened(); }));
}

void FennHttpServer::prune() {
    std::erase_if(mSessions, [](auto const& s) { return !s->streamsOpened(); });
}

void FennHttpServer::handleNewConnectionFromAddressInputStreamOutputStream(
    std::optional<std::vector<std::uint8_t>> const&, std::shared_ptr<platform::net::InputStream> const& input,
    std::shared_ptr<platform::net::OutputStream> const& output) {
    // Swept first, so closed sessions do not count towards the limit.
    prune();
    // With eight sessions open, a ninth connection gets the 503 reply and is closed without a
    // session.
    if (mSessions.size() >= kMaxSessions) {
        output->open();
        std::string const busy = FennHttpServerSession::StatusReply(503, "<html>Too many downloads at once</html>");
        output->write(reinterpret_cast<std::uint8_t const*>(busy.data()), busy.size());
        output->close();
        input->close();
        return;
    }
    auto session = std::make_shared<FennHttpServerSession>();
    // A closed session goes at the next pass, never inside its own call.
    session->setOnClosed([this] {
        // Sessions closing in the same pass share one timer, as one sweep removes them all.
        if (mPrune)
            mPrune->invalidate();
        mPrune = platform::runloop::RunLoop::current().scheduleTimer(0.0, false, [this] { prune(); });
    });
    mSessions.push_back(session);
    session->initInputStreamOutputStreamSendFiles(input, output, mUserInfo);
}

}  // namespace sharing::webexport
