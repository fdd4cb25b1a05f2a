/*
 * Serves one published file, or the files directly inside one published folder, over a single
 * connection driven by run loop events. Input events gather bytes until the request head is whole;
 * then one answer is queued, as text in mSendData and, for a download, an open descriptor beside
 * it. Output events drain the text first, then the file, and the call that finds nothing left
 * closes. mAnswered limits the connection to one reply. Normal completion, stream errors and the
 * idle timer all end in closeconnections, which releases everything.
 */
#include "sharing/webexport/FennHttpServerSession.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/files/Folders.h"
#include "sharing/webexport/FileSortUtility.h"
#include "sharing/webexport/HttpText.h"

namespace sharing::webexport {

namespace {

// A template that cannot be opened reads as empty text, so its part of the page stays blank and no
// error is raised.
std::string ReadText(std::filesystem::path const& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

char const* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

double ModificationTime(struct stat const& st) {
    return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) * 1e-9;
}

std::string LastComponent(std::string const& path) {
    auto const slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWith(std::string const& s, char c) { return !s.empty() && s.back() == c; }

}  // namespace

FennHttpServerSession::FennHttpServerSession() : mResources(platform::files::DesktopFolders().resources) {
    mHtmlPageHeader = ReadText(mResources / "wifi_export_pageHeader.html");
    mHtmlTableHeader = ReadText(mResources / "wifi_export_tableHeader.html");
    mHtmlRowFormat = ReadText(mResources / "wifi_export_rowFormat.html");
    mHtmlTableFooter = ReadText(mResources / "wifi_export_tableFooter.html");
    mHtmlPageFooter = ReadText(mResources / "wifi_export_pageFooter.html");
}

FennHttpServerSession::~FennHttpServerSession() {
    // Cleared first so that closing from the destructor does not call back into the owner.
    mOnClosed = nullptr;
    closeconnections();
}

// Both streams must be non-null, and the current thread's run loop is the one that delivers their
// events. mSendPos and mSendFile are not set here; they rely on their initial values or on the
// last closeconnections.
void FennHttpServerSession::initInputStreamOutputStreamSendFiles(std::shared_ptr<platform::net::InputStream> input,
                                                                 std::shared_ptr<platform::net::OutputStream> output,
                                                                 std::string const& path) {
    mIstream = std::move(input);
    mOstream = std::move(output);
    // Delegates are set before scheduling and opening so that the first event already finds this
    // session.
    mIstream->setDelegate(this);
    mOstream->setDelegate(this);
    mHasSpace = false;
    mStreamsOpened = true;
    mAnswered = false;
    mRequest.clear();
    auto& loop = platform::runloop::RunLoop::current();
    mIstream->scheduleInRunLoop(loop, platform::runloop::Mode::Default);
    mOstream->scheduleInRunLoop(loop, platform::runloop::Mode::Default);
    mIstream->open();
    mOstream->open();
    mRootDirectoryPath = path;
    touch();
}

// Restarts the one-shot 30 second countdown by cancelling the old timer and making a new one. The
// callback holds a bare this, so closeconnections has to cancel it before the session goes.
void FennHttpServerSession::touch() {
    if (mIdle)
        mIdle->invalidate();
    mIdle = platform::runloop::RunLoop::current().scheduleTimer(kIdleSeconds, false, [this] { closeconnections(); });
}

void FennHttpServerSession::streamHandleEvent(platform::net::Stream& stream, platform::net::StreamEvent event) {
    // After closeconnections both pointers are null, so a late event matches neither stream and is
    // dropped.
    if (mIstream && &stream == mIstream.get())
        handleInputEvent(event);
    else if (mOstream && &stream == mOstream.get())
        handleOutputEvent(event);
}

void FennHttpServerSession::handleInputEvent(platform::net::StreamEvent event) {
    using platform::net::StreamEvent;
    if (event == StreamEvent::HasBytesAvailable) {
        handleInputHasBytes();
        return;
    }
    // A client that leaves before its request is whole gets nothing and
    // frees the session; one that only stops sending still gets its reply.
    if ((event == StreamEvent::EndEncountered || event == StreamEvent::ErrorOccurred) && !mAnswered)
        closeconnections();
}

void FennHttpServerSession::handleOutputEvent(platform::net::StreamEvent event) {
    using platform::net::StreamEvent;
    if (event == StreamEvent::HasSpaceAvailable) {
        // Remembered because space can be reported before the request is whole, when there is
        // nothing to write yet.
        mHasSpace = true;
        handleOutputHasSpace();
        return;
    }
    if (event == StreamEvent::ErrorOccurred || event == StreamEvent::EndEncountered)
        closeconnections();
}

void FennHttpServerSession::handleInputHasBytes() {
    if (!mStreamsOpened)
        return;
    std::uint8_t buffer[2048];
    long const n = mIstream->read(buffer, sizeof buffer);
    if (n <= 0)
        return;
    touch();
    if (mAnswered)
        return;  // one request a connection; the rest is not read
    mRequest.append(reinterpret_cast<char const*>(buffer), static_cast<std::size_t>(n));
    // Everything gathered so far is parsed again on each arrival; while the head is incomplete,
    // nothing is queued and the write below does nothing.
    answer();
    if (mHasSpace)
        handleOutputHasSpace();
}

void FennHttpServerSession::answer() {
    RequestHead const head = ParseRequestHead(mRequest);
    switch (head.status) {
        case RequestHead::Status::Incomplete: return;
        case RequestHead::Status::TooLarge: reply(431, "<html>Request too large</html>"); return;
        case RequestHead::Status::NoVersion: reply(400, "<html>Bad request</html>"); return;
        case RequestHead::Status::Ok: break;
    }
    if (head.method != "GET") {
        reply(405, "<html>Only GET is served</html>");
        return;
    }
    // The test looks at the raw target, so a trailing "%2F" does not ask for the page. Whatever
    // comes before the final slash is ignored.
    if (EndsWith(head.target, '/')) {
        mAnswered = true;
        sendPage();
        return;
    }
    // Download targets are full file system paths, as the page's links carry them. A malformed
    // escape and a path that may not be served both fall through to the same 404.
    if (auto path = DecodePercent(head.target)) {
        if (auto fd = openServable(*path)) {
            mAnswered = true;
            sendFile(*path, *fd);
            return;
        }
    }
    reply(404, "<html>File not available or wrong command</html>");
}

void FennHttpServerSession::reply(int status, std::string const& body) {
    mAnswered = true;
    sendAppendData(StatusReply(status, body));
}

std::string FennHttpServerSession::StatusReply(int status, std::string const& body) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                       "\r\nConnection: close\r\nContent-Type: text/html; charset=utf-8\r\n";
    if (status == 405)
        head += "Allow: GET\r\n";
    // Counted in bytes, not characters, as HTTP requires; an "é" in the UTF-8 body adds 2.
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    return head + body;
}

std::string FennHttpServerSession::FileHeader(std::string const& contentType, std::int64_t length) {
    // An Expires date in the past makes the reply stale from the start, so a cache has to ask
    // again.
    return "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: " + contentType +
           "\r\nPragma: no-cache\r\nContent-Length: " + std::to_string(length) +
           "\r\nExpires: Tue, 13 Mar 1972 09:30:00 GMT\r\n\r\n";
}

std::string FennHttpServerSession::ContentTypeForPath(std::string const& path) {
    // Cut to the last component first so that a dot in a folder name is not taken for an
    // extension: "/a.b/c" has none. The match is case-sensitive, and other extensions give an
    // empty type.
    std::string const name = LastComponent(path);
    auto const dot = name.find_last_of('.');
    std::string const ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (ext == "wav")
        return "audio/x-wav";
    if (ext == "gif")
        return "image/gif";
    if (ext == "png")
        return "image/png";
    if (ext == "ico")
        return "image/icon";
    return "";
}

// Only the published file, a listed regular file of the published folder
// (its exact name) and the page's two images are served; the file is
// opened without following a link or waiting on a FIFO, and must be regular.
std::optional<int> FennHttpServerSession::openServable(std::string const& path) const {
    bool allowed = false;
    std::string const& root = mRootDirectoryPath;
    struct stat st {};
    // With "/a/b" published, "/a/b/c.wav" leaves the name "c.wav" and passes, while "/a/b/d/c.wav"
    // and "/a/b/../x" fail on the slash in the rest. The size test ensures the name is not empty
    // before front() reads it.
    if (::lstat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::string const folder = EndsWith(root, '/') ? root : root + "/";
        if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0) {
            std::string const name = path.substr(folder.size());
            allowed = name.find('/') == std::string::npos && name.front() != '.';
        }
    } else {
        allowed = path == root;
    }
    if (path == (mResources / "favicon.ico").string() || path == (mResources / "header.gif").string())
        allowed = true;
    if (!allowed)
        return std::nullopt;
    int const fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Checked on the open descriptor rather than the path, so the result holds for the very file
    // that will be sent, even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return fd;
}

