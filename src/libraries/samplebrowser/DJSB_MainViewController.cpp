/*
 * Runs the sample browser's navigation: it builds five screens over one database, stacks them in
 * the panel's view and slides them in and out with one animator for each screen above the banks.
 * Going deeper follows one pattern: hand the next screen its data, then show its animator; going
 * back just hides it. The screens exist once the view has loaded, but the animators are made by
 * setViewFrame, so navigation before that updates data without sliding. A factory bank is cloned
 * into the user group before one of its pads is changed, and currentBanksGroup_ records which kind
 * is being edited.
 */
#include "libraries/samplebrowser/DJSB_MainViewController.h"

#include "foundation/timers/NXViewAnimator.h"
#include "foundation/timers/SimplifiedDelay.h"
#include "libraries/samplebrowser/DJSB_BanksViewController.h"
#include "libraries/samplebrowser/DJSB_PadsViewController.h"
#include "libraries/samplebrowser/DJSB_ScreenView.h"
#include "libraries/samplebrowser/DJSB_UpperScreens.h"
#include "libraries/samples/DJSamplesDatabase.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/View.h"

DJSB_MainViewController::~DJSB_MainViewController() {
    // The pads screen is null if the view was never loaded.
    if (pads_)
        pads_->stopBlink();
    releaseAnimators();
}

std::shared_ptr<DJSB_MainViewController> DJSB_MainViewController::newViewController() {
    return std::dynamic_pointer_cast<DJSB_MainViewController>(DJModalViewController::createByClassName(kClassName));
}

void DJSB_MainViewController::registerClasses() {
    // The static's initializer runs once per process, so later calls register nothing. The
    // returned true is there just to give the static a value.
    static bool const done = [] {
        DJModalViewController::registerClass<DJSB_MainViewController>(kClassName);
        platform::ui::LayoutRegistry::registerClass<DJSB_ScreenView>("DJSB_ScreenView");
        DJSB_BanksViewController::registerLayoutClasses();
        DJSB_BrowserScreen::registerLayoutClasses();
        DJSB_CategoriesViewController::registerLayoutClasses();
        DJSB_SamplesViewController::registerLayoutClasses();
        DJSB_SharedFolderViewController::registerLayoutClasses();
        return true;
    }();
    (void)done;
}

// Needs the panel to be owned by a shared_ptr already, because of shared_from_this. The order
// inside matters: asking for the view loads it, so the browser and the database are set before
// that.
template <class Screen>
std::shared_ptr<Screen> DJSB_MainViewController::makeScreen(std::string const& name) {
    auto screen = std::make_shared<Screen>(name);
    screen->setBrowserMainViewController(std::static_pointer_cast<DJSB_MainViewController>(shared_from_this()));
    // The screens receive a plain pointer and the panel keeps the ownership. A database given to
    // the panel after this point would not reach them, so the opener has to set it before the view
    // loads.
    screen->setDatabase(database_.get());
    auto panelView = view();
    auto screenView = screen->view();  // the screen's own viewDidLoad finds both
    screenView->setFrame(panelView->bounds());
    panelView->addSubview(screenView);
    return screen;
}

void DJSB_MainViewController::viewDidLoad() {
    DJModalViewController::viewDidLoad();
    // An opener that supplied no database gets one created and loaded here; a supplied one is used
    // as it stands, without loading it again.
    if (!database_) {
        database_ = std::make_shared<DJSamplesDatabase>();
        database_->load();
    }
    // Creation order is stacking order, since each new view is added on top: banks lie lowest, the
    // shared folder highest.
    banks_ = makeScreen<DJSB_BanksViewController>("DJSB_BanksViewController");
    pads_ = makeScreen<DJSB_PadsViewController>("DJSB_PadsViewController");
    categories_ = makeScreen<DJSB_CategoriesViewController>("DJSB_CategoriesViewController");
    samples_ = makeScreen<DJSB_SamplesViewController>("DJSB_SamplesViewController");
    sharedFolder_ = makeScreen<DJSB_SharedFolderViewController>("DJSB_SharedFolderViewController");
}

// Leaves the four pointers null, which the navigation methods read as nothing to slide. Null
// entries are skipped, so it can be called repeatedly.
void DJSB_MainViewController::releaseAnimators() {
    for (auto* a : {&padsAnimator_, &categoriesAnimator_, &samplesAnimator_, &sharedFolderAnimator_}) {
        if (*a)
            (*a)->dismiss();
        a->reset();
    }
}

