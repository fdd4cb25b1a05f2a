/*
 * Prepares a web root folder, runs an HTTP server over it and turns upload notifications into
 * delegate calls. The constructor makes the root with a fresh songs folder, and the publicRootSync
 * methods copy page files in beside it. start() registers the observers and then the server, whose
 * connections post the notifications handled by the transfer methods. stop() undoes both and is
 * also run by start(), by a failed start and by the destructor.
 */
#include "sharing/webimport/WebImport.h"

#include <fstream>
#include <sstream>

#include "platform/files/AtomicWrite.h"
#include "platform/files/Folders.h"
#include "platform/files/SafeRemove.h"
#include "sharing/webimport/MyHTTPConnection.h"

namespace sharing::webimport {

namespace {

namespace fs = std::filesystem;
using platform::notifications::Notification;
using platform::notifications::NotificationCenter;

// No value means the file could not be opened, which keeps it apart from an empty file.
std::optional<std::string> ReadAll(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

WebImport::WebImport() {
    auto const folders = platform::files::DesktopFolders();
    fs::path const root = folders.privateDir / "webroot";
    mWebRoot = root.string();
    platform::files::CreateFolder(root);
    fs::path const songs = root / "songs";
    std::error_code ec;
    auto const roots = folders.writableRoots();
    // symlink_status looks at the entry itself, so a link named songs is found even when its
    // target is gone. The old entry must be removed before the folder is created again.
    if (fs::exists(fs::symlink_status(songs, ec)))
        platform::files::RemoveInside(songs, roots);
    fs::create_directory(songs, ec);
}

WebImport::~WebImport() { stop(); }

void WebImport::publicRootSyncResourceName(std::string const& name) {
    publicRootSyncPath(platform::files::DesktopFolders().resources / name);
}

void WebImport::publicRootSyncPath(fs::path const& source) {
    fs::path const target = fs::path(mWebRoot) / source.filename();
    auto const bytes = ReadAll(source);
    // An unreadable source leaves the copy already in the web root as it is.
    if (!bytes)
        return;
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(target, ec))) {
        // Equal bytes need no rewrite, so repeated syncs leave an unchanged file untouched.
        if (ReadAll(target) == bytes)
            return;
    }
    // Written whole under the name, replacing whatever was there.
    if (fs::exists(fs::symlink_status(target, ec)) && !fs::is_regular_file(fs::symlink_status(target, ec)))
        platform::files::RemoveInside(target, platform::files::DesktopFolders().writableRoots());
    platform::files::WriteFileAtomically(target, *bytes, ec);
}

bool WebImport::start() {
    stop();
    auto server = std::make_shared<platform::net::HTTPServer>();
    server->setType("_http._tcp.");
    server->setConnectionClass([] { return std::make_unique<MyHTTPConnection>(); });
    server->setDocumentRoot(mWebRoot);
    server->setPort(mPort);
    auto& center = NotificationCenter::defaultCenter();
    // Registered before the server starts, so an upload that comes in as soon as it listens is not
    // missed. The callbacks capture this, which is why stop() must remove them before the object
    // ends.
    mObservers = {
        center.addObserver(kUploadStarted, [this](Notification const& n) { transferStarts(n); }),
        center.addObserver(kUploadEnded, [this](Notification const& n) { transferEnds(n); }),
        center.addObserver(kUploadPercentage, [this](Notification const& n) { transferProgress(n); }),
        center.addObserver(kUploadSuccessful, [this](Notification const& n) { transferredSuccessful(n); }),
        center.addObserver(kUploadFailed, [this](Notification const& n) { transferFailed(n); }),
    };
    std::string error;
    if (!server->start(&error)) {
        // Takes the observers off again. mHttpServer is still null here because it is set only
        // after a successful start.
        stop();
        if (mDelegate)
            mDelegate->transferError(error);
        return false;
    }
    mHttpServer = std::move(server);
    if (mDelegate)
        mDelegate->visibleWebAddress("http://" + mHttpServer->boundAddress()->dotted() + ":" +
                                     std::to_string(mHttpServer->listeningPort()));
    return true;
}

void WebImport::stop() {
    auto& center = NotificationCenter::defaultCenter();
    // The observers go first, so whatever is posted while the server shuts down no longer reaches
    // the delegate. A second call finds no tokens and no server and does nothing.
    for (auto token : mObservers)
        center.removeObserver(token);
    mObservers.clear();
    if (mHttpServer)
        mHttpServer->stop();
    mHttpServer.reset();
}

void WebImport::transferStarts(Notification const&) {
    if (mDelegate)
        mDelegate->transferStarts();
}

void WebImport::transferEnds(Notification const&) {
    if (mDelegate)
        mDelegate->transferEnds();
}

void WebImport::transferProgress(Notification const& n) {
    if (mDelegate)
        mDelegate->transferProgress(float(n.object.toDouble()));
}

void WebImport::transferredSuccessful(Notification const& n) {
    // A notification whose object is not a string is dropped, since there would be no path to hand
    // on.
    if (mDelegate && n.object.string())
        mDelegate->transferredSuccessful(*n.object.string());
}

void WebImport::transferFailed(Notification const& n) {
    if (mDelegate && n.object.string())
        mDelegate->transferError(*n.object.string());
}

}  // namespace sharing::webimport
