/*
 * Checks a shared progress panel that loads its view from a layout when first shown. Texts and the
 * cancel action can be given before that and are kept, while status and progress take effect only
 * on a loaded view. Showing puts the view into the master controller's view, and dismissing
 * removes it and drops the shared panel. The fixture writes the layout and assigns the master
 * before each test, and clears the shared state afterwards.
 */
#include "widgets/layers/UXProgressView.h"

#include <gtest/gtest.h>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"
#include "../../platform/ui/UiTestSupport.h"

using namespace platform::ui;

namespace {

struct Canceller {
    int cancels = 0;
};

class Master : public ViewController {};

class UXProgressViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::runloop::RunLoop::main().reset(clock);
        UXProgressView::registerLayoutClass();
        // The outlet names are what ties these views to the panel, and the file must exist before
        // the panel is first shown.
        resources.write("layouts/UXProgressView.xml", R"(<layout>
      <object class="View" outlet="view" frame="0 0 280 160">
        <object class="Label" outlet="titleLabel" frame="0 0 280 20"/>
        <object class="Label" outlet="messageLabel" frame="0 20 280 20"/>
        <object class="Label" outlet="statusLabel" frame="0 40 280 20"/>
        <object class="ProgressView" outlet="progressBar" frame="10 70 260 9"/>
        <object class="Button" outlet="cancelButton" frame="90 100 100 40"/>
      </object></layout>)");
        master->view()->setFrame({0, 0, 320, 480});
        UXProgressView::assignMasterViewController(master);
    }
    void TearDown() override {
        // The panel and its master are static state, so leaving them set would carry them into the
        // next test.
        UXProgressView::dismiss();
        UXProgressView::assignMasterViewController({});
        platform::runloop::RunLoop::main().reset();
    }
    std::shared_ptr<platform::runloop::TestClock> clock = std::make_shared<platform::runloop::TestClock>();
    orbel::test::TestResources resources;
    std::shared_ptr<Master> master = std::make_shared<Master>();
    std::shared_ptr<Canceller> canceller = std::make_shared<Canceller>();
};

TEST_F(UXProgressViewTest, WhatIsSetBeforeLoadingWaitsForTheView) {
    auto panel = UXProgressView::shared();
    EXPECT_EQ(UXProgressView::shared(), panel);
    panel->setTitle("Converting");
    panel->setMessage("Please wait");
    panel->setStatusText("lost");
    panel->updateProgress(0.7f);
    // The action holds its target weakly; a shared pointer in the closure would keep the canceller
    // alive and spoil the expiry check below.
    std::weak_ptr<Canceller> weak = canceller;
    panel->setCancelButtonTitleTargetSelector("Cancel", canceller, [weak](Control&) {
        if (auto c = weak.lock())
            ++c->cancels;
    });
    // Nothing so far may have loaded the view, or the values above would have gone straight to it
    // instead of being kept.
    EXPECT_FALSE(panel->isViewLoaded());

    ASSERT_TRUE(UXProgressView::showShared());
    EXPECT_EQ(panel->view()->superview(), master->view());
    EXPECT_EQ(panel->titleLabel()->text(), "Converting");
    EXPECT_EQ(panel->messageLabel()->text(), "Please wait");
    // Status and progress set before loading are dropped, unlike the title, message and cancel
    // button.
    EXPECT_EQ(panel->statusLabel()->text(), "");
    // The outlet may hold other kinds of view, so the cast is needed to read the progress.
    auto bar = std::dynamic_pointer_cast<ProgressView>(panel->progressBar());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->progress(), 0);
    EXPECT_EQ(panel->cancelButton()->titleForState(ControlState::Normal), "Cancel");

    UXProgressView::setSharedStatusText("3 of 5");
    UXProgressView::updateSharedProgress(0.6f);
    panel->setTitle("Now");
    EXPECT_EQ(panel->statusLabel()->text(), "3 of 5");
    EXPECT_FLOAT_EQ(bar->progress(), 0.6f);
    EXPECT_EQ(panel->titleLabel()->text(), "Now");
    UXProgressView::updateSharedProgress(7);
    // 7 is limited to 1, the full bar.
    EXPECT_FLOAT_EQ(bar->progress(), 1);

    panel->cancelButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(canceller->cancels, 1);
    panel->didReceiveMemoryWarning();
    EXPECT_EQ(canceller->cancels, 2) << "a low-memory warning cancels";
    // With the target gone, pressing the button must do nothing.
    canceller.reset();
    panel->cancelButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_TRUE(weak.expired()) << "the panel does not hold its target";

    // Both portrait directions are the idea here: upside down is accepted and landscape left
    // refused.
    EXPECT_TRUE(panel->shouldAutorotateToInterfaceOrientation(Orientation::PortraitUpsideDown));
    EXPECT_FALSE(panel->shouldAutorotateToInterfaceOrientation(Orientation::LandscapeLeft));
}

TEST_F(UXProgressViewTest, DismissForgetsThePanelAndShowNeedsAHost) {
    auto panel = UXProgressView::showWithTitleMessageCancelButtonTitleTargetCancelSelector("T", "M", "Stop", canceller,
                                                                                           [](Control&) {});
    EXPECT_EQ(panel->view()->superview(), master->view());
    UXProgressView::dismiss();
    // The local pointer keeps the dismissed panel alive, so its view can still be examined.
    EXPECT_EQ(panel->view()->superview(), nullptr);
    // Asking for the shared panel after a dismissal makes a new one, which carries none of the old
    // texts.
    EXPECT_NE(UXProgressView::shared(), panel);

    // Showing needs a view to sit in; with neither master nor key window it reports false.
    UXProgressView::assignMasterViewController({});
    master.reset();
    EXPECT_FALSE(UXProgressView::showShared()) << "no master and no key window";
}

}  // namespace

TEST_F(UXProgressViewTest, ASliderOutletTakesTheProgressAsItsValueAndAPlainViewIgnoresIt) {
    auto panel = UXProgressView::shared();
    ASSERT_TRUE(UXProgressView::showShared());
    auto slider = std::make_shared<Slider>();
    panel->setProgressBar(slider);
    // A slider has no progress, so the number goes to its value.
    UXProgressView::updateSharedProgress(0.25f);
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    panel->setProgressBar(std::make_shared<View>());
    UXProgressView::updateSharedProgress(0.5f);
    // The slider was replaced as the bar, so it keeps 0.25, and a plain view takes 0.5 without
    // failing.
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
}
