#pragma once
// A small dialog over a caller's view that converts one audio file into
// another (the destination's extension picks the format) with a progress bar
// and a cancel button. It holds itself from its creation until it closes;
// the caller keeps nothing. The conversion starts 1 s after the dialog shows
// and is polled every 0.1 s on the main run loop; the outcome is told 0.5 s
// after a full bar, or at once on cancel. Main thread only.

#include "libraries/converter/AudioFormatConverterDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace Pymo {
class ThreadAudioConverter;
}
namespace platform::ui {
class Button;
class ProgressView;
class View;
}  // namespace platform::ui
class NXTimer;

class AudioFormatConverterController : public platform::ui::ViewController, public platform::ui::ClosedAtExit {
public:
    static constexpr double kShowDuration = 0.25;
    static constexpr double kStartDelay = 1.0;
    static constexpr double kPollInterval = 0.1;
    static constexpr double kStopDelay = 0.5;

    AudioFormatConverterController();
    ~AudioFormatConverterController() override;

    // Registers the class, its outlets and its action for layout files.
    static void registerLayoutClasses();
    // A dialog holding itself until it closes.
    static std::shared_ptr<AudioFormatConverterController> createAudioFormatConverterController();

    std::string const& sourcePath() const { return sourcePath_; }
    void setSourcePath(std::string path) { sourcePath_ = std::move(path); }
    std::string const& destinationPath() const { return destinationPath_; }
    void setDestinationPath(std::string path) { destinationPath_ = std::move(path); }
    // Not owned: it must outlive the dialog.
    AudioFormatConverterDelegate* delegate() const { return delegate_; }
    void setDelegate(AudioFormatConverterDelegate* d) { delegate_ = d; }

    void runInView(platform::ui::View& view);
    // The cancel button.
    void onDoneHit();
    void onDoneHitAction(platform::ui::Control&) { onDoneHit(); }
    bool shouldAutorotateToInterfaceOrientation(int) override { return true; }

    void delayedStart();
    void checkStatus();
    void delayedStop();
    void close();
    void closeAtExit() override { close(); }

    // The running conversion; none before the start and after the close.
    Pymo::ThreadAudioConverter const* converter() const { return converter_.get(); }
    bool isClosed() const { return closed_; }

    // Outlets.
    std::shared_ptr<platform::ui::View> const& innerView() const { return innerView_; }
    void setInnerView(std::shared_ptr<platform::ui::View> v) { innerView_ = std::move(v); }
    std::shared_ptr<platform::ui::ProgressView> const& progressView() const { return progressView_; }
    void setProgressView(std::shared_ptr<platform::ui::ProgressView> v) { progressView_ = std::move(v); }
    std::shared_ptr<platform::ui::Button> const& doneButton() const { return doneButton_; }
    void setDoneButton(std::shared_ptr<platform::ui::Button> v) { doneButton_ = std::move(v); }

private:
    std::shared_ptr<AudioFormatConverterController> self();
    void setProgress(float p);
    // The delegate hears one outcome, whatever calls come after.
    void tell(bool done);

    AudioFormatConverterDelegate* delegate_ = nullptr;
    std::string sourcePath_;
    std::string destinationPath_;
    std::unique_ptr<Pymo::ThreadAudioConverter> converter_;
    std::shared_ptr<NXTimer> timer_;
    std::shared_ptr<platform::ui::View> innerView_;
    std::shared_ptr<platform::ui::ProgressView> progressView_;
    std::shared_ptr<platform::ui::Button> doneButton_;
    // The creation's own reference, given up by close.
    std::shared_ptr<AudioFormatConverterController> heldSelf_;
    bool closed_ = false;
    bool told_ = false;
};
