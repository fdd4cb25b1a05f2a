/*
 * Translates the route's name into the text for the settings screen. The text is refreshed on
 * construction, when the delegate or the built-in input wish changes, and on each route change
 * heard while a delegate is set.
 */
#include "model/route/BuiltInRouteNotifier.h"

#include "model/center/AppCenter.h"

BuiltInRouteNotifier::BuiltInRouteNotifier() : BuiltInRouteNotifier(AppCenter::services().inputRoute) {}

BuiltInRouteNotifier::BuiltInRouteNotifier(std::shared_ptr<InputRouteSource> source) : source_(std::move(source)) {
    updateCurrentRouteValue();
}

BuiltInRouteNotifier::~BuiltInRouteNotifier() {
    // The listener captures this object, so it must be removed before the object goes.
    if (listener_ && source_)
        source_->removeRouteChangeListener(*listener_);
}

void BuiltInRouteNotifier::setDelegate(BuiltInRouteNotifierDelegate* delegate) {
    if (delegate == delegate_)
        return;
    // The old registration is dropped first, so swapping delegates never leaves two listeners.
    if (listener_) {
        if (source_)
            source_->removeRouteChangeListener(*listener_);
        listener_.reset();
    }
    delegate_ = delegate;
    if (delegate_ && source_)
        listener_ = source_->addRouteChangeListener([this] { sessionRouteChangeListener(); });
    // Changes made while no listener was held went unheard, so the text is read afresh.
    updateCurrentRouteValue();
}

void BuiltInRouteNotifier::setWantsToUseBuiltInInput(bool wants) {
    wantsToUseBuiltInInput_ = wants;
    updateCurrentRouteValue();
}

std::string BuiltInRouteNotifier::readCurrentRouteValue() {
    const std::optional<std::string> name = source_ ? source_->currentRouteName() : std::nullopt;
    if (!name)
        return "NoAudioRouteDetected";
    if (name->empty())
        return "AudioRouteEmpty";
    return *name;
}

void BuiltInRouteNotifier::updateCurrentRouteValue() {
    builtInRouteString_ = "Input: Unidentified";
    const std::string route = readCurrentRouteValue();
    if (route == "HeadsetInOut") {
        builtInRouteString_ = "Input: Headset jack";
    } else if (route == "HeadphonesAndMicrophone" || route == "SpeakerAndMicrophone") {
        // Only these two routes depend on the wish; a headset jack is reported regardless.
        builtInRouteString_ = wantsToUseBuiltInInput_ ? "Input: Built-in microphone" : "Input: None";
    } else if (route == "Speaker" || route == "Headphone") {
        builtInRouteString_ = "Input: None";
    } else {
        // The placeholder names for an unreadable or empty route also end here.
        builtInRouteString_ = "Input: Unsupported";
    }
}

void BuiltInRouteNotifier::sessionRouteChangeListener() {
    // Refreshed before the call, so the delegate can read the new text at once.
    updateCurrentRouteValue();
    if (delegate_)
        delegate_->onBuiltInRouteNotifierChanged();
}
