/*
 * Stores what the category and sample screens are opened for and sends their Back presses to the
 * main browser controller. The setters only keep the values and redraw nothing.
 */
#include "libraries/samplebrowser/DJSB_UpperScreens.h"

#include "libraries/samplebrowser/DJSB_MainViewController.h"

void DJSB_CategoriesViewController::setDefaultCategoryForPad(std::shared_ptr<DJSamplesCategory> category, int pad) {
    defaultCategory_ = std::move(category);
    defaultPad_ = pad;
}

// The main controller does the switching between screens; without one, Back does nothing.
void DJSB_CategoriesViewController::onBack() {
    if (auto b = browserMainViewController())
        b->hideCategoriesToPads();
}

// The group comes as a plain pointer, so the screen does not keep it alive; its owner must outlive
// the screen's use of it.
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
