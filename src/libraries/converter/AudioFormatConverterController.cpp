/*
 * Runs one audio conversion behind a dialog, from fade-in to outcome. Control passes along a chain
 * of delayed calls: runInView schedules delayedStart, which starts the converter and a polling
 * timer; checkStatus moves the bar until the work is done and then schedules delayedStop, which
 * tells the delegate and closes. A press of the cancel button cuts the chain short by aborting,
 * closing and telling at once. These steps first test closed_, so whichever ending comes first
 * wins. The paths are read in delayedStart, so they must be set by then.
 */
#include "libraries/converter/AudioFormatConverterController.h"

#include "foundation/timers/NXTimer.h"
#include "foundation/timers/SimplifiedDelay.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/View.h"
#include "pymo/writer/ThreadAudioConverter.h"

using platform::ui::AffineTransform;
using platform::ui::Animation;
using platform::ui::LayoutRegistry;

AudioFormatConverterController::AudioFormatConverterController()
    : ViewController("AudioFormatConverterController") {}

AudioFormatConverterController::~AudioFormatConverterController() {
    if (timer_)
        timer_->dismiss();
}

void AudioFormatConverterController::registerLayoutClasses() {
    platform::ui::ProgressView::registerLayoutClass();
    LayoutRegistry::registerClass<AudioFormatConverterController>("AudioFormatConverterController");
    LayoutRegistry::registerOutlet("innerView", &AudioFormatConverterController::setInnerView);
    LayoutRegistry::registerOutlet("progressView", &AudioFormatConverterController::setProgressView);
    LayoutRegistry::registerOutlet("doneButton", &AudioFormatConverterController::setDoneButton);
    LayoutRegistry::registerAction("onDoneHit", &AudioFormatConverterController::onDoneHitAction);
}

std::shared_ptr<AudioFormatConverterController> AudioFormatConverterController::createAudioFormatConverterController() {
    auto dialog = std::make_shared<AudioFormatConverterController>();
    dialog->view();
    // A deliberate reference cycle: the dialog owns itself, so it outlives the caller's pointer
    // until close breaks the cycle.
    dialog->heldSelf_ = dialog;
    platform::ui::Application::shared().closeAtExit(std::static_pointer_cast<platform::ui::ClosedAtExit>(dialog));
    return dialog;
}

// Works only while a shared_ptr owns the dialog, so it must not be called from the constructor or
// destructor.
std::shared_ptr<AudioFormatConverterController> AudioFormatConverterController::self() {
    return std::static_pointer_cast<AudioFormatConverterController>(shared_from_this());
}

void AudioFormatConverterController::setProgress(float p) {
    if (progressView_)
        progressView_->setProgress(p);
}

void AudioFormatConverterController::runInView(platform::ui::View& parent) {
    if (closed_)
        return;
    auto v = view();
    parent.addSubview(v);
    v->setFrame(parent.bounds());
    v->setAlpha(0.1f);
    if (innerView_) {
        innerView_->setAlpha(0);
        innerView_->setTransform(AffineTransform::scale(0.5f, 0.5f));
    }
    setProgress(0);
    auto inner = innerView_;
    // The lambda holds its own references to both views, so they stay valid for it even if the
    // dialog closes.
    Animation::animate(kShowDuration, [v, inner] {
        v->setAlpha(1);
        if (inner) {
            inner->setAlpha(1);
            inner->setTransform(AffineTransform::identity());
        }
    });
    SimplifiedDelay::performSelectorAfterDelay(self(), &AudioFormatConverterController::delayedStart, kStartDelay);
}

void AudioFormatConverterController::delayedStart() {
    // A cancel in the first second closed the dialog: nothing may start now.
    if (closed_ || converter_)
        return;
    converter_ = std::make_unique<Pymo::ThreadAudioConverter>();
    // The files open on the converter's thread, not here: indexing a long
    // recording would stall the screens. A failed opening shows at a poll as
    // a finished, failed conversion.
    converter_->Start(sourcePath_.c_str(), destinationPath_.c_str());
    timer_ = NXTimer::createOnTargetSelectorWithInterval(self(), &AudioFormatConverterController::checkStatus,
                                                         kPollInterval);
    timer_->run();
}

void AudioFormatConverterController::checkStatus() {
    if (closed_ || !converter_)
        return;
    if (!converter_->IsDone()) {
        setProgress(converter_->Progress());
        return;
    }
    // Without the stop, each later poll would find the conversion done and schedule another
    // delayedStop during the half second of waiting.
    if (timer_)
        timer_->stop();
    setProgress(1);
    SimplifiedDelay::performSelectorAfterDelay(self(), &AudioFormatConverterController::delayedStop, kStopDelay);
}

void AudioFormatConverterController::delayedStop() {
    if (closed_ || !converter_)
        return;
    auto keep = self();
    // The converter's flag means failure; an aborted conversion has failed.
    bool const succeeded = converter_->IsDone() && !converter_->IsFailed();
    tell(succeeded);
    close();
}

void AudioFormatConverterController::onDoneHit() {
    if (closed_)
        return;
    auto keep = self();
    // The abort comes before close because close waits for the thread; otherwise the main thread
    // could block while the conversion ran on.
    if (converter_)
        converter_->Abort();
    // The dialog closes before it tells here, so the delegate finds isClosed() true and
    // converter() null; delayedStop tells first, with the converter still there. The local keep
    // holds the object alive for the tell after close drops heldSelf_.
    close();
    tell(false);
}

void AudioFormatConverterController::tell(bool done) {
    if (told_ || !delegate_)
        return;
    // Set before the call, so a delegate that calls onDoneHit from its handler does not hear a
    // second outcome.
    told_ = true;
    if (done)
        delegate_->onAudioFormatConverterDone(*this);
    else
        delegate_->onAudioFormatConverterCancelled(*this);
}

void AudioFormatConverterController::close() {
    if (closed_)
        return;
    closed_ = true;
    auto keep = self();
    // A pending start or end must not run on a closed dialog.
    SimplifiedDelay::cancelPreviousPerformRequestsWithTarget(this);
    if (timer_) {
        timer_->dismiss();
        timer_.reset();
    }
    converter_.reset();  // joins a thread that still runs
    if (isViewLoaded())
        view()->removeFromSuperview();
    heldSelf_.reset();
}
