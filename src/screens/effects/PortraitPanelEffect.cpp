/*
 * Connects the pad's controls to the deck's effect settings. Control events go through the
 * handlers wired in viewDidLoad() to the deck, and updateFx() brings the deck's state back into
 * the controls and the cached index, mode and name. Handlers that switch the effect on or off
 * change the deck first, then redraw the puck from it with updateBallState(), and tell the
 * delegate last. Without a deck the handlers send nothing, and a layout may leave out any of the
 * controls.
 */
#include "screens/effects/PortraitPanelEffect.h"

#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutLoader.h"
#include "widgets/images/UXImageExtension.h"
#include "widgets/styled/DJStyle.h"

#include <algorithm>
#include <cctype>

using namespace platform::ui;

namespace {

// The unsigned char parameter matters: std::toupper is undefined for negative values other than
// EOF, which a plain char may hold.
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// The grid's colour where the layout gives the masked view none.
constexpr Color kGridColour{0.75f, 0.12f, 0.1f, 1};

}  // namespace

PortraitPanelEffect::~PortraitPanelEffect() { unlinkSubobjects(); }

void PortraitPanelEffect::registerLayoutClasses() {
    using R = LayoutRegistry;
    R::registerClass<PortraitEffectTarget>("PortraitEffectTarget");
    R::registerOutlet("ball", &PortraitPanelEffect::setBall);
    R::registerOutlet("axisLabelX", &PortraitPanelEffect::setAxisLabelX);
    R::registerOutlet("axisLabelY", &PortraitPanelEffect::setAxisLabelY);
    R::registerOutlet("ballMaskLayer", &PortraitPanelEffect::setBallMaskLayer);
    R::registerOutlet("thirdParam", &PortraitPanelEffect::setThirdParam);
    R::registerOutlet("chainedFilter", &PortraitPanelEffect::setChainedFilter);
    R::registerOutlet("latch", &PortraitPanelEffect::setLatch);
    R::registerOutlet("valueDisplay", &PortraitPanelEffect::setValueDisplay);
}

void PortraitPanelEffect::viewDidLoad() {
    ETViewController::viewDidLoad();
    applyMaskLayer();
    // Used both as the target and inside each callback, so the controls, which the panel owns, do
    // not own the panel in return.
    std::weak_ptr<PortraitPanelEffect> weak = std::static_pointer_cast<PortraitPanelEffect>(shared_from_this());
    auto wire = [&](Control* c, unsigned events, void (PortraitPanelEffect::*action)()) {
        if (c == nullptr)
            return;
        c->addTarget(
            weak,
            [weak, action](Control&) {
                if (auto self = weak.lock())
                    ((*self).*action)();
            },
            events);
    };
    wire(chainedFilter_.get(), ControlEvent::ValueChanged, &PortraitPanelEffect::chainFilterTouched);
    wire(thirdParam_.get(), ControlEvent::ValueChanged, &PortraitPanelEffect::onSwitchThirdParam);
    wire(ball_.get(), ControlEvent::ValueChanged, &PortraitPanelEffect::ballTouched);
    wire(ball_.get(), ControlEvent::TouchDown, &PortraitPanelEffect::ballStart);
    wire(ball_.get(), ControlEvent::TouchUpInside, &PortraitPanelEffect::ballEnd);
    wire(latch_.get(), ControlEvent::ValueChanged, &PortraitPanelEffect::latchTouched);
    if (chainedFilter_)
        DJStyle::applyDJStyleImagesWithText(*chainedFilter_, "FILTER");
    if (latch_)
        DJStyle::applyDJStyleImagesWithText(*latch_, "LATCH");
    if (axisLabelY_)
        axisLabelY_->setTransform(AffineTransform::rotation(kAxisYRotation));
    if (valueDisplay_)
        valueDisplay_->setHidden(true);
}

void PortraitPanelEffect::setEngineTrack(std::shared_ptr<AppEngineDeck> const& deck) {
    // The base call comes first, because the refresh reads the deck through engineTrack().
    ETViewController::setEngineTrack(deck);
    effectChanged();
}

void PortraitPanelEffect::effectChanged() { updateFx(); }

void PortraitPanelEffect::updatedXY() {
    auto deck = engineTrack();
    // While a finger holds the puck, the deck's values must not pull it away.
    if (!deck || !ball_ || ball_->isTouching())
        return;
    ball_->updateXAndY(deck->effectParameterX(), deck->effectParameterY());
}

void PortraitPanelEffect::tellDelegate() {
    if (delegate_ != nullptr)
        delegate_->onPortraitPanelEffectLatchChanged();
}

void PortraitPanelEffect::ballStart() {
    if (auto deck = engineTrack())
        deck->setEffectEnabled(true);
    updateBallState();
    tellDelegate();
}

void PortraitPanelEffect::ballTouched() {
    if (auto deck = engineTrack(); deck && ball_)
        deck->setEffectParameterXAndY(ball_->paramX(), ball_->paramY());
}

void PortraitPanelEffect::ballEnd() {
    auto deck = engineTrack();
    // With the latch off, or no latch switch in the layout, the effect lasts only as long as the
    // touch.
    if (deck && (!latch_ || latch_->value() == 0))
        deck->setEffectEnabled(false);
    updateBallState();
    tellDelegate();
}

void PortraitPanelEffect::latchTouched() {
    auto deck = engineTrack();
    bool const on = latch_ && latch_->value() != 0;
    if (deck) {
        deck->setEffectLatchOn(on);
        // Unlatching during a touch leaves the effect on; ballEnd() then switches it off, since
        // the latch reads 0 by that time.
        if (!on && !(ball_ && ball_->isTouching()))
            deck->setEffectEnabled(false);
    }
    updateBallState();
    tellDelegate();
}