// Fits everything to a new frame and starts the navigation over: the old animators go, and new
// ones begin with their screens hidden, without animation. Asking for the view comes first because
// loading it creates the screens used below.
void DJSB_MainViewController::setViewFrame(Rect frame) {
    auto panelView = view();
    panelView->setFrame(frame);
    releaseAnimators();
    auto slide = [&](std::shared_ptr<platform::ui::ViewController> const& screen, std::shared_ptr<NXViewAnimator>& a) {
        // Each show starts from the panel's place, wherever the last show left the screen.
        screen->view()->setFrame(panelView->bounds());
        a = NXViewAnimator::createForViewControllerSlidingRight(screen);
        a->setVisibleAnimating(false, false);
    };
    banks_->view()->setFrame(panelView->bounds());
    // The list now has the panel's height: the slot's row is centred in that.
    banks_->view()->layoutIfNeeded();
    banks_->updateDefaultRawSelected();
    slide(pads_, padsAnimator_);
    slide(categories_, categoriesAnimator_);
    slide(samples_, samplesAnimator_);
    slide(sharedFolder_, sharedFolderAnimator_);
    // Comes last because it shows screens through the animators just made.
    checkForPadMode();
}

// Opens the browser directly at the current pad, going as deep as the data allows. An empty slot
// or a pad out of range leaves the banks on top, an empty pad or unknown category stops at the
// pads, and a category that is found leads on to its samples.
void DJSB_MainViewController::checkForPadMode() {
    if (!padBrowseMode_ || !database_)
        return;
    auto bank = database_->getBankInSlot(currentSlot_);
    if (!bank)
        return;
    currentBanksGroup_ = &database_->getBanksGroupForBank(bank);
    if (currentPad_ < 0 || currentPad_ >= DJSamplesBank::kPads)
        return;  // no such pad: the banks screen stays on top
    auto const pad = bank->entries()[std::size_t(currentPad_)];
    // The group is chosen by looking the category's name up among the user categories. An empty
    // pad gives false and so the factory group, where no lookup follows.
    auto& categories =
        database_->getCategoriesGroupTypeUser(pad && database_->isCategoryNameInUserGroup(pad->categoryName()));
    showBankOnPads(bank);
    padsAnimator_->setVisibleAnimating(true, false);
    auto category = pad ? categories.findNamed(pad->categoryName()) : nullptr;
    if (!category)
        return;
    // May be null when the category no longer holds the file. The samples screen is still opened,
    // with no entry to preselect.
    auto entry = category->getEntryForFileName(pad->fileName());
    categories_->setDefaultCategoryForPad(category, currentPad_);
    categories_->setDefaultEntry(entry);
    samples_->setGroupAndCategoryAndEntry(&categories, category, entry);
    if (samples_->listTitle())
        samples_->listTitle()->setText(category->name());
    // Both screens are put in place without animation, so that going back from the samples passes
    // through the categories and then the pads, as if the user had walked there.
    categoriesAnimator_->setVisibleAnimating(true, false);
    samplesAnimator_->setVisibleAnimating(true, false);
}

void DJSB_MainViewController::showBankOnPads(std::shared_ptr<DJSamplesBank> const& bank) {
    pads_->setBank(bank);
    if (pads_->listTitle())
        pads_->listTitle()->setText(bank ? bank->name() : std::string());
}

void DJSB_MainViewController::showPadsInBankInGroup(std::shared_ptr<DJSamplesBank> const& bank,
                                                    DJSamplesBanksGroup& group) {
    // Keeps the group's address without owning it. assignSampleToCurrentPad reads it later to
    // decide whether the bank must be cloned first.
    currentBanksGroup_ = &group;
    showBankOnPads(bank);
    if (padsAnimator_)
        padsAnimator_->show();
}

void DJSB_MainViewController::hidePadsToBanks() {
    if (padsAnimator_)
        padsAnimator_->hide();
}

// Prepares the categories for one pad, replacing a factory bank by a user clone beforehand so that
// the edit does not land in the factory bank. A null bank or a pad outside 0 to kPads - 1 does
// nothing.
void DJSB_MainViewController::showCategoriesForBankPadIndex(std::shared_ptr<DJSamplesBank> const& given, int pad) {
    if (!database_ || !given || pad < 0 || pad >= DJSamplesBank::kPads)
        return;
    auto bank = given;
    auto entry = bank->entries()[std::size_t(pad)];
    // Compares addresses, not contents: the bank counts as factory when its group is the very
    // object returned for the factory side.
    if (&database_->getBanksGroupForBank(bank) == &database_->getBanksGroupTypeUser(false)) {
        database_->cloneFactorySlotToUser(currentSlot_);
        // Switches over only if the slot now holds a different bank; otherwise the given bank
        // stays in use. The entry is fetched again because the old one belongs to the factory
        // bank.
        if (auto clone = database_->getBankInSlot(currentSlot_); clone && clone != bank) {
            bank = clone;
            entry = bank->entries()[std::size_t(pad)];
            currentBanksGroup_ = &database_->getBanksGroupTypeUser(true);
            currentPad_ = pad;
            showBankOnPads(bank);
        }
    }
    // For an empty pad this is the factory group, and both lookups below yield null. Those nulls
    // are still passed on, so the previous pad's defaults do not linger.
    auto& categories = database_->getCategoriesGroupTypeUser(entry && entry->userGroup());
    auto category = entry ? categories.findNamed(entry->categoryName()) : nullptr;
    auto sample = category ? category->getEntryForFileName(entry->fileName()) : nullptr;
    categories_->setDefaultCategoryForPad(category, pad);
    categories_->setDefaultEntry(sample);
    if (categoriesAnimator_)
        categoriesAnimator_->show();
}