void FennHttpServerSession::sendPage() {
    struct stat st {};
    if (::stat(mRootDirectoryPath.c_str(), &st) != 0) {
        reply(404, "<html>No files exist at " + EscapeHtml(mRootDirectoryPath) + "</html>");
        return;
    }
    int status = 200;
    std::string const page = S_ISDIR(st.st_mode) ? multipleFileHTML(status) : singleFileHTML(status);
    reply(status, page);
}

std::string FennHttpServerSession::pageHeader() const {
    // Percent-encoding must come before HTML escaping; the other way round, "&" would become
    // "&amp;" and then "%26amp%3B", a different path. openServable admits these two full paths
    // besides the published ones.
    auto image = [this](char const* name) { return EscapeHtml(EncodePercentPath((mResources / name).string())); };
    return FillTemplate(mHtmlPageHeader, {image("favicon.ico"), image("header.gif")});
}

std::string FennHttpServerSession::singleFileHTML(int& status) const {
    std::string html = pageHeader();
    struct stat st {};
    if (::stat(mRootDirectoryPath.c_str(), &st) != 0) {
        status = 500;
        return "<html>" + EscapeHtml(std::strerror(errno)) + "</html>";
    }
    html += FillTemplate(mHtmlTableHeader, {EscapeHtml(FileSortUtility(ModificationTime(st)).formattedDate())});
    // The table has a single row, hence the fixed number 1. The size is divided by 1024000 here,
    // so 2048000 bytes show as "2.00 MB"; the folder page divides by 1048576.
    html += FillTemplate(mHtmlRowFormat,
                         {"1", EscapeHtml(LastComponent(mRootDirectoryPath)), MegabytesText(st.st_size, 1024000.0f),
                          EscapeHtml(EncodePercentPath(mRootDirectoryPath))});
    html += mHtmlTableFooter;
    html += mHtmlPageFooter;
    status = 200;
    return html;
}

