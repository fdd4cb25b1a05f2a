/*
 * Drives a handler with small layers made from layout files and checks when they open, close,
 * stack and rotate. Each fixture test asks the handler for items, opens or closes them, then
 * compares the destination's subviews or the hook log that the layers fill. The fixture puts a
 * test clock into the shared main run loop, writes the layouts and sets the destination before any
 * item is opened. A table test without the fixture covers the push directions.
 */
#include "widgets/layers/UXViewsDynamicHandler.h"

#include <gtest/gtest.h>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/View.h"
#include "../../platform/ui/UiTestSupport.h"

using namespace platform::ui;

namespace {

std::vector<std::string> gHooks;

class Layer : public UXViewsDynamicViewController {
public:
    void dynamicViewDidAppear() override { gHooks.push_back(nibName() + " appear"); }
    void dynamicViewDidOpen() override { gHooks.push_back(nibName() + " open"); }
    void dynamicViewDidClose() override { gHooks.push_back(nibName() + " close"); }
    void dynamicViewWillChangeInterfaceOrientation(int o) override {
        gHooks.push_back(nibName() + " will " + std::to_string(o));
    }
    void dynamicViewDidChangeInterfaceOrientation(int o) override {
        gHooks.push_back(nibName() + " did " + std::to_string(o));
    }
};

class UXViewsDynamicHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The main run loop is one object for the whole process, so it gets the test clock here
        // and is reset again in TearDown.
        platform::runloop::RunLoop::main().reset(clock);
        LayoutRegistry::registerClass<Layer>("TestLayer");
        for (const char* nib : {"one", "two", "three", "iPod_four"})
            resources.write(std::string("layouts/") + nib + ".xml",
                            R"(<layout><object class="View" outlet="view" frame="0 0 10 10"/></layout>)");
        handler.setDestinationView(destination);
        gHooks.clear();
    }
    void TearDown() override { platform::runloop::RunLoop::main().reset(); }

    std::shared_ptr<View> viewOf(const UXViewsDynamicHandlerItem& item) {
        return item.viewController() ? item.viewController()->view() : nullptr;
    }

    std::shared_ptr<platform::runloop::TestClock> clock = std::make_shared<platform::runloop::TestClock>();
    orbel::test::TestResources resources;
    std::shared_ptr<View> destination = std::make_shared<View>(Rect{0, 0, 320, 480});
    UXViewsDynamicHandler handler;
};

TEST_F(UXViewsDynamicHandlerTest, GroupsStackAndOneLayerPerGroup) {
    // The item references stay in use while later calls add more items, so each item has to keep
    // its address.
    auto& low = handler.itemForNibClassName("one", "TestLayer");
    auto& other = handler.itemForNibClassName("two", "TestLayer");
    auto& high = handler.itemForNibClassName("three", "TestLayer");
    low.setGroup(2);
    other.setGroup(2);
    high.setGroup(3);

    high.open();
    low.open();
    ASSERT_EQ(destination->subviews().size(), 2u);
    EXPECT_EQ(destination->subviews()[0], viewOf(low)) << "group 2 opens below the open group 3";
    EXPECT_EQ(destination->subviews()[1], viewOf(high));
    // The layout file says 10 x 10, so this equality shows that opening stretches the view to the
    // destination's 320 x 480.
    EXPECT_EQ(viewOf(low)->frame(), destination->bounds());
    EXPECT_EQ(low.viewController()->viewsDynamicHandler(), &handler);
    EXPECT_EQ(low.viewController()->viewsHandlerItem(), &low);

    // Two items of group 2 cannot both be open: opening this one closes the first, and the log
    // below has "one close" before "two open".
    other.open();
    EXPECT_FALSE(low.opened());
    EXPECT_EQ(low.viewController(), nullptr) << "released when closed";
    EXPECT_EQ(destination->subviews().size(), 2u);
    EXPECT_EQ(destination->subviews()[0], viewOf(other));

    // Opening an open layer again only places it again.
    destination->addSubview(std::make_shared<View>());
    // This leaves the order three, plain view, two. Opening again moves "two" back to index 0,
    // below group 3, and fires only its appear hook.
    destination->bringSubviewToFront(*viewOf(other));
    other.open();
    EXPECT_EQ(destination->subviews()[0], viewOf(other));
    EXPECT_EQ(destination->subviews()[1], viewOf(high));
    high.open();
    EXPECT_EQ(destination->subviews().back(), viewOf(high));

    EXPECT_EQ(gHooks, (std::vector<std::string>{"three open", "three appear", "one open", "one appear", "one close",
                                                "two open", "two appear", "two appear", "three appear"}));
    handler.closeAllItems();
    EXPECT_TRUE(destination->subviews().size() == 1u);
}

