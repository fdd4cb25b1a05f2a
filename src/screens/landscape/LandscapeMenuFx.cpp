/*
 * Builds a scrolling column of radio buttons, one per effect, and keeps it in step with the deck.
 * A touch goes through selectEditingFx to the deck and then to the effect editor;
 * updateCurrentEffect brings the deck's choice back to the buttons. A button's tag, its caption's
 * position and the deck's effect index are the same number, so they must stay in the same order.
 */
#include "screens/landscape/LandscapeMenuFx.h"

#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "platform/ui/LayoutLoader.h"
#include "screens/effects/PortraitPanelEffect.h"
#include "widgets/styled/DJStyle.h"

#include <vector>

using namespace platform::ui;

std::array<char const*, LandscapeMenuFx::kEffects> const& LandscapeMenuFx::effectCaptions() {
    static constexpr std::array<char const*, kEffects> captions{"LOW PASS", "BAND PASS", "HIGH PASS", "DELAY",
                                                                "STUTTER",  "PHAZER",    "FLANGER",   "COMP",
                                                                "FUZZY",    "REVERB",    "AUTO WAH",  "CRUSH"};
    return captions;
}

LandscapeMenuFx::~LandscapeMenuFx() { releaseOutlets(); }

void LandscapeMenuFx::registerLayoutClasses() {
    LayoutRegistry::registerClass<LandscapeFxScroller>("LandscapeFxScroller");
    LayoutRegistry::registerOutlet("fxScroller", &LandscapeMenuFx::setFxScroller);
    LayoutRegistry::registerOutlet("fxContents", &LandscapeMenuFx::setFxContents);
}

void LandscapeMenuFx::viewDidLoad() {
    ETViewController::viewDidLoad();
    if (fxScroller_ && fxContents_) {
        fxScroller_->addSubview(fxContents_);
        fxScroller_->setContentSize(fxContents_->bounds().size);
        // The cast goes across from the controller base to the delegate base, which needs a
        // dynamic cast.
        fxScroller_->setDelegate(std::dynamic_pointer_cast<ScrollViewDelegate>(shared_from_this()));
    }
    attachFxChooser();
}

void LandscapeMenuFx::attachFxChooser() {
    // Without a content view no buttons are made and effectSelect0_ stays empty, which turns
    // selectEditingFx and updateCurrentEffect into no-ops.
    if (!fxContents_)
        return;
    std::weak_ptr<LandscapeMenuFx> weak = std::static_pointer_cast<LandscapeMenuFx>(shared_from_this());
    std::vector<std::shared_ptr<UXRadioSingle>> buttons;
    for (int i = 0; i < kEffects; ++i) {
        // Buttons are 47 high but step by 38, so neighbours overlap by 9: button 0 covers -2 to 45
        // and button 1 starts at 36.
        auto b = std::make_shared<UXRadioSingle>(Rect{-2, 38.0f * float(i) - 2, 74, 47});
        b->setTag(i);
        DJStyle::applyDJStyleImagesWithText(*b, effectCaptions()[std::size_t(i)]);
        // The handler holds the menu weakly: the menu owns the content view that holds the
        // buttons, so a strong pointer would close a cycle.
        b->addTarget(
            weak,
            [weak](Control& sender) {
                if (auto self = weak.lock())
                    self->selectEditingFx(sender);
            },
            ControlEvent::ValueChanged);
        fxContents_->addSubview(b);
        buttons.push_back(b);
    }
    UXRadioSingle::setFamily(buttons);
    effectSelect0_ = buttons.front();
}

void LandscapeMenuFx::selectEditingFx(Control&) {
    if (!effectSelect0_)
        return;
    // The lit tag is read from the family, so any member can answer and the sender isn't needed.
    // The deck is set first because effectChanged gets no argument.
    int const i = effectSelect0_->getFamilyTagOn();
    if (auto deck = engineTrack())
        deck->setEffectSelected(i);
    if (auto editor = effectEditor())
        editor->effectChanged();
}

void LandscapeMenuFx::updateCurrentEffect() {
    if (auto deck = engineTrack(); deck && effectSelect0_)
        effectSelect0_->setOnFamilyTag(deck->effectSelected());
}

void LandscapeMenuFx::scrollViewWillBeginDragging(ScrollView&) {
    AppCenter::shared().setOpenGLViewDisplaySlowFrameInterval(true);
}

void LandscapeMenuFx::scrollViewDidEndDecelerating(ScrollView&) {
    AppCenter::shared().setOpenGLViewDisplaySlowFrameInterval(false);
}

void LandscapeMenuFx::releaseOutlets() {
    effectSelect0_.reset();
    fxContents_.reset();
    fxScroller_.reset();
}