void PortraitPanelEffect::chainFilterTouched() {
    // A missing switch counts as off.
    if (auto deck = engineTrack())
        deck->setEffectFilterOn(chainedFilter_ && chainedFilter_->value() != 0);
}

void PortraitPanelEffect::updateBallState() {
    auto deck = engineTrack();
    if (!ball_)
        return;
    bool const on = deck && deck->effectEnabled();
    ball_->setImage(Image::named(on ? "Horiz_FX_PositionMarker" : "Horiz_FX_PositionMarkerOff"), ControlState::Normal);
}

void PortraitPanelEffect::updateFx() {
    auto deck = engineTrack();
    if (!deck)
        return;
    int const i = deck->effectSelected();
    std::string name, x, y;
    AppEngine::getEffectIndexNameParam1Param2Param3(i, &name, &x, &y, nullptr);
    currentFxName_ = name;
    if (axisLabelX_)
        axisLabelX_->setText(upper(x));
    if (axisLabelY_)
        axisLabelY_->setText(upper(y));
    // Index, count and mode must be set before updateThirdDisplay() below, which works from them
    // and not from the deck.
    currentEffectIndex_ = i;
    // At least two modes, so that an effect with one entry works as an off/on toggle: 0 or 1
    // entries give 2 modes, 4 entries give 4. A deck mode of 5 with 4 modes is then held to 3.
    thirdParamsCount_ = std::max(2, int(AppEngine::getEffectThirdParamList(i).size()));
    thirdCurrentValue_ = std::clamp(deck->effectParameterMode(), 0, thirdParamsCount_ - 1);
    if (chainedFilter_) {
        // The three filter effects cannot chain the filter; every refresh turns it off.
        chainedFilter_->setEnabled(i > 2);
        chainedFilter_->setValue(0);
    }
    // Passes the cleared switch on to the deck, so both agree that the filter is off.
    chainFilterTouched();
    if (latch_)
        latch_->setValue(deck->effectLatchOn() ? 1 : 0);
    if (ball_)
        ball_->updateXAndY(deck->effectParameterX(), deck->effectParameterY());
    updateThirdDisplay();
    updateBallState();
}

void PortraitPanelEffect::updateThirdDisplay() {
    auto const list = AppEngine::getEffectThirdParamList(currentEffectIndex_);
    int const value = std::clamp(thirdCurrentValue_, 0, thirdParamsCount_ - 1);
    // For a toggle, both modes show the single entry: with size 1 and value 1 the index is min(0,
    // 1) = 0.
    if (list.empty())
        thirdLabel_.clear();
    else
        thirdLabel_ = upper(list[std::min<std::size_t>(list.size() - 1, std::size_t(value))]);
    if (!thirdParam_)
        return;
    // A picture named after effect and mode is preferred; without one the label is drawn as text,
    // and a toggle's text also shows whether it is on.
    auto const image = thirdLabel_.empty() ? nullptr : Image::named(currentFxName_ + "_" + thirdLabel_);
    if (image)
        // Also for a toggle: its own picture shows which effect it belongs to.
        DJStyle::applyDJStyleImagesWithImage(*thirdParam_, image);
    else if (list.size() == 1)
        DJStyle::applyDJStyleImagesWithTextForceState(*thirdParam_, thirdLabel_, value != 0);
    else
        DJStyle::applyDJStyleImagesWithText(*thirdParam_, thirdLabel_);
}

void PortraitPanelEffect::onSwitchThirdParam() {
    // Steps through the modes and wraps: with 4 modes, 3 goes back to 0. The max keeps the divisor
    // above zero.
    thirdCurrentValue_ = (thirdCurrentValue_ + 1) % std::max(thirdParamsCount_, 1);
    auto deck = engineTrack();
    if (deck)
        deck->setEffectParameterMode(thirdCurrentValue_);
    updateThirdDisplay();
    // A mode that needs the accelerometer starts without a finger on the pad. The switch is set
    // first because latchTouched() reads it; ballStart() follows because latchTouched() does not
    // itself enable the effect.
    if (deck && deck->needsAccelerometer()) {
        if (latch_)
            latch_->setValue(1);
        latchTouched();
        ballStart();
    }
}

// Replaces the view's flat background with a grid picture cut out of the same colour. Without a
// mask image the background stays as it is.
void PortraitPanelEffect::applyMaskLayer() {
    if (!ballMaskLayer_)
        return;
    auto mask = Image::named(gridMaskName());
    if (!mask)
        return;
    // The grid is the masked view's colour where the mask is dark.
    Size const size = mask->size();
    // Reads the background colour, so it has to run before that colour is cleared below; left in
    // place, the flat colour would show through the grid's gaps.
    auto colour = UXImageExtension::imageSizedWithColor(size, ballMaskLayer_->backgroundColor().value_or(kGridColour));
    auto grid = std::make_shared<ImageView>(UXImageExtension::applyMask(colour, mask));
    grid->setFrame({0, 0, size.width, size.height});
    ballMaskLayer_->setBackgroundColor(std::nullopt);
    // Index 0 puts the grid beneath the subviews already there.
    ballMaskLayer_->insertSubviewAt(grid, 0);
}

void PortraitPanelEffect::unlinkSubobjects() {
    ball_.reset();
    axisLabelX_.reset();
    axisLabelY_.reset();
    ballMaskLayer_.reset();
    thirdParam_.reset();
    chainedFilter_.reset();
    latch_.reset();
    valueDisplay_.reset();
    currentFxName_.clear();
}
