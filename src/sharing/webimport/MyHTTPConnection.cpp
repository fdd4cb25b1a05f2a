/*
 * Takes audio files posted as a form and answers each request with a page file or the upload page.
 * A body starts in prepareForBodyWithSize, which clears the previous upload's state and checks
 * size and space. processBodyData then feeds the multipart reader, which calls back into
 * partBegins and partData to fill a temporary file. httpResponseForMethodURI closes the upload: it
 * renames the file into place, or drops it, and posts the outcome. mBodyBegun marks a body still
 * to be settled, either there or in requestDidNotComplete, so it is settled once.
 */
#include "sharing/webimport/MyHTTPConnection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/defaults/Language.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/AtomicWrite.h"
#include "platform/files/Folders.h"
#include "platform/notifications/NotificationCenter.h"
#include "sharing/webexport/HttpText.h"

namespace sharing::webimport {

namespace {

namespace fs = std::filesystem;
using platform::notifications::NotificationCenter;

constexpr char kRefusedName[] =
    "This file cannot be received: send an m4a, mp3, wav, aif or aiff file whose name does not begin with a dot.";
constexpr char kTooLarge[] = "The file is too large to be received.";
constexpr char kNoSpace[] = "There is not enough free space for this file.";
constexpr char kCannotStore[] = "The file cannot be stored.";
constexpr char kIncomplete[] = "The upload did not complete.";

// A file that cannot be opened reads as an empty string, so a missing page part leaves a gap in
// the page instead of an error.
std::string ReadText(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A value that is missing, not a number, zero or negative gives the default, 512 << 20 = 536870912
// bytes.
std::uint64_t UploadLimit() {
    auto const value = platform::UserDefaults::standardUserDefaults().objectForKey(kUploadLimitKey);
    if (value && value->isNumber() && value->toInteger() > 0)
        return std::uint64_t(value->toInteger());
    return kDefaultUploadLimit;
}

}  // namespace

bool MyHTTPConnection::isServedName(std::string const& name) {
    for (char const* served : {"indexBottom.html", "indexHead.html", "header.gif", "loader.gif", "favicon.ico"})
        if (name == served)
            return true;
    return false;
}

MyHTTPConnection::MyHTTPConnection() = default;

MyHTTPConnection::~MyHTTPConnection() { dropFile(); }

void MyHTTPConnection::post(char const* name) { NotificationCenter::defaultCenter().postNotification(name, this); }

bool MyHTTPConnection::supportsMethodAtPath(std::string const& method, std::string const& path) {
    return method == "POST" || HTTPConnection::supportsMethodAtPath(method, path);
}

void MyHTTPConnection::resetBody() {
    // A file left over from an earlier body is closed and unlinked before the state that names it
    // is reused.
    dropFile();
    mMultipart = std::make_unique<UploadMultipart>(static_cast<UploadMultipart::Sink&>(*this));
    mBodyBegun = true;
    mPostHeaderOK = false;
    mCheckUpload = true;
    mUploadStarted = false;
    mUploadingFileName.clear();
    mFileUploadPercent = 0;
    mError.reset();
}

bool MyHTTPConnection::prepareForBodyWithSize(std::uint64_t size) {
    resetBody();
    std::string const songs = getSongsPath();
    struct statvfs fs {};
    char const* refusal = nullptr;
    // The declared size may equal the limit or the free space; one byte more is refused. A failing
    // statvfs also counts as no space.
    if (size > UploadLimit())
        refusal = kTooLarge;
    else if (::statvfs(songs.c_str(), &fs) != 0 || std::uint64_t(fs.f_bavail) * fs.f_frsize < size)
        refusal = kNoSpace;
    if (!refusal)
        return true;
    // With mBodyBegun cleared, a later requestDidNotComplete returns at once and posts no second
    // failure for this body.
    mBodyBegun = false;
    mCheckUpload = false;
    NotificationCenter::defaultCenter().postNotification(kUploadFailed, this, std::string(refusal));
    return false;
}

void MyHTTPConnection::notifyProgressUpload() {
    std::uint64_t const declared = requestContentLength();
    std::uint64_t const received = requestContentLengthReceived();
    // The last test also guards the division: a declared length of 0 returns here, since received
    // is at least 0. The quotient is cut to a whole number before it becomes a float, so 1 of 3
    // bytes gives 33.
    if (!mCheckUpload || !mUploadStarted || received >= declared)
        return;
    mFileUploadPercent = float(received * 100 / declared);
    NotificationCenter::defaultCenter().postNotification(kUploadPercentage, this, mFileUploadPercent);
}

void MyHTTPConnection::processBodyData(std::span<const std::uint8_t> piece) {
    // Progress is told before the piece is fed, so the piece that completes the part's header
    // posts no percentage; the next one is the first that can.
    notifyProgressUpload();
    if (mMultipart)
        mMultipart->feed(piece);
}

void MyHTTPConnection::notifyNewFileUpload() {
    mFileUploadPercent = 0;
    mUploadStarted = true;
    post(kUploadStarted);
}

// The first message wins: a later failure in the same body does not replace the reason already
// kept for the page and the notification.
void MyHTTPConnection::refuse(std::string message) {
    dropFile();
    if (!mError)
        mError = std::move(message);
}

bool MyHTTPConnection::partBegins(std::vector<std::string> const& lines) {
    mPostHeaderOK = true;
    std::string const name = FileNameFromDisposition(lines[1]);
    if (name.empty())
        return false;  // no file chosen: the page again
    if (!IsAcceptedUploadName(name)) {
        refuse(kRefusedName);
        return false;
    }
    mUploadingFileName = getSongsPath() + name;
    // The start is posted before the temporary file is opened, so a failure to open it is still
    // followed by UploadEnded and UploadFailed when the response is made.
    notifyNewFileUpload();
    // Written under a private name and renamed at the end, so a second
    // upload of the same name never mixes with this one.
    std::string pattern = getSongsPath() + ".upload-XXXXXX";
    // mkostemp replaces the X's in place, so pattern holds the real path afterwards. The file lies
    // in the same folder as its final name, which keeps the later rename within one directory.
    mFile = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (mFile < 0) {
        refuse(kCannotStore);
        return false;
    }
    mTemporary = pattern;
    return true;
}

bool MyHTTPConnection::partData(std::span<const std::uint8_t> bytes) {
    if (mFile >= 0 && platform::files::WriteAll(mFile, bytes))
        return true;
    refuse(kCannotStore);
    return false;
}

// May be called at any time and more than once: -1 and an empty path mean there is nothing to
// close or unlink. A stored upload has both set that way, so the destructor leaves the finished
// file alone.
void MyHTTPConnection::dropFile() {
    if (mFile >= 0)
        ::close(mFile);
    mFile = -1;
    if (!mTemporary.empty())
        ::unlink(mTemporary.c_str());
    mTemporary.clear();
}

void MyHTTPConnection::requestDidNotComplete() {
    if (!mBodyBegun)
        return;
    // Remembered before the flag is cleared, so that UploadEnded goes out only for an upload whose
    // start was announced, and ahead of the failure.
    bool const started = mUploadStarted;
    dropFile();
    mBodyBegun = false;
    mCheckUpload = false;
    mUploadStarted = false;
    mMultipart.reset();
    if (started)
        post(kUploadEnded);
    NotificationCenter::defaultCenter().postNotification(kUploadFailed, this, std::string(kIncomplete));
}

std::unique_ptr<platform::net::HTTPResponse> MyHTTPConnection::httpResponseForMethodURI(std::string const& method,
                                                                                        std::string const& path) {
    std::optional<std::string> pageError;
    if (mBodyBegun) {
        mBodyBegun = false;
        auto const state = mMultipart ? mMultipart->state() : UploadMultipart::State::Malformed;
        mMultipart.reset();
        // Head here means the body ended before the empty line that closes the part's header, so
        // there is no part to store.
        if (state == UploadMultipart::State::Malformed || state == UploadMultipart::State::Head) {
            dropFile();
            return nullptr;
        }
        bool const started = mUploadStarted;
        // An open file whose closing marker never came is cut short. It is dropped here, so only a
        // whole part reaches the rename below.
        if (mFile >= 0 && state != UploadMultipart::State::Done)
            refuse(kIncomplete);
        if (mFile >= 0) {
            int const fd = mFile;
            // The descriptor is given up before close, so that refuse() and its dropFile() cannot
            // close it a second time; mTemporary stays set so they can still unlink the file.
            mFile = -1;
            // mkostemp creates the file readable by its owner only, hence the chmod. The rename
            // replaces an earlier upload of the same name in one step.
            bool stored = ::close(fd) == 0 && ::chmod(mTemporary.c_str(), 0644) == 0 &&
                          ::rename(mTemporary.c_str(), mUploadingFileName.c_str()) == 0;
            if (stored)
                mTemporary.clear();
            else
                refuse(kCannotStore);
        }
        mUploadStarted = false;
        mCheckUpload = false;
        if (started)
            post(kUploadEnded);
        // UploadEnded has already gone out, so observers hear the end before the result. A form
        // sent with no file chosen has neither an error nor a start, and just gets the page again.
        if (mError) {
            pageError = mError;
            NotificationCenter::defaultCenter().postNotification(kUploadFailed, this, *mError);
            mError.reset();
        } else if (started) {
            NotificationCenter::defaultCenter().postNotification(kUploadSuccessful, this, mUploadingFileName);
            mFileUploadPercent = 100;
            post(kNewFileUploaded);
        }
    }
    (void)method;
    // Only the copied page files are served: never an upload, a link, or a
    // path that climbs out.
    fs::path const file = filePathForURI(path);
    if (!file.empty() && file.parent_path() == documentRoot() && isServedName(file.filename().string())) {
        struct stat st {};
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return std::make_unique<platform::net::HTTPFileResponse>(file);
    }
    std::string const page = buildIndexPage(pageError);
    return std::make_unique<platform::net::HTTPDataResponse>(std::vector<std::uint8_t>(page.begin(), page.end()));
}

std::string MyHTTPConnection::currentAppleLanguage() { return platform::CurrentLanguage(); }

fs::path MyHTTPConnection::pathHtmlInResLocalized(std::string const& base) {
    fs::path const resources = platform::files::DesktopFolders().resources;
    // With the language "de" and the base "indexHead" this looks for de_indexHead.html and
    // otherwise falls back to indexHead.html.
    fs::path const localized = resources / (currentAppleLanguage() + "_" + base + ".html");
    std::error_code ec;
    if (fs::is_regular_file(localized, ec))
        return localized;
    return resources / (base + ".html");
}

std::string MyHTTPConnection::getSubmitButtonHTML() {
    return "<input type=\"submit\" name=\"transfer\" id=\"transfer\" value=\"START TRANSFER\" "
           "onClick=\"javascript:showDiv('alertmessage2',false);\">";
}

std::string MyHTTPConnection::getUploadFormHTML() {
    return "<form name=\"form1\" id=\"form1\" method=\"post\" action=\"/\" enctype=\"multipart/form-data\">"
           "<p><input type=\"file\" name=\"song\" id=\"song\" onChange=\"javascript: checkExt();\">"
           "</p><p>" +
           getSubmitButtonHTML() + "</p></form>";
}

std::string MyHTTPConnection::buildIndexPage(std::optional<std::string> const& error) {
    std::string page = ReadText(pathHtmlInResLocalized("indexHead"));
    if (error)
        page += "<p class=\"uploaderror\">" + sharing::webexport::EscapeHtml(*error) + "</p>";
    page += getUploadFormHTML();
    page += ReadText(pathHtmlInResLocalized("indexBottom"));
    return page;
}

std::string MyHTTPConnection::getSongsPath() {
    // The mkdir result is ignored because the folder usually exists already. If it cannot be made,
    // the space check or the opening of the temporary file fails and refuses the upload.
    fs::path const songs = documentRoot() / "songs";
    ::mkdir(songs.c_str(), 0755);
    return songs.string() + "/";
}

}  // namespace sharing::webimport
