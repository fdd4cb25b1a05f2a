#pragma once
// The landscape strip menu that chooses one of the twelve effects in a
// scrolling column of radio buttons and has the track's pad panel refresh.
// While its column is dragged the display runs at the slow frame interval,
// until the scrolling ends decelerating.

#include "platform/ui/ScrollView.h"
#include "screens/utils/ETViewController.h"
#include "widgets/buttons/UXSwitches.h"

#include <array>
#include <memory>

class PortraitPanelEffect;

// The chooser's column: its buttons cover it whole, so a finger that moves
// on a button scrolls the column (our scroll view hands no touch to a
// control otherwise, having no delayed content touches).
class LandscapeFxScroller : public platform::ui::ScrollView {
public:
    using ScrollView::ScrollView;
    bool touchesShouldCancelInContentView(platform::ui::View&) override { return true; }
};

class LandscapeMenuFx : public ETViewController, public platform::ui::ScrollViewDelegate {
public:
    using ScrollView = platform::ui::ScrollView;
    using View = platform::ui::View;
    static constexpr int kEffects = 12;
    // The chooser buttons' captions, by effect index.
    static std::array<char const*, kEffects> const& effectCaptions();

    LandscapeMenuFx() : ETViewController("LandscapeMenuFx") {}
    ~LandscapeMenuFx() override;

    static void registerLayoutClasses();
    void viewDidLoad() override;

    // Not owned.
    std::shared_ptr<PortraitPanelEffect> effectEditor() const { return effectEditor_.lock(); }
    void setEffectEditor(std::shared_ptr<PortraitPanelEffect> const& editor) { effectEditor_ = editor; }

    // Turns on the button of the deck's effect; no action.
    void updateCurrentEffect();
    void selectEditingFx(platform::ui::Control& sender);
    void attachFxChooser();

    void scrollViewWillBeginDragging(ScrollView&) override;
    void scrollViewDidEndDecelerating(ScrollView&) override;

    std::shared_ptr<UXRadioSingle> const& effectSelect0() const { return effectSelect0_; }
    std::shared_ptr<ScrollView> const& fxScroller() const { return fxScroller_; }
    void setFxScroller(std::shared_ptr<ScrollView> v) { fxScroller_ = std::move(v); }
    std::shared_ptr<View> const& fxContents() const { return fxContents_; }
    void setFxContents(std::shared_ptr<View> v) { fxContents_ = std::move(v); }

private:
    void releaseOutlets();
    std::shared_ptr<UXRadioSingle> effectSelect0_;
    std::shared_ptr<ScrollView> fxScroller_;
    std::shared_ptr<View> fxContents_;
    std::weak_ptr<PortraitPanelEffect> effectEditor_;
};
