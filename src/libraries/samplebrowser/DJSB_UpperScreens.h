#pragma once
// The category, sample and shared folder screens of the browser as bare
// screens: each keeps what the browser hands it and goes back through the
// browser. Their lists come with their own work.

#include "libraries/samplebrowser/DJSB_BrowserScreen.h"

#include <memory>

class DJSamplesCategoriesGroup;
class DJSamplesCategory;
class DJSamplesEntry;

class DJSB_CategoriesViewController : public DJSB_BrowserScreen {
public:
    using DJSB_BrowserScreen::DJSB_BrowserScreen;
    void setDefaultCategoryForPad(std::shared_ptr<DJSamplesCategory> category, int pad);
    void setDefaultEntry(std::shared_ptr<DJSamplesEntry> entry) { defaultEntry_ = std::move(entry); }
    std::shared_ptr<DJSamplesCategory> const& defaultCategory() const { return defaultCategory_; }
    int defaultPad() const { return defaultPad_; }
    std::shared_ptr<DJSamplesEntry> const& defaultEntry() const { return defaultEntry_; }
    using DJSB_BrowserScreen::onBack;
    void onBack() override;

private:
    std::shared_ptr<DJSamplesCategory> defaultCategory_;
    std::shared_ptr<DJSamplesEntry> defaultEntry_;
    int defaultPad_ = -1;
};

class DJSB_SamplesViewController : public DJSB_BrowserScreen {
public:
    using DJSB_BrowserScreen::DJSB_BrowserScreen;
    void setGroupAndCategoryAndEntry(DJSamplesCategoriesGroup* group, std::shared_ptr<DJSamplesCategory> category,
                                     std::shared_ptr<DJSamplesEntry> entry);
    DJSamplesCategoriesGroup* group() const { return group_; }
    std::shared_ptr<DJSamplesCategory> const& category() const { return category_; }
    std::shared_ptr<DJSamplesEntry> const& entry() const { return entry_; }
    void reloadList() {}
    using DJSB_BrowserScreen::onBack;
    void onBack() override;

private:
    DJSamplesCategoriesGroup* group_ = nullptr;
    std::shared_ptr<DJSamplesCategory> category_;
    std::shared_ptr<DJSamplesEntry> entry_;
};

class DJSB_SharedFolderViewController : public DJSB_BrowserScreen {
public:
    using DJSB_BrowserScreen::DJSB_BrowserScreen;
    void setCategory(std::shared_ptr<DJSamplesCategory> category) { category_ = std::move(category); }
    std::shared_ptr<DJSamplesCategory> const& category() const { return category_; }
    using DJSB_BrowserScreen::onBack;
    void onBack() override;

private:
    std::shared_ptr<DJSamplesCategory> category_;
};
