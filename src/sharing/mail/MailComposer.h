#pragma once
// A file attached to a new mail in the user's mail program: xdg-email is
// started without a shell, with the subject, the body and a copy of the file
// kept under mail/ in the application's temporary folder (the mail program
// may read it after xdg-email is gone; the copies go at the next start). The
// composer lives, listed among the running ones, until xdg-email ends, reaped
// on the main run loop. Main thread only.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace platform::runloop {
class DescriptorSource;
class Timer;
}  // namespace platform::runloop
namespace platform::ui {
class ViewController;
}

class MailComposer : public std::enable_shared_from_this<MailComposer> {
    struct Key {};

public:
    static constexpr char const* kSubject = "My Velmora Audio File";
    static constexpr char const* kBody = "This is my Velmora Audio File. Enjoy!\nSent from my Velmora\n\n";
    static constexpr char const* kProgram = "xdg-email";
    static constexpr char const* kNotConfigured = "Mail not configured.";
    static constexpr char const* kCannotAttach = "The file cannot be attached.";

    explicit MailComposer(Key) {}
    ~MailComposer();
    MailComposer(MailComposer const&) = delete;
    MailComposer& operator=(MailComposer const&) = delete;

    // Once at start-up, by the main controller; also removes the attachment
    // copies of earlier runs.
    static void setSharedParentViewController(std::weak_ptr<platform::ui::ViewController> parent);
    static std::shared_ptr<platform::ui::ViewController> sharedParentViewController();
    // The class operation: a composer when mail can be sent, else the alert
    // "Mail not configured.". A null parent means the shared one.
    static void generateMailWithAudioFileShared(std::shared_ptr<platform::ui::ViewController> parent,
                                                std::string const& path);
    // xdg-email is on PATH.
    static bool canSendMail();
    // The composers whose xdg-email has not ended yet.
    static std::size_t runningCount();

    // Copies the file under mail/ and starts xdg-email with it.
    void generateMailWithAudioFile(std::shared_ptr<platform::ui::ViewController> parent, std::string const& path);
    // xdg-email has ended: the composer lets go of itself.
    void mailComposeControllerDidFinishWithResultError(int result);

    // The attachment's name: its quotes, commas and control characters as "_"
    // (they would break the mail program's reading of the command).
    static std::string cleanAttachmentName(std::string_view name);
    static std::filesystem::path attachmentFolder();

private:
    void watchChild(int pid);
    void reapChild();

    int pid_ = -1;
    int pidfd_ = -1;
    std::shared_ptr<platform::runloop::DescriptorSource> watch_;
    std::shared_ptr<platform::runloop::Timer> poll_;
};
