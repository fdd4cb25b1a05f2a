/*
 * Sends an audio file by starting the desktop's xdg-email program with a private copy attached.
 * The static entry checks that the program can be found, then makes a composer that copies the
 * file, starts the program and puts itself in running(). That list keeps the composer alive while
 * the main run loop watches for the child's exit. reapChild collects the exit status, and the
 * finishing step closes the watch and takes the composer off the list.
 */
#include "sharing/mail/MailComposer.h"

#include "platform/files/Folders.h"
#include "platform/files/Names.h"
#include "platform/files/Rename.h"
#include "platform/files/SafeRemove.h"
#include "platform/net/OpenUrl.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/ViewController.h"
#include "widgets/alerts/UXDeferredAlert.h"

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::weak_ptr<platform::ui::ViewController>& sharedParent() {
    static std::weak_ptr<platform::ui::ViewController> parent;
    return parent;
}

// Used only without a process descriptor: an exit is then noticed about a quarter of a second late
// at worst.
constexpr double kReapPollSeconds = 0.25;

// Each composer while its xdg-email runs.
std::vector<std::shared_ptr<MailComposer>>& running() {
    static std::vector<std::shared_ptr<MailComposer>> composers;
    return composers;
}

}  // namespace

MailComposer::~MailComposer() {
    // The watch goes before the descriptor is closed, so the run loop never watches a closed or
    // reused number.
    if (watch_)
        watch_->invalidate();
    if (poll_)
        poll_->invalidate();
    if (pidfd_ >= 0)
        ::close(pidfd_);
}

void MailComposer::setSharedParentViewController(std::weak_ptr<platform::ui::ViewController> parent) {
    // Setting the parent also clears the attachment folder, because finished composers leave their
    // copies behind. Call it before mails are started, or a copy still in use may be removed.
    sharedParent() = std::move(parent);
    auto const folders = platform::files::DesktopFolders();
    auto const roots = folders.writableRoots();
    platform::files::RemoveInside(attachmentFolder(), roots);
}

std::shared_ptr<platform::ui::ViewController> MailComposer::sharedParentViewController() {
    return sharedParent().lock();
}

std::size_t MailComposer::runningCount() { return running().size(); }

bool MailComposer::canSendMail() {
    char const* path = std::getenv("PATH");
    if (path == nullptr)
        return false;
    // Walks PATH one entry at a time. With "/usr/bin:/bin" the colon is at 8, so the first folder
    // is "/usr/bin" and removing 9 characters leaves "/bin"; no colon is found there, so it is the
    // last entry.
    std::string_view rest = path;
    while (true) {
        auto const colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        if (!folder.empty()) {
            auto const program = fs::path(folder) / kProgram;
            // access also grants X_OK for a folder that can be entered, so a directory with the
            // program's name has to be ruled out.
            if (::access(program.c_str(), X_OK) == 0 && !fs::is_directory(program))
                return true;
        }
        if (colon == std::string_view::npos)
            return false;
        rest.remove_prefix(colon + 1);
    }
}

void MailComposer::generateMailWithAudioFileShared(std::shared_ptr<platform::ui::ViewController> parent,
                                                   std::string const& path) {
    if (!parent)
        parent = sharedParentViewController();
    if (!canSendMail()) {
        UXDeferredAlert::showWithMessage(kNotConfigured);
        return;
    }
    std::make_shared<MailComposer>(Key{})->generateMailWithAudioFile(std::move(parent), path);
}

std::string MailComposer::cleanAttachmentName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        // Read as unsigned so that UTF-8 bytes from 0x80 up are kept; as negative chars they would
        // fall below 0x20 and be replaced. For example, Mix "A", 1.wav becomes Mix _A__ 1.wav.
        auto const u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\'' || c == ',' || u < 0x20 || u == 0x7F)
            c = '_';
    }
    return out;
}

fs::path MailComposer::attachmentFolder() { return platform::files::DesktopFolders().systemTemp / "mail"; }

void MailComposer::generateMailWithAudioFile(std::shared_ptr<platform::ui::ViewController>, std::string const& path) {
    // The desktop's composer is a program of its own: no parent presents it.
    auto const name = cleanAttachmentName(fs::path(path).filename().string());
    auto const folder = attachmentFolder();
    auto const copy = folder / name;
    std::error_code error;
    // The name is checked before anything is written, and both folders are made open to their
    // owner only. A failure at any step stops the rest, and no program is started.
    bool const attached = platform::files::IsValidLeafName(name) &&
                          platform::files::CreateFolder(folder.parent_path(), 0700) &&
                          platform::files::CreateFolder(folder, 0700) &&
                          platform::files::CopyReplacing(path, copy, error);
    if (!attached) {
        UXDeferredAlert::showWithMessage(kCannotAttach);
        return;
    }

    int const pid = platform::net::StartProgram(
        {kProgram, "--subject", kSubject, "--body", kBody, "--attach", copy.string()});
    if (pid < 0) {
        UXDeferredAlert::showWithMessage(kNotConfigured);
        return;
    }
    // Listed before the watch starts: the run loop callbacks hold only weak pointers, so this
    // entry is what keeps the composer once the caller's pointer goes.
    running().push_back(shared_from_this());
    watchChild(pid);
}

void MailComposer::watchChild(int pid) {
    pid_ = pid;
    auto weak = weak_from_this();
    // A process descriptor becomes readable when the process exits, so the run loop can wait for
    // it like any other descriptor. A negative result leads to the timer below.
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd_ >= 0) {
        watch_ = platform::runloop::RunLoop::main().watchDescriptor(pidfd_, true, false, [weak](auto&, short) {
            if (auto self = weak.lock())
                self->reapChild();
        });
        return;
    }
    // Kernels without process descriptors: a look now and then.
    poll_ = platform::runloop::RunLoop::main().scheduleTimer(kReapPollSeconds, true, [weak] {
        if (auto self = weak.lock())
            self->reapChild();
    });
}

void MailComposer::reapChild() {
    if (pid_ < 0)
        return;
    int status = 0;
    pid_t r;
    do {
        // WNOHANG keeps the main thread from blocking: 0 means the child is still running, and a
        // call interrupted by a signal is tried again.
        r = ::waitpid(pid_, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return;  // still running
    // Cleared at once, because the system may give a collected pid to another process and a second
    // wait must not touch that one. An exit code of 3 is passed on as 3; a child killed by a
    // signal, or a failed wait, gives -1.
    pid_ = -1;
    mailComposeControllerDidFinishWithResultError(r > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

void MailComposer::mailComposeControllerDidFinishWithResultError(int) {
    // The watch, timer and descriptor are reset as well as released, so the destructor does not
    // close the descriptor a second time.
    if (watch_)
        watch_->invalidate();
    watch_.reset();
    if (poll_)
        poll_->invalidate();
    poll_.reset();
    if (pidfd_ >= 0)
        ::close(pidfd_);
    pidfd_ = -1;
    // Whatever the result, no message follows; the last step may end this.
    auto& all = running();
    auto const it = std::find_if(all.begin(), all.end(), [this](auto const& c) { return c.get() == this; });
    if (it == all.end())
        return;
    // The pointer is moved out before the erase; otherwise erasing the last owner would destroy
    // this composer while its method still runs.
    auto self = std::move(*it);
    all.erase(it);
}