std::string FennHttpServerSession::multipleFileHTML(int& status) const {
    std::string html = pageHeader();
    std::string const folder = EndsWith(mRootDirectoryPath, '/') ? mRootDirectoryPath : mRootDirectoryPath + "/";
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir)) {
            std::string name = e->d_name;
            // Skipping dot names also drops "." and "..", and agrees with openServable, which
            // refuses such names.
            if (name.empty() || name.front() == '.' || name.back() == '/')
                continue;
            names.push_back(std::move(name));
        }
        ::closedir(dir);
    } else {
        status = 500;
        return "<html>" + EscapeHtml(std::strerror(errno)) + "</html>";
    }
    std::sort(names.begin(), names.end());  // a listing order that does not depend on the file system
    std::vector<FileSortUtility> groups;
    for (auto const& name : names) {
        std::string const full = folder + name;
        struct stat st {};
        // lstat does not follow links, so links are left out of the list, just as openServable
        // would not open them. A failure for one name, such as a file removed since readdir, turns
        // the whole page into a 500 reply.
        if (::lstat(full.c_str(), &st) != 0) {
            status = 500;
            return "<html>" + EscapeHtml(std::strerror(errno)) + "</html>";
        }
        if (!S_ISREG(st.st_mode))
            continue;
        double const date = ModificationTime(st);
        FileSortUtility* group = nullptr;
        for (auto& g : groups) {
            // A file joins a group when it lies less than 86400 seconds from that group's first
            // file, earlier or later; calendar days play no part. With a group at 100000, a file
            // at 180000 joins (0 whole days) and one at 190000 opens a new group (1). The loop has
            // no break, so the last matching group wins.
            double const days = std::floor(std::fabs(date - g.date()) / 86400.0);
            if (days == 0.0)
                group = &g;
        }
        if (!group) {
            groups.emplace_back(date);
            // Valid only until the next emplace_back, which may move the groups; it is looked up
            // afresh for each file.
            group = &groups.back();
            group->html() = FillTemplate(mHtmlTableHeader, {EscapeHtml(group->formattedDate())}) + mHtmlTableFooter;
        }
        group->setLastIndex(group->lastIndex() + 1);
        std::string const row =
            FillTemplate(mHtmlRowFormat, {std::to_string(group->lastIndex()), EscapeHtml(name),
                                          MegabytesText(st.st_size, 1048576.0f), EscapeHtml(EncodePercentPath(full))});
        // The group's text ends with the table footer at all times, so inserting just before it
        // puts the row after the earlier ones and keeps the table closed.
        group->html().insert(group->html().size() - mHtmlTableFooter.size(), row);
    }
    // Groups come oldest first, by the date of the file that opened them; rows inside a group keep
    // the name order.
    std::stable_sort(groups.begin(), groups.end(),
                     [](FileSortUtility const& a, FileSortUtility const& b) { return a.compareDate(b); });
    for (auto const& g : groups)
        html += g.html();
    html += mHtmlPageFooter;
    status = 200;
    return html;
}

