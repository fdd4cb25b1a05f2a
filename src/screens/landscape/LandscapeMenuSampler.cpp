/*
 * Ties the outlet names of a layout to this menu's setters, then styles the buttons that arrived
 * and puts the two views in the same place. One switch value drives which view is hidden, at load
 * and on later switch actions. Outlets may be null, so the code tests each one before using it.
 */
#include "screens/landscape/LandscapeMenuSampler.h"

#include "platform/ui/LayoutLoader.h"
#include "widgets/styled/DJStyle.h"

#include <utility>

using namespace platform::ui;

LandscapeMenuSampler::~LandscapeMenuSampler() { releaseOutlets(); }

void LandscapeMenuSampler::registerLayoutClasses() {
    using R = LayoutRegistry;
    R::registerOutlet("samplerBankSelect0", &LandscapeMenuSampler::setSamplerBankSelect0);
    R::registerOutlet("samplerBankSelect1", &LandscapeMenuSampler::setSamplerBankSelect1);
    R::registerOutlet("samplerBankSelect2", &LandscapeMenuSampler::setSamplerBankSelect2);
    R::registerOutlet("samplerBankSelect3", &LandscapeMenuSampler::setSamplerBankSelect3);
    R::registerOutlet("samplerUtilsBrowser", &LandscapeMenuSampler::setSamplerUtilsBrowser);
    R::registerOutlet("samplerUtilsEmpty", &LandscapeMenuSampler::setSamplerUtilsEmpty);
    R::registerOutlet("samplerUtilsLoop", &LandscapeMenuSampler::setSamplerUtilsLoop);
    R::registerOutlet("samplerUtilsRecord", &LandscapeMenuSampler::setSamplerUtilsRecord);
    R::registerOutlet("samplerMenuSwitch", &LandscapeMenuSampler::setSamplerMenuSwitch);
    R::registerOutlet("banksView", &LandscapeMenuSampler::setBanksView);
    R::registerOutlet("utilsView", &LandscapeMenuSampler::setUtilsView);
    // The cast picks the overload that takes a Control&; the bare name would be ambiguous, as
    // onSwitchView also has a form without arguments.
    R::registerAction<LandscapeMenuSampler>(
        "onSwitchView", static_cast<void (LandscapeMenuSampler::*)(Control&)>(&LandscapeMenuSampler::onSwitchView));
}

void LandscapeMenuSampler::viewDidLoad() {
    ETViewController::viewDidLoad();
    if (menuSwitch_) {
        DJStyle::applyDJStyleImagesWithText(*menuSwitch_, "BANKS");
        // Value 0 matches the hidden flags set at the end of this method: banks hidden, utilities
        // shown.
        menuSwitch_->setValue(0);
    }
    // Our layout file cannot draw styled faces: the utilities get theirs here.
    std::pair<UXButton*, char const*> const utilities[] = {
        {loop_.get(), "LOOP"}, {empty_.get(), "EMPTY"}, {record_.get(), "RECORD"}, {browser_.get(), "BROWSE"}};
    for (auto [button, text] : utilities)
        if (button != nullptr)
            DJStyle::applyDJStyleImagesWithText(*button, text);
    if (utilsView_ && banksView_) {
        // The utilities take the banks' frame, so hiding one view and showing the other swaps them
        // in place.
        utilsView_->setFrame(banksView_->frame());
        view()->addSubview(utilsView_);
    }
    if (banksView_)
        banksView_->setHidden(true);
    if (utilsView_)
        utilsView_->setHidden(false);
}

void LandscapeMenuSampler::onSwitchView() {
    // With no switch this is false, so the utilities stay in view; any value but 0 brings up the
    // banks.
    bool const banks = menuSwitch_ && menuSwitch_->value() != 0;
    if (banksView_)
        banksView_->setHidden(!banks);
    if (utilsView_)
        utilsView_->setHidden(banks);
}

void LandscapeMenuSampler::releaseOutlets() {
    bank0_.reset();
    bank1_.reset();
    bank2_.reset();
    bank3_.reset();
    browser_.reset();
    empty_.reset();
    loop_.reset();
    record_.reset();
    menuSwitch_.reset();
    banksView_.reset();
    utilsView_.reset();
}
