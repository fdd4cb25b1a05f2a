/*
 * Runs at most one download server it has started for a given path and reports its URL to the
 * delegate half a second after a successful start.
 */
#include "sharing/webexport/WebExport.h"

namespace sharing::webexport {

WebExport::~WebExport() { stop(); }

bool WebExport::startPublishPath(std::string const& path) {
    stop();
    auto server = std::make_shared<FennHttpServer>();
    server->setPort(mPort);
    server->setUserInfo(path);
    ServerError error;
    if (!server->start(&error))
        return false;
    mHttpServer = std::move(server);
    // The callback captures this, so stop(), which the destructor also runs, must invalidate the
    // timer before the object goes away.
    mUrlReady = platform::runloop::RunLoop::current().scheduleTimer(0.5, false, [this] { doUrlReady(); });
    return true;
}

void WebExport::stop() {
    if (mUrlReady)
        mUrlReady->invalidate();
    mUrlReady.reset();
    if (mHttpServer)
        mHttpServer->stop();
    mHttpServer.reset();
}

std::optional<std::string> WebExport::publishingUrl() const {
    if (!mHttpServer || !mHttpServer->isRunning() || !mHttpServer->boundAddress())
        return std::nullopt;
    return "http://" + mHttpServer->boundAddress()->dotted() + ":" + std::to_string(mHttpServer->boundPort()) + "/";
}

void WebExport::doUrlReady() {
    if (mDelegate)
        mDelegate->visibleWebAddress(publishingUrl());
}

}  // namespace sharing::webexport
