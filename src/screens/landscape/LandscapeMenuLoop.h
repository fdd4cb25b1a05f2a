#pragma once
// The scrolling chooser of the eight loop lengths (16 beats down to 1/8),
// one roll-over radio family; touching the lit length again ends the loop.

#include "platform/ui/ScrollView.h"
#include "screens/utils/ETViewController.h"

#include <memory>
#include <vector>

class DJRadioRolloverLatch;

namespace platform::ui {
class Control;
class View;
}  // namespace platform::ui

class LandscapeMenuLoop : public ETViewController, public platform::ui::ScrollViewDelegate {
public:
    LandscapeMenuLoop() : ETViewController("LandscapeMenuLoop") {}
    ~LandscapeMenuLoop() override;

    static constexpr int kLoops = 8;
    // The captions of loop indexes 1..8.
    static char const* loopCaption(int index);

    std::shared_ptr<platform::ui::ScrollView> const& fxScroller() const { return fxScroller_; }
    void setFxScroller(std::shared_ptr<platform::ui::ScrollView> s) { fxScroller_ = std::move(s); }
    std::shared_ptr<platform::ui::View> const& fxContents() const { return fxContents_; }
    void setFxContents(std::shared_ptr<platform::ui::View> v) { fxContents_ = std::move(v); }
    std::vector<std::shared_ptr<DJRadioRolloverLatch>> const& loopChooserButtons() const {
        return loopChooserButtons_;
    }

    void viewDidLoad() override;
    void attachLoopsChooser();
    void updateCurrentLoop();
    // No button lit; the model's loop is left as it is.
    void deactivateLoop();
    void onLoopDown(platform::ui::Control& sender);
    void scrollViewWillBeginDragging(platform::ui::ScrollView&) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView&) override;
    void releaseOutlets();

private:
    void setFamilyTag(int tag);

    std::shared_ptr<platform::ui::ScrollView> fxScroller_;
    std::shared_ptr<platform::ui::View> fxContents_;
    std::vector<std::shared_ptr<DJRadioRolloverLatch>> loopChooserButtons_;
};
