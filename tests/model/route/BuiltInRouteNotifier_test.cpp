// The input route text and the route-change listener's life.

#include <gtest/gtest.h>

#include <map>

#include "model/route/BuiltInRouteNotifier.h"
#include "model/support/CountingDelegates.h"

namespace {

// A route source driven by hand. It counts the calls that add and remove listeners, so a test can
// tell a listener that was kept from one that was removed and added again.
class RouteSourceDouble : public InputRouteSource {
public:
    std::optional<std::string> currentRouteName() override { return name; }
    ListenerId addRouteChangeListener(Listener listener) override {
        ++adds;
        listeners.emplace(next, std::move(listener));
        return next++;
    }
    void removeRouteChangeListener(ListenerId id) override {
        // Counts the call even when the id is unknown, so a needless removal shows up in the
        // count.
        ++removes;
        listeners.erase(id);
    }
    void change(std::optional<std::string> route) {
        // The name is set before the listeners run, because a listener that reads the route must
        // see the new one.
        name = std::move(route);
        // Loops over a copy, since a listener may add or remove listeners while it runs, which
        // could invalidate an iterator into the member map.
        for (auto& [id, listener] : std::map<ListenerId, Listener>(listeners))
            listener();
    }

    std::optional<std::string> name;
    std::map<ListenerId, Listener> listeners;
    // Ids count up and are not reused, so a stale id cannot remove a later listener.
    ListenerId next = 1;
    int adds = 0;
    int removes = 0;
};

}  // namespace

TEST(BuiltInRouteNotifier, RouteNamesGiveTheirInputTexts) {
    struct Case {
        std::optional<std::string> route;
        const char* withBuiltIn;
        const char* withoutBuiltIn;
    };
    // The wish for built-in input matters just for the two routes with a microphone of the device.
    // The headset jack keeps its text either way, and unknown names count as unsupported.
    const Case cases[] = {
        {"HeadsetInOut", "Input: Headset jack", "Input: Headset jack"},
        {"HeadphonesAndMicrophone", "Input: Built-in microphone", "Input: None"},
        {"SpeakerAndMicrophone", "Input: Built-in microphone", "Input: None"},
        {"Speaker", "Input: None", "Input: None"},
        {"Headphone", "Input: None", "Input: None"},
        {std::nullopt, "Input: Unsupported", "Input: Unsupported"},  // "NoAudioRouteDetected"
        {"", "Input: Unsupported", "Input: Unsupported"},            // "AudioRouteEmpty"
        {"LineOut", "Input: Unsupported", "Input: Unsupported"},
    };
    auto source = std::make_shared<RouteSourceDouble>();
    BuiltInRouteNotifier notifier(source);
    for (const Case& c : cases) {
        // Assigning the name calls no listener. The notifier takes up the new route through the
        // setter calls below, which also flip the wish between the two expectations.
        source->name = c.route;
        notifier.setWantsToUseBuiltInInput(true);
        EXPECT_EQ(notifier.builtInRouteString(), c.withBuiltIn) << c.route.value_or("(none)");
        notifier.setWantsToUseBuiltInInput(false);
        EXPECT_EQ(notifier.builtInRouteString(), c.withoutBuiltIn) << c.route.value_or("(none)");
    }
    // A missing route and an empty one share the same text, so the raw value is needed to tell
    // them apart.
    source->name = std::nullopt;
    EXPECT_EQ(notifier.readCurrentRouteValue(), "NoAudioRouteDetected");
    source->name = "";
    EXPECT_EQ(notifier.readCurrentRouteValue(), "AudioRouteEmpty");

    // Without a source in the services the route is not detected.
    EXPECT_EQ(BuiltInRouteNotifier().builtInRouteString(), "Input: Unsupported");
}

TEST(BuiltInRouteNotifier, TheListenerLivesWhileADelegateIsSet) {
    auto source = std::make_shared<RouteSourceDouble>();
    source->name = "Speaker";
    // Declared outside the inner block so that the delegates outlive the notifier that points to
    // them.
    model_test::CountingRouteDelegate first, second;
    {
        BuiltInRouteNotifier notifier(source);
        EXPECT_EQ(notifier.builtInRouteString(), "Input: None");
        EXPECT_EQ(source->adds, 0);
        notifier.setWantsToUseBuiltInInput(true);

        notifier.setDelegate(&first);
        // Setting the same delegate twice must not register a second listener, or one route change
        // would be told twice.
        notifier.setDelegate(&first);
        EXPECT_EQ(source->adds, 1);
        source->change("SpeakerAndMicrophone");
        EXPECT_EQ(first.changes, 1);
        EXPECT_EQ(notifier.builtInRouteString(), "Input: Built-in microphone");

        // Another delegate replaces the listener: one removal and one more registration, and the
        // first delegate's count stays at 1.
        notifier.setDelegate(&second);
        EXPECT_EQ(source->adds, 2);
        EXPECT_EQ(source->removes, 1);
        source->change("HeadsetInOut");
        EXPECT_EQ(first.changes, 1);
        EXPECT_EQ(second.changes, 1);

        notifier.setDelegate(nullptr);
        EXPECT_EQ(source->removes, 2);
        EXPECT_TRUE(source->listeners.empty());
        // Nobody listens now, so the notifier keeps the text of the headset route although the
        // source already says "Speaker".
        source->change("Speaker");
        EXPECT_EQ(second.changes, 1);
        EXPECT_EQ(notifier.builtInRouteString(), "Input: Headset jack");
        // Setting a delegate reads the route again.
        notifier.setDelegate(&first);
        EXPECT_EQ(notifier.builtInRouteString(), "Input: None");
    }
    // A notifier going away takes its listener with it.
    EXPECT_TRUE(source->listeners.empty());
}
