#include "libraries/samplebrowser/DJSB_UpperScreens.h"

#include "libraries/samplebrowser/DJSB_MainViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/NavigationBar.h"

using namespace platform::ui;

void DJSB_UpperScreen::registerLayoutClasses() {
    using Self = DJSB_UpperScreen;
    LayoutRegistry::registerOutlet<Self, NavigationBar>("navigationBar", &Self::setNavigationBar);
    LayoutRegistry::registerOutlet<Self, Label>("listTitle", &Self::setListTitle);
    LayoutRegistry::registerOutlet<Self, BarButtonItem>("backButton", &Self::setBackButton);
    LayoutRegistry::registerAction<Self>("onBack", &Self::onBack);
}

void DJSB_UpperScreen::unlinkSubobjects() {
    navigationBar_.reset();
    listTitle_.reset();
    backButton_.reset();
}

void DJSB_CategoriesViewController::setDefaultCategoryForPad(std::shared_ptr<DJSamplesCategory> category, int pad) {
    defaultCategory_ = std::move(category);
    defaultPad_ = pad;
}

void DJSB_CategoriesViewController::onBack() {
    if (auto b = browserMainViewController())
        b->hideCategoriesToPads();
}

void DJSB_SamplesViewController::setGroupAndCategoryAndEntry(DJSamplesCategoriesGroup* group,
                                                             std::shared_ptr<DJSamplesCategory> category,
                                                             std::shared_ptr<DJSamplesEntry> entry) {
    group_ = group;
    category_ = std::move(category);
    entry_ = std::move(entry);
}

void DJSB_SamplesViewController::onBack() {
    if (auto b = browserMainViewController())
        b->hideSamplesToCategories();
}

void DJSB_SharedFolderViewController::onBack() {
    if (auto b = browserMainViewController())
        b->hideSharedFolderToSamples();
}
