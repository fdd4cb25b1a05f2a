/*
 * Presents one group of sample categories as a table, acting at once as the table's data source,
 * its delegate and the delegate of its cells. Before sliding the screen in, the main browser
 * controller hands over a pad with its category, and then its sample. The segmented control picks
 * which group supplies the rows. The pad's category and sample are held weakly, so both can turn
 * null while the screen lives and have to be tested at each use.
 */
#pragma once
// The categories of the factory or the user group, for the pad being edited.
// Choosing one opens its samples; user categories are added, renamed and
// deleted here. Saving is left to the browser's close.

#include "libraries/samplebrowser/DJSB_BrowserScreen.h"
#include "libraries/samplebrowser/DJSB_TableViewCell.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>

namespace platform::ui {
// Names alone are enough here, because the header just stores pointers and passes references to
// these types. Code that calls into them has to include their own headers.
class SegmentedControl;
}
class DJSamplesCategoriesGroup;
class DJSamplesCategory;
class DJSamplesEntry;

// The two table bases and the cell delegate need full definitions, hence the includes above. The
// inherited constructors let the browser's makeScreen build this screen from a layout name.
class DJSB_CategoriesViewController : public DJSB_BrowserScreen,
                                      public platform::ui::TableViewDataSource,
                                      public DJSB_TableViewCellDelegate,
                                      public platform::ui::TableViewDelegate {
public:
    using TableView = platform::ui::TableView;
    using IndexPath = platform::ui::IndexPath;
    static constexpr double kReloadAfterRename = 0.5;

    using DJSB_BrowserScreen::DJSB_BrowserScreen;

    // The main controller passes a null category when the pad is empty or its category is not
    // found in the group, which clears the default left by the previous pad. It checks the pad
    // against the bank's range first.
    void setDefaultCategoryForPad(std::shared_ptr<DJSamplesCategory> category, int pad);
    // Assigning to a weak pointer adds no owner: the sample lives as long as someone else holds
    // it.
    void setDefaultEntry(std::shared_ptr<DJSamplesEntry> entry) { defaultEntry_ = std::move(entry); }
    // Null when no category was set or when its last owner has let it go. Keep the returned
    // pointer for as long as the category is used, since it holds the category alive meanwhile.
    std::shared_ptr<DJSamplesCategory> defaultCategory() const { return defaultCategory_.lock(); }
    std::shared_ptr<DJSamplesEntry> defaultEntry() const { return defaultEntry_.lock(); }
    int defaultPad() const { return defaultPad_; }

    void onSegmentedButton();
    void onEditToggle();
    void onAddCategory();
    using DJSB_BrowserScreen::onBack;
    // An override declared here would by itself hide the base's other onBack overloads. The using
    // line above keeps them callable on this class.
    void onBack() override;
    // The overloads taking a Control drop the argument, so a control's action and a direct call
    // run the same code.
    void onSegmentedButton(platform::ui::Control&) { onSegmentedButton(); }
    void onEditToggle(platform::ui::Control&) { onEditToggle(); }
    void onAddCategory(platform::ui::Control&) { onAddCategory(); }
    // Answer whether the field editor closes.
    bool doAddCategory(std::string name);
    bool doEditCategory(std::string name);
    void doUnselect();
    void reloadList();
    // The group the segment picks.
    DJSamplesCategoriesGroup& shownGroup() const;

    int tableViewNumberOfRowsInSection(TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                                IndexPath path) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView& table, int style, IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) override;
    int tableViewEditingStyleForRowAtIndexPath(TableView&, IndexPath) override;

    std::shared_ptr<platform::ui::BarButtonItem> const& editToggle() const { return editToggle_; }
    void setEditToggle(std::shared_ptr<platform::ui::BarButtonItem> v) { editToggle_ = std::move(v); }
    std::shared_ptr<platform::ui::BarButtonItem> const& addCategoryButton() const { return addCategoryButton_; }
    void setAddCategoryButton(std::shared_ptr<platform::ui::BarButtonItem> v) { addCategoryButton_ = std::move(v); }
    std::shared_ptr<platform::ui::SegmentedControl> const& segmentedButtons() const { return segmentedButtons_; }
    void setSegmentedButtons(std::shared_ptr<platform::ui::SegmentedControl> v) { segmentedButtons_ = std::move(v); }
    std::shared_ptr<platform::ui::Label> const& moreInfo() const { return moreInfo_; }
    void setMoreInfo(std::shared_ptr<platform::ui::Label> v) { moreInfo_ = std::move(v); }
    void unlinkSubobjects() override;

    bool isRowEditing() const { return isRowEditing_; }

    static void registerLayoutClasses();

private:
    int segment() const;
    std::shared_ptr<DJSamplesCategory> categoryAtRow(int row) const;
    // The default category's row in the shown group, selected and centred.
    void selectDefaultRow();
    void updateButtonsAndMoreInfo();
    void presentNameEditor(std::string const& text, bool renaming);

    std::shared_ptr<platform::ui::BarButtonItem> editToggle_, addCategoryButton_;
    std::shared_ptr<platform::ui::Label> moreInfo_;
    std::shared_ptr<platform::ui::SegmentedControl> segmentedButtons_;
    // Not owned: the database owns categories and samples.
    std::weak_ptr<DJSamplesCategory> defaultCategory_;
    std::weak_ptr<DJSamplesEntry> defaultEntry_;
    // -1 stands for no pad set yet; pads handed over by the main controller count from 0.
    int defaultPad_ = -1;
    bool isRowEditing_ = false;
};
