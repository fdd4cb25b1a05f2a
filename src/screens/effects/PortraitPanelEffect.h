#pragma once
// One deck's effect XY pad: the puck drives the selected effect's two main
// parameters and switches it on while held; LATCH keeps it on after release;
// FILTER chains the deck's filter; the third button cycles the effect's mode.
// The effect's state lives in the deck model, which the panel mirrors and
// reloads on effectChanged(). Made from the layout of its class name; the
// host sets the deck after loading (the first refresh) and the delegate.

#include "platform/ui/Label.h"
#include "screens/effects/PortraitEffectTarget.h"
#include "screens/effects/PortraitPanelEffectDelegate.h"
#include "screens/utils/ETViewController.h"
#include "widgets/buttons/UXSwitches.h"

#include <memory>
#include <string>
#include <vector>

class PortraitPanelEffect : public ETViewController {
public:
    using Label = platform::ui::Label;
    using View = platform::ui::View;
    // Turns the Y axis label to read upwards.
    static constexpr float kAxisYRotation = -1.5707964f;

    explicit PortraitPanelEffect(std::string nibName = "PortraitPanelEffect") : ETViewController(std::move(nibName)) {}
    ~PortraitPanelEffect() override;

    // Registers the panels' classes and outlets for layout files.
    static void registerLayoutClasses();

    void viewDidLoad() override;
    void setEngineTrack(std::shared_ptr<AppEngineDeck> const& deck) override;
    // Reloads everything from the deck.
    void effectChanged();
    // The puck to the deck's X and Y, unless a finger holds it.
    void updatedXY();

    PortraitPanelEffectDelegate* delegate() const { return delegate_; }
    void setDelegate(PortraitPanelEffectDelegate* d) { delegate_ = d; }

    int thirdParamsCount() const { return thirdParamsCount_; }
    int thirdCurrentValue() const { return thirdCurrentValue_; }
    int currentEffectIndex() const { return currentEffectIndex_; }
    std::string const& currentFxName() const { return currentFxName_; }

    // Actions.
    void chainFilterTouched();
    void onSwitchThirdParam();
    void ballTouched();
    void ballStart();
    void ballEnd();
    void latchTouched();

    // Internal steps.
    void updateFx();
    void updateThirdDisplay();
    void updateBallState();
    void applyMaskLayer();
    void unlinkSubobjects();
    // What the third button shows, upper-cased; empty when the effect has none.
    std::string const& thirdLabel() const { return thirdLabel_; }

    // Outlets.
    std::shared_ptr<PortraitEffectTarget> const& ball() const { return ball_; }
    void setBall(std::shared_ptr<PortraitEffectTarget> v) { ball_ = std::move(v); }
    std::shared_ptr<Label> const& axisLabelX() const { return axisLabelX_; }
    void setAxisLabelX(std::shared_ptr<Label> v) { axisLabelX_ = std::move(v); }
    std::shared_ptr<Label> const& axisLabelY() const { return axisLabelY_; }
    void setAxisLabelY(std::shared_ptr<Label> v) { axisLabelY_ = std::move(v); }
    std::shared_ptr<View> const& ballMaskLayer() const { return ballMaskLayer_; }
    void setBallMaskLayer(std::shared_ptr<View> v) { ballMaskLayer_ = std::move(v); }
    std::shared_ptr<UXButton> const& thirdParam() const { return thirdParam_; }
    void setThirdParam(std::shared_ptr<UXButton> v) { thirdParam_ = std::move(v); }
    std::shared_ptr<UXSwitch> const& chainedFilter() const { return chainedFilter_; }
    void setChainedFilter(std::shared_ptr<UXSwitch> v) { chainedFilter_ = std::move(v); }
    std::shared_ptr<UXSwitch> const& latch() const { return latch_; }
    void setLatch(std::shared_ptr<UXSwitch> v) { latch_ = std::move(v); }
    std::shared_ptr<Label> const& valueDisplay() const { return valueDisplay_; }
    void setValueDisplay(std::shared_ptr<Label> v) { valueDisplay_ = std::move(v); }

protected:
    // The grid mask's image name for this kind of panel.
    virtual char const* gridMaskName() const { return "Vert_FX_Grid_Mask"; }

private:
    void tellDelegate();

    int thirdParamsCount_ = 2;
    int thirdCurrentValue_ = 0;
    int currentEffectIndex_ = 0;
    PortraitPanelEffectDelegate* delegate_ = nullptr;
    std::shared_ptr<PortraitEffectTarget> ball_;
    std::shared_ptr<Label> axisLabelX_, axisLabelY_;
    std::shared_ptr<View> ballMaskLayer_;
    std::shared_ptr<UXButton> thirdParam_;
    std::shared_ptr<UXSwitch> chainedFilter_, latch_;
    std::shared_ptr<Label> valueDisplay_;
    std::string currentFxName_;
    std::string thirdLabel_;
};
