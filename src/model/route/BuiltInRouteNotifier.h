#pragma once
// Tells the settings screen which audio input the route offers, as a short
// text, and calls its delegate back whenever the route changes while one is
// set. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "model/route/InputRouteSource.h"

class BuiltInRouteNotifierDelegate {
public:
    virtual ~BuiltInRouteNotifierDelegate() = default;
    virtual void onBuiltInRouteNotifierChanged() = 0;
};

class BuiltInRouteNotifier {
public:
    // Over the services' route source; none reads as no route detected.
    BuiltInRouteNotifier();
    explicit BuiltInRouteNotifier(std::shared_ptr<InputRouteSource> source);
    ~BuiltInRouteNotifier();
    BuiltInRouteNotifier(const BuiltInRouteNotifier&) = delete;
    BuiltInRouteNotifier& operator=(const BuiltInRouteNotifier&) = delete;

    // Not owned. The route-change listener is held while a delegate is set.
    BuiltInRouteNotifierDelegate* delegate() const { return delegate_; }
    void setDelegate(BuiltInRouteNotifierDelegate* delegate);
    bool wantsToUseBuiltInInput() const { return wantsToUseBuiltInInput_; }
    void setWantsToUseBuiltInInput(bool wants);
    const std::string& builtInRouteString() const { return builtInRouteString_; }
    void setBuiltInRouteString(std::string text) { builtInRouteString_ = std::move(text); }

    // "NoAudioRouteDetected" when the route cannot be read, "AudioRouteEmpty"
    // for an empty name.
    std::string readCurrentRouteValue();
    void updateCurrentRouteValue();
    void sessionRouteChangeListener();

private:
    std::shared_ptr<InputRouteSource> source_;
    BuiltInRouteNotifierDelegate* delegate_ = nullptr;
    std::optional<InputRouteSource::ListenerId> listener_;
    bool wantsToUseBuiltInInput_ = false;
    std::string builtInRouteString_;
};
