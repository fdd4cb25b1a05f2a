#pragma once
// The sample browser: a full-screen panel holding five screens stacked in
// its view (banks at the bottom, always there; then pads, categories,
// samples and shared folder, each sliding in from the right over the one
// before). It edits the sample database every screen shares and saves it at
// its close, then tells its delegate, which puts the slot's bank back on the
// pads. It keeps itself while shown and is let go after its hide.

#include "model/services/SampleBrowserPanel.h"
#include "screens/panels/DJModalViewController.h"

#include <memory>
#include <optional>
#include <string>

class DJSamplesBank;
class DJSamplesBanksGroup;
class DJSamplesCategoriesGroup;
class DJSamplesCategory;
class DJSamplesDatabase;
class DJSamplesEntry;
class DJSB_BanksViewController;
class DJSB_PadsViewController;
class DJSB_CategoriesViewController;
class DJSB_SamplesViewController;
class DJSB_SharedFolderViewController;
class NXViewAnimator;

class DJSB_MainViewController : public DJModalViewController, public SampleBrowserPanel {
public:
    static constexpr const char* kClassName = SampleBrowserPanel::kClassName;
    static constexpr double kCategoriesHideDelay = 0.25;

    explicit DJSB_MainViewController(std::string nibName = kClassName) : DJModalViewController(std::move(nibName)) {}
    ~DJSB_MainViewController() override;

    // A new panel made by its class name (registered by registerClasses).
    static std::shared_ptr<DJSB_MainViewController> newViewController();
    // The panel's name, the five screens' layout classes, outlets and actions.
    static void registerClasses();

    // What the opener sets before showPanel.
    void setDatabase(std::shared_ptr<DJSamplesDatabase> database) override { database_ = std::move(database); }
    std::shared_ptr<DJSamplesDatabase> const& database() const { return database_; }
    void setDelegate(DJSB_MainViewDelegate* delegate) override { delegate_ = delegate; }
    DJSB_MainViewDelegate* delegate() const { return delegate_; }
    void setCurrentSlot(int slot) override { currentSlot_ = slot; }
    int currentSlot() const override { return currentSlot_; }
    void setPadBrowseMode(bool on) override { padBrowseMode_ = on; }
    bool padBrowseMode() const { return padBrowseMode_; }
    void setCurrentPad(int pad) override { currentPad_ = pad; }
    int currentPad() const { return currentPad_; }
    DJSamplesBanksGroup* currentBanksGroup() const { return currentBanksGroup_; }

    bool isPanelAutoDispose() const override { return true; }
    void viewDidLoad() override;
    void setViewFrame(Rect frame) override;
    void checkForPadMode();

    // Navigation, called by the screens.
    void showPadsInBankInGroup(std::shared_ptr<DJSamplesBank> const& bank, DJSamplesBanksGroup& group);
    void hidePadsToBanks();
    void showCategoriesForBankPadIndex(std::shared_ptr<DJSamplesBank> const& bank, int pad);
    void hideCategoriesToPads();
    void showSamplesInCategoryInGroupAndEntry(std::shared_ptr<DJSamplesCategory> const& category,
                                              DJSamplesCategoriesGroup& group,
                                              std::shared_ptr<DJSamplesEntry> const& entry);
    void hideSamplesToCategories();
    void showSharedFolderInCategory(std::shared_ptr<DJSamplesCategory> const& category);
    void hideSharedFolderToSamples();
    void assignSampleToCurrentPad(std::shared_ptr<DJSamplesEntry> const& entry);
    // Seconds of the preview started; 0 for none.
    float startPreviewPath(std::optional<std::string> const& path);
    void updateBankPads();
    void closeBrowser();

    std::shared_ptr<DJSB_BanksViewController> const& browserBanksViewController() const { return banks_; }
    std::shared_ptr<DJSB_PadsViewController> const& browserPadsViewController() const { return pads_; }
    std::shared_ptr<DJSB_CategoriesViewController> const& browserCategoriesViewController() const {
        return categories_;
    }
    std::shared_ptr<DJSB_SamplesViewController> const& browserSamplesViewController() const { return samples_; }
    std::shared_ptr<DJSB_SharedFolderViewController> const& browserSharedFolderViewController() const {
        return sharedFolder_;
    }
    std::shared_ptr<NXViewAnimator> const& padsViewAnimator() const { return padsAnimator_; }
    std::shared_ptr<NXViewAnimator> const& categoriesViewAnimator() const { return categoriesAnimator_; }
    std::shared_ptr<NXViewAnimator> const& samplesViewAnimator() const { return samplesAnimator_; }
    std::shared_ptr<NXViewAnimator> const& sharedFolderViewAnimator() const { return sharedFolderAnimator_; }

private:
    template <class Screen>
    std::shared_ptr<Screen> makeScreen(std::string const& name);
    void delayedHideCategories();
    // The pads screen shows the bank, titled with its name.
    void showBankOnPads(std::shared_ptr<DJSamplesBank> const& bank);
    void releaseAnimators();

    std::shared_ptr<DJSamplesDatabase> database_;
    DJSB_MainViewDelegate* delegate_ = nullptr;
    int currentSlot_ = 0;
    bool padBrowseMode_ = false;
    int currentPad_ = 0;
    DJSamplesBanksGroup* currentBanksGroup_ = nullptr;
    std::shared_ptr<DJSB_BanksViewController> banks_;
    std::shared_ptr<DJSB_PadsViewController> pads_;
    std::shared_ptr<DJSB_CategoriesViewController> categories_;
    std::shared_ptr<DJSB_SamplesViewController> samples_;
    std::shared_ptr<DJSB_SharedFolderViewController> sharedFolder_;
    std::shared_ptr<NXViewAnimator> padsAnimator_, categoriesAnimator_, samplesAnimator_, sharedFolderAnimator_;
};
