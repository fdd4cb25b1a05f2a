// The model's alerts shown through the toolkit's deferred alert.

#include "screens/shell/UXAlertService.h"

#include "platform/ui/AlertView.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::ui::QuestionView;
using std::nullopt;

namespace {

// Logs each selector by name in call order. Those that take an argument add "nil" when it arrives
// empty, so the log tells what was passed as well as what was called.
class Target {
public:
    std::vector<std::string> log;
    void cancel() { log.push_back("cancel"); }
    void one(std::any o) { log.push_back(o.has_value() ? "one" : "one nil"); }
    void two(std::any o) { log.push_back(o.has_value() ? "two" : "two nil"); }
    void three() { log.push_back("three"); }
};

class UXAlertServiceTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Closes whatever a failed test left up, since the list of showing alerts is shared
        // between tests.
        for (auto const& q : QuestionView::showing())
            q->pressButtonAtIndex(-1);
    }
    static std::shared_ptr<QuestionView> top() {
        auto all = QuestionView::showing();
        return all.empty() ? nullptr : all.back();
    }
};

}  // namespace

// The model's song-switch question through the service: its target is held
// by the request until the press, and the press reaches its selector.
TEST_F(UXAlertServiceTest, ModelRequestsKeepTheirTargetUntilPressed) {
    UXAlertService service;
    auto model = std::make_shared<Target>();
    // Watches the target without owning it, so after the reset below only the service's side can
    // be keeping it alive.
    std::weak_ptr<Target> watch = model;
    service.showWithTitleMessageTargetButtonCancelButton1ActionCancelAction1(
        "Song Switch Warning", "Stop playback and load new song?", model, "No", "Yes", &Target::cancel, &Target::three);
    auto shown = top();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->buttonTitles(), (std::vector<std::string>{"No", "Yes"}));
    EXPECT_EQ(shown->title(), "Song Switch Warning");
    model.reset();
    ASSERT_FALSE(watch.expired());
    shown->pressButtonAtIndex(1);
    // The test still holds the alert itself here, so the target was released by the press and not
    // by the alert's destruction.
    EXPECT_TRUE(watch.expired());  // let go after the press

    auto again = std::make_shared<Target>();
    service.showWithMessage("Analysis failed");
    EXPECT_EQ(top()->buttonTitles(), (std::vector<std::string>{"Done"}));
    top()->pressButtonAtIndex(0);
    AlertRequest request;
    request.target = again;
    request.targetClass = typeid(Target);
    // Buttons and actions pair up by slot, and the fourth slot is left empty in both lists.
    request.buttons = {"1", "2", "3", nullopt};
    request.actions = {&Target::one, &Target::two, &Target::three, nullptr};
    service.show(request);
    // Press indexes run one ahead of the slots: index 2 is expected to reach slot 1, button "2"
    // and its action two. In the question above, index 1 was likewise "Yes", after the cancel
    // button at 0. The request sets no argument, hence the "nil".
    top()->pressButtonAtIndex(2);
    EXPECT_EQ(again->log, (std::vector<std::string>{"two nil"}));
}
