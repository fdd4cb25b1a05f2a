// The modal panel base on the launched shell: deferred shows and hides, the
// open-panel count with its frame intervals, the top bar left to settings,
// auto-dispose panels and a show during the previous hide's slide.
#include "ShellRig.h"

#include <gtest/gtest.h>

using screens_test::ShellRig;

namespace {

// An information panel that disposes of itself, its layout file's outlets being its own.
class AutoDisposePanel : public InfoViewController {
public:
    bool isPanelAutoDispose() const override { return true; }
    void viewWillDisappear(bool animated) override {
        ++disappearing;
        InfoViewController::viewWillDisappear(animated);
    }
    static inline int disappearing = 0;
};

TEST(DJModalViewController, ShowsOnceAndCountsEachOpenPanelOnce) {
    ShellRig s;
    s.settle();
    auto& m = s.main();
    auto help = m.helpViewController();
    auto info = m.infoViewController();
    info->hidePanel();  // closed: nothing
    s.step(0.05);
    EXPECT_EQ(s.center().panelOpenCounter(), 0);

    help->showPanel();
    help->showPanel();
    EXPECT_TRUE(help->isPanelVisible());
    EXPECT_FALSE(help->viewAnimator());  // the show waits 0.01 s
    s.step(0.02);
    EXPECT_EQ(s.center().panelOpenCounter(), 1);
    EXPECT_EQ(m.currentDisplayLinkInterval(), 60);
    EXPECT_TRUE(s.center().viewLockedByPanel());
    info->showPanel();
    s.step(0.4);
    EXPECT_EQ(s.center().panelOpenCounter(), 2);
    EXPECT_EQ(help->view()->frame(), m.view()->bounds());

    help->hidePanel();
    s.step(0.02);
    EXPECT_EQ(m.currentDisplayLinkInterval(), 60);
    EXPECT_TRUE(s.center().viewLockedByPanel());
    info->hidePanel();
    s.step(0.02);
    EXPECT_EQ(s.center().panelOpenCounter(), 0);
    EXPECT_EQ(m.currentDisplayLinkInterval(), 1);
    EXPECT_FALSE(s.center().viewLockedByPanel());
    s.step(0.4);
    EXPECT_TRUE(help->view()->isHidden());
    EXPECT_TRUE(help->view()->superview());  // kept for the next show
    EXPECT_FALSE(help->viewAnimator());
}

TEST(DJModalViewController, SettingsLeavesTheTopBarAndRunsAtTheFullRate) {
    ShellRig s;
    s.settle();
    auto& m = s.main();
    m.settingsViewController()->showPanel();
    s.step(0.02);
    EXPECT_EQ(s.center().panelOpenCounter(), 1);
    EXPECT_EQ(m.currentDisplayLinkInterval(), 1);
    s.step(0.3);
    auto b = m.view()->bounds();
    EXPECT_EQ(m.settingsViewController()->view()->frame(), (platform::ui::Rect{0, 26, b.width(), b.height() - 26}));
    EXPECT_EQ(m.settingsViewController()->shownWithLayout(), m.settingsViewController()->view()->frame());
}

TEST(DJModalViewController, AutoDisposePanelHoldsItselfUntilItsSlideEnds) {
    ShellRig s;
    s.settle();
    std::weak_ptr<AutoDisposePanel> weak;
    std::weak_ptr<platform::ui::View> view;
    {
        auto panel = std::make_shared<AutoDisposePanel>();
        weak = panel;
        view = panel->view();
        panel->showPanel();
    }
    s.step(0.4);
    ASSERT_FALSE(weak.expired());
    EXPECT_TRUE(view.lock()->superview());
    weak.lock()->hidePanel();
    s.step(0.1);
    EXPECT_FALSE(weak.expired());  // sliding down
    s.step(0.3);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(view.expired() || !view.lock()->superview());
    EXPECT_EQ(s.center().panelOpenCounter(), 0);
}

TEST(DJModalViewController, AShowDuringTheHideSlideIsNeitherHiddenNorReleasedNorCountedTwice) {
    ShellRig s;
    s.settle();
    std::weak_ptr<AutoDisposePanel> weak;
    {
        auto panel = std::make_shared<AutoDisposePanel>();
        weak = panel;
        panel->showPanel();
    }
    s.step(0.4);
    weak.lock()->hidePanel();
    s.step(0.1);  // mid-slide
    weak.lock()->showPanel();
    s.step(1.0);  // both slides long over
    ASSERT_FALSE(weak.expired());
    auto panel = weak.lock();
    EXPECT_TRUE(panel->isPanelVisible());
    EXPECT_FALSE(panel->view()->isHidden());
    EXPECT_TRUE(panel->view()->superview());
    EXPECT_EQ(panel->view()->frame(), s.main().view()->bounds());
    EXPECT_EQ(s.center().panelOpenCounter(), 1);
    panel->hidePanel();
    panel.reset();
    s.step(0.5);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(s.center().panelOpenCounter(), 0);
}

// At will-terminate the shell lets go of every panel shown, sliding or at
// rest, at once and without its appearance calls; a long-lived one keeps
// nothing that holds it.
TEST(DJModalViewController, TheEndReleasesEveryShownPanelAtOnce) {
    ShellRig s;
    s.settle();
    AutoDisposePanel::disappearing = 0;
    std::weak_ptr<AutoDisposePanel> resting, sliding;
    for (auto* weak : {&resting, &sliding}) {
        auto panel = std::make_shared<AutoDisposePanel>();
        *weak = panel;
        panel->showPanel();
        s.step(weak == &resting ? 0.4 : 0.1);
    }
    auto help = s.main().helpViewController();
    help->showPanel();
    s.step(0.1);
    ASSERT_TRUE(help->viewAnimator());
    std::weak_ptr<platform::ui::View> views[] = {resting.lock()->view(), sliding.lock()->view()};
    s.main().tearDown();
    EXPECT_TRUE(resting.expired());
    EXPECT_TRUE(sliding.expired());
    for (auto const& v : views)
        EXPECT_TRUE(v.expired());
    EXPECT_EQ(AutoDisposePanel::disappearing, 0);
    EXPECT_FALSE(help->viewAnimator());
    EXPECT_FALSE(help->isPanelVisible());
}

}  // namespace