void DJSB_MainViewController::hideCategoriesToPads() {
    if (categoriesAnimator_)
        categoriesAnimator_->hide();
}

void DJSB_MainViewController::showSamplesInCategoryInGroupAndEntry(std::shared_ptr<DJSamplesCategory> const& category,
                                                                   DJSamplesCategoriesGroup& group,
                                                                   std::shared_ptr<DJSamplesEntry> const& entry) {
    // The list and its title are set before the slide, so the screen comes in already showing the
    // new category.
    samples_->setGroupAndCategoryAndEntry(&group, category, entry);
    if (samples_->listTitle())
        samples_->listTitle()->setText(category ? category->name() : std::string());
    if (samplesAnimator_)
        samplesAnimator_->show();
}

void DJSB_MainViewController::hideSamplesToCategories() {
    if (samplesAnimator_)
        samplesAnimator_->hide();
}

void DJSB_MainViewController::showSharedFolderInCategory(std::shared_ptr<DJSamplesCategory> const& category) {
    sharedFolder_->setCategory(category);
    if (sharedFolderAnimator_)
        sharedFolderAnimator_->show();
}

void DJSB_MainViewController::hideSharedFolderToSamples() {
    if (sharedFolderAnimator_)
        sharedFolderAnimator_->hide();
    // Reloaded even without an animator, so the samples list picks up what changed in the category
    // while the shared folder was open.
    samples_->reloadList();
}

// Puts the chosen sample on the pad and returns to the pads in two steps: the samples slide away
// at once, the categories 0.25 s later.
void DJSB_MainViewController::assignSampleToCurrentPad(std::shared_ptr<DJSamplesEntry> const& entry) {
    if (!database_)
        return;
    // Coming through showCategoriesForBankPadIndex, a factory bank has normally been cloned
    // already and the group is the user's. Opening straight at a pad skips that method, so the
    // clone is made here.
    if (currentBanksGroup_ && !currentBanksGroup_->userGroup()) {
        database_->cloneFactorySlotToUser(currentSlot_);
        currentBanksGroup_ = &database_->getBanksGroupTypeUser(true);
        // The pads screen has to hold the clone before the assignment at the end, or the sample
        // would go to the factory bank it showed until now.
        showBankOnPads(database_->getBankInSlot(currentSlot_));
    }
    if (samplesAnimator_)
        samplesAnimator_->setVisibleAnimating(false, true);
    auto self = std::static_pointer_cast<DJSB_MainViewController>(shared_from_this());
    SimplifiedDelay::performSelectorAfterDelay(self, &DJSB_MainViewController::delayedHideCategories,
                                               kCategoriesHideDelay);
    pads_->assignSampleToCurrentPad(entry);
}

void DJSB_MainViewController::delayedHideCategories() { hideCategoriesToPads(); }

// An absent path is still passed to the delegate but gives 0 seconds. The duration is asked after
// the start, so it belongs to the preview just begun.
float DJSB_MainViewController::startPreviewPath(std::optional<std::string> const& path) {
    if (!delegate_)
        return 0;
    delegate_->onDJSBMainViewStartPreview(path);
    return path ? delegate_->onDJSBMainViewGetPreviewDuration() : 0.0f;
}

void DJSB_MainViewController::updateBankPads() { pads_->reloadList(); }

void DJSB_MainViewController::closeBrowser() {
    // A sample chosen just before the close reaches its pad before the save.
    if (pads_) {
        pads_->performPendingAssign();
        pads_->stopBlink();
    }
    // Saving comes before the delegate is told, so the delegate finds the edits already stored.
    // Hiding comes last because the panel is let go after it.
    if (database_)
        database_->save();
    if (delegate_)
        delegate_->onDJSBMainViewDidClose(*this);
    hidePanel();
}
