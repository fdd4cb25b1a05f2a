/*
 * Holds the menu's outlets as shared pointers that the layout fills through setters and other code
 * reads through getters. The setters only store, and viewDidLoad later works on whatever has been
 * stored by then. After that onSwitchView decides which view shows, from the switch's value alone.
 */
#pragma once
// The landscape strip menu that carries a track's bank and utility buttons
// for its sampler panel, on two overlapping views: the utilities (LOOP,
// EMPTY, RECORD, BROWSE), shown first, and the four bank buttons, shown
// while the BANKS switch is on.

#include "platform/ui/Control.h"
#include "screens/utils/DJBankSelectButton.h"
#include "screens/utils/ETViewController.h"
#include "widgets/buttons/UXSwitches.h"

#include <memory>

class LandscapeMenuSampler : public ETViewController {
public:
    using View = platform::ui::View;

    LandscapeMenuSampler() : ETViewController("LandscapeMenuSampler") {}
    ~LandscapeMenuSampler() override;

    // Static, since it registers member pointers for the class and needs no menu object.
    static void registerLayoutClasses();
    // Reads the outlets once: a button set after this call gets no styled face, and a view set
    // later is neither placed nor hidden here.
    void viewDidLoad() override;
    // The BANKS switch's action.
    void onSwitchView();
    // The form registered as the layout action. It drops the sender, because the state is read
    // from menuSwitch_ and not from the control that fired.
    void onSwitchView(platform::ui::Control&) { onSwitchView(); }

    std::shared_ptr<DJBankSelectButton> const& samplerBankSelect0() const { return bank0_; }
    void setSamplerBankSelect0(std::shared_ptr<DJBankSelectButton> b) { bank0_ = std::move(b); }
    std::shared_ptr<DJBankSelectButton> const& samplerBankSelect1() const { return bank1_; }
    void setSamplerBankSelect1(std::shared_ptr<DJBankSelectButton> b) { bank1_ = std::move(b); }
    std::shared_ptr<DJBankSelectButton> const& samplerBankSelect2() const { return bank2_; }
    void setSamplerBankSelect2(std::shared_ptr<DJBankSelectButton> b) { bank2_ = std::move(b); }
    std::shared_ptr<DJBankSelectButton> const& samplerBankSelect3() const { return bank3_; }
    void setSamplerBankSelect3(std::shared_ptr<DJBankSelectButton> b) { bank3_ = std::move(b); }
    std::shared_ptr<UXButton> const& samplerUtilsBrowser() const { return browser_; }
    void setSamplerUtilsBrowser(std::shared_ptr<UXButton> b) { browser_ = std::move(b); }
    std::shared_ptr<UXButton> const& samplerUtilsEmpty() const { return empty_; }
    void setSamplerUtilsEmpty(std::shared_ptr<UXButton> b) { empty_ = std::move(b); }
    std::shared_ptr<UXSwitch> const& samplerUtilsLoop() const { return loop_; }
    void setSamplerUtilsLoop(std::shared_ptr<UXSwitch> b) { loop_ = std::move(b); }
    std::shared_ptr<UXSwitch> const& samplerUtilsRecord() const { return record_; }
    void setSamplerUtilsRecord(std::shared_ptr<UXSwitch> b) { record_ = std::move(b); }
    std::shared_ptr<UXSwitch> const& samplerMenuSwitch() const { return menuSwitch_; }
    void setSamplerMenuSwitch(std::shared_ptr<UXSwitch> b) { menuSwitch_ = std::move(b); }
    std::shared_ptr<View> const& banksView() const { return banksView_; }
    void setBanksView(std::shared_ptr<View> v) { banksView_ = std::move(v); }
    std::shared_ptr<View> const& utilsView() const { return utilsView_; }
    void setUtilsView(std::shared_ptr<View> v) { utilsView_ = std::move(v); }

private:
    // Gives up this menu's shares and no more: a button or view lives on while another owner holds
    // it. The destructor calls it.
    void releaseOutlets();
    std::shared_ptr<DJBankSelectButton> bank0_, bank1_, bank2_, bank3_;
    std::shared_ptr<UXButton> browser_, empty_;
    // LOOP and RECORD are switches, while BROWSE and EMPTY are plain buttons; viewDidLoad can
    // style all four through one UXButton pointer type.
    std::shared_ptr<UXSwitch> loop_, record_, menuSwitch_;
    std::shared_ptr<View> banksView_, utilsView_;
};
