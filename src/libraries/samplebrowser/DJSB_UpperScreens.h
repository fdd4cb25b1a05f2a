#pragma once
// The category, sample and shared folder screens of the browser as bare
// screens: each keeps what the browser hands it and goes back through the
// browser. Their lists come with their own work.

#include "platform/ui/ViewController.h"

#include <memory>

namespace platform::ui {
class BarButtonItem;
class Control;
class Label;
class NavigationBar;
}  // namespace platform::ui
class DJSamplesCategoriesGroup;
class DJSamplesCategory;
class DJSamplesDatabase;
class DJSamplesEntry;
class DJSB_MainViewController;

class DJSB_UpperScreen : public platform::ui::ViewController {
public:
    using ViewController::ViewController;
    ~DJSB_UpperScreen() override { unlinkSubobjects(); }

    virtual void onBack() {}
    void onBack(platform::ui::Control&) { onBack(); }

    std::shared_ptr<platform::ui::NavigationBar> const& navigationBar() const { return navigationBar_; }
    void setNavigationBar(std::shared_ptr<platform::ui::NavigationBar> v) { navigationBar_ = std::move(v); }
    std::shared_ptr<platform::ui::Label> const& listTitle() const { return listTitle_; }
    void setListTitle(std::shared_ptr<platform::ui::Label> v) { listTitle_ = std::move(v); }
    std::shared_ptr<platform::ui::BarButtonItem> const& backButton() const { return backButton_; }
    void setBackButton(std::shared_ptr<platform::ui::BarButtonItem> v) { backButton_ = std::move(v); }
    void unlinkSubobjects();

    DJSamplesDatabase* database() const { return database_; }
    void setDatabase(DJSamplesDatabase* d) { database_ = d; }
    std::shared_ptr<DJSB_MainViewController> browserMainViewController() const { return browser_.lock(); }
    void setBrowserMainViewController(std::weak_ptr<DJSB_MainViewController> b) { browser_ = std::move(b); }

    static void registerLayoutClasses();

private:
    std::shared_ptr<platform::ui::NavigationBar> navigationBar_;
    std::shared_ptr<platform::ui::Label> listTitle_;
    std::shared_ptr<platform::ui::BarButtonItem> backButton_;
    DJSamplesDatabase* database_ = nullptr;
    std::weak_ptr<DJSB_MainViewController> browser_;
};

class DJSB_CategoriesViewController : public DJSB_UpperScreen {
public:
    using DJSB_UpperScreen::DJSB_UpperScreen;
    void setDefaultCategoryForPad(std::shared_ptr<DJSamplesCategory> category, int pad);
    void setDefaultEntry(std::shared_ptr<DJSamplesEntry> entry) { defaultEntry_ = std::move(entry); }
    std::shared_ptr<DJSamplesCategory> const& defaultCategory() const { return defaultCategory_; }
    int defaultPad() const { return defaultPad_; }
    std::shared_ptr<DJSamplesEntry> const& defaultEntry() const { return defaultEntry_; }
    using DJSB_UpperScreen::onBack;
    void onBack() override;

private:
    std::shared_ptr<DJSamplesCategory> defaultCategory_;
    std::shared_ptr<DJSamplesEntry> defaultEntry_;
    int defaultPad_ = -1;
};

class DJSB_SamplesViewController : public DJSB_UpperScreen {
public:
    using DJSB_UpperScreen::DJSB_UpperScreen;
    void setGroupAndCategoryAndEntry(DJSamplesCategoriesGroup* group, std::shared_ptr<DJSamplesCategory> category,
                                     std::shared_ptr<DJSamplesEntry> entry);
    DJSamplesCategoriesGroup* group() const { return group_; }
    std::shared_ptr<DJSamplesCategory> const& category() const { return category_; }
    std::shared_ptr<DJSamplesEntry> const& entry() const { return entry_; }
    void reloadList() {}
    using DJSB_UpperScreen::onBack;
    void onBack() override;

private:
    DJSamplesCategoriesGroup* group_ = nullptr;
    std::shared_ptr<DJSamplesCategory> category_;
    std::shared_ptr<DJSamplesEntry> entry_;
};

class DJSB_SharedFolderViewController : public DJSB_UpperScreen {
public:
    using DJSB_UpperScreen::DJSB_UpperScreen;
    void setCategory(std::shared_ptr<DJSamplesCategory> category) { category_ = std::move(category); }
    std::shared_ptr<DJSamplesCategory> const& category() const { return category_; }
    using DJSB_UpperScreen::onBack;
    void onBack() override;

private:
    std::shared_ptr<DJSamplesCategory> category_;
};