void FennHttpServerSession::sendFile(std::string const& path, int fd) {
    if (mSendFile >= 0)
        ::close(mSendFile);
    // The session owns the descriptor from here on, and closeconnections closes it.
    mSendFile = fd;
    struct stat st {};
    ::fstat(fd, &st);
    // Content-Length and the send loop share this one length, so a file that grows later is cut at
    // this size.
    mSendFileLength = st.st_size;
    mSendFilePos = 0;
    sendAppendData(FileHeader(ContentTypeForPath(path), mSendFileLength));
}

void FennHttpServerSession::sendAppendPrepare() {
    if (!mSendData)
        mSendData = std::make_unique<std::string>();
}

void FennHttpServerSession::sendAppendData(std::string_view bytes) {
    sendAppendPrepare();
    mSendData->append(bytes);
}

// Makes at most one write per call: reply text first, then file pieces of up to 100000 bytes. If
// the stream takes each piece whole, a 250000 byte file goes out as 100000, 100000 and 50000, and
// a further call finds nothing left and closes.
void FennHttpServerSession::handleOutputHasSpace() {
    if (!mSendData || !mStreamsOpened)
        return;
    touch();
    auto const remaining = static_cast<std::int64_t>(mSendData->size()) - mSendPos;
    if (remaining != 0) {
        long const n = mOstream->write(reinterpret_cast<std::uint8_t const*>(mSendData->data()) + mSendPos,
                                       static_cast<std::size_t>(remaining));
        // Only accepted bytes move the position, so the next call resumes right after them; a
        // write that takes none changes nothing.
        if (n >= 1) {
            mSendPos += n;
            if (n < remaining)
                mHasSpace = false;
        }
        return;
    }
    if (mSendFile >= 0 && mSendFileLength - mSendFilePos != 0) {
        std::int64_t const want = std::min(mSendFileLength - mSendFilePos, kFilePiece);
        auto& piece = mPiece;
        piece.resize(static_cast<std::size_t>(want));
        // Reading at an explicit offset means that bytes the stream did not take are simply read
        // again next time.
        ssize_t const got = ::pread(mSendFile, piece.data(), piece.size(), static_cast<off_t>(mSendFilePos));
        if (got <= 0) {
            closeconnections();  // the file shrank or failed: the reply cannot be finished
            return;
        }
        long const n = mOstream->write(piece.data(), static_cast<std::size_t>(got));
        if (n >= 1) {
            mFilePieces.push_back(n);
            mSendFilePos += n;
            if (n < want)
                mHasSpace = false;
        }
        return;
    }
    mSendData.reset();
    closeconnections();
}

void FennHttpServerSession::closeconnections() {
    // Noted before the flag is cleared, so that repeated calls do not report the close again.
    bool const wasOpen = mStreamsOpened;
    if (mStreamsOpened) {
        for (platform::net::Stream* s : {static_cast<platform::net::Stream*>(mIstream.get()),
                                         static_cast<platform::net::Stream*>(mOstream.get())}) {
            s->close();
            s->setDelegate(nullptr);
        }
        mIstream.reset();
        mOstream.reset();
        mStreamsOpened = false;
        mRootDirectoryPath.clear();
    }
    if (mSendFile >= 0)
        ::close(mSendFile);
    mSendFile = -1;
    mSendPos = 0;
    mSendData.reset();
    if (mIdle)
        mIdle->invalidate();
    mIdle.reset();
    // Comes last because the owner may let go of the session in this callback; no member is
    // touched after it.
    if (wasOpen && mOnClosed)
        mOnClosed();
}

}  // namespace sharing::webexport