TEST_F(UXViewsDynamicHandlerTest, ReopeningMakesAFreshControllerUnlessKeptLoaded) {
    auto& item = handler.itemForNibClassName("one", "TestLayer");
    item.open();
    // A weak pointer, because a shared one held here would keep the controller alive and hide
    // whether the item released it.
    std::weak_ptr<UXViewsDynamicViewController> first = item.viewController();
    item.close();
    EXPECT_TRUE(first.expired());
    item.open();
    EXPECT_TRUE(item.viewController());

    handler.setKeepViewControllersLoaded(true);
    auto kept = item.viewController();
    item.close();
    EXPECT_EQ(item.viewController(), kept);
    EXPECT_FALSE(kept->isViewLoaded()) << "its view is let go";
    item.open();
    EXPECT_EQ(item.viewController(), kept);
    EXPECT_TRUE(kept->isViewLoaded());

    // The handler passes both calls on to the open layer; as it is the only item, the last two log
    // entries are its own, will before did.
    handler.willRotateToInterfaceOrientation(3);
    handler.didChangeInterfaceOrientation(3);
    EXPECT_EQ(gHooks.back(), "one did 3");
    EXPECT_EQ(gHooks[gHooks.size() - 2], "one will 3");
}

TEST_F(UXViewsDynamicHandlerTest, OnlyRegisteredLayerClassesAreMade) {
    auto& unknown = handler.itemForNibClassName("one", "NoSuchClass");
    // A name the layout files can use, but not a layer controller class, so opening fails just as
    // with an unknown name and adds nothing.
    auto& plainView = handler.itemForNibClassName("one", "View");
    unknown.open();
    plainView.open();
    EXPECT_FALSE(unknown.opened());
    EXPECT_FALSE(plainView.opened());
    EXPECT_TRUE(destination->subviews().empty());

    auto& device = handler.itemForPlatformNibClassName("four", "TestLayer");
    EXPECT_EQ(device.nibName(), "iPod_four");
    device.openWithTransitionFade();
    EXPECT_TRUE(device.opened());
    ASSERT_TRUE(destination->transition());
    EXPECT_EQ(destination->transition()->type, TransitionType::Fade);
    EXPECT_DOUBLE_EQ(destination->transition()->duration, 0.25);
}

TEST(UXViewsDynamicHandlerItem, PushDirectionsFollowTheOrientation) {
    using Item = UXViewsDynamicHandlerItem;
    struct Case {
        int orientation, code;
        TransitionType type;
    };
    // Codes 1 and 2 are opposite sides in each orientation listed. Turning the portrait upside
    // down swaps them, and the landscapes use top and bottom: code 1 comes from the right in
    // Portrait but from the bottom in LandscapeLeft.
    const Case cases[] = {
        {Orientation::Portrait, 1, TransitionType::PushFromRight},
        {Orientation::Portrait, 2, TransitionType::PushFromLeft},
        {Orientation::PortraitUpsideDown, 1, TransitionType::PushFromLeft},
        {Orientation::PortraitUpsideDown, 2, TransitionType::PushFromRight},
        {Orientation::LandscapeLeft, 1, TransitionType::PushFromBottom},
        {Orientation::LandscapeLeft, 2, TransitionType::PushFromTop},
        {Orientation::LandscapeRight, 1, TransitionType::PushFromTop},
        {Orientation::LandscapeRight, 2, TransitionType::PushFromBottom},
    };
    for (const Case& c : cases) {
        auto t = Item::createTransitionOfTypeAndSubTypeWithDuration(Item::Push, c.code, 0.5f, c.orientation);
        EXPECT_EQ(t.type, c.type) << c.orientation << " code " << c.code;
        EXPECT_DOUBLE_EQ(t.duration, 0.5);
    }
    EXPECT_EQ(Item::createTransitionOfTypeAndSubTypeWithDuration(Item::Fade, 1, 1, 3).type, TransitionType::Fade);
}

}  // namespace
