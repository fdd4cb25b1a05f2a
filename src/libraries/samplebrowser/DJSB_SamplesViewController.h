/*
 * Declares a list screen that is also the delegate of its list helper, the Wi-Fi import and the
 * export chooser, so their callbacks arrive on the same object as the row taps. The members fall
 * into layout outlets, weak links to the model, and two pieces of state, the previewed row and the
 * edit flag, which steer what a tap does. viewDidLoad creates the list and has to run before a
 * category can be shown in it.
 */
#pragma once
// The samples of one category. Choosing one puts it on the pad being edited;
// samples are previewed here and, in a user category, renamed, deleted,
// exported and imported (by Wi-Fi or from the shared folder). File changes
// happen at once; the database is saved by the browser's close.

#include "libraries/samplebrowser/DJSB_BrowserScreen.h"
#include "sharing/exportpanel/MultiExportDelegate.h"
#include "sharing/importpanel/WiFiImportDelegate.h"
#include "widgets/lists/UXCustomTableListHelper.h"

#include <memory>
#include <string>

class DJSamplesCategoriesGroup;
class DJSamplesCategory;
class DJSamplesEntry;
class NXTimer;

// Must be owned by a shared_ptr, because the methods hand out shared_from_this() to timers,
// dialogs and alerts.
class DJSB_SamplesViewController : public DJSB_BrowserScreen,
                                   public UXCustomTableListHelperDelegate,
                                   public sharing::importpanel::WiFiImportDelegate,
                                   public sharing::exportpanel::MultiExportDelegate {
public:
    // In seconds, counted from a successful rename.
    static constexpr double kReloadAfterRename = 0.5;
    // Has to equal the name under which the row class is registered, as rows are created from this
    // string.
    static constexpr const char* kRowClass = "DJSB_ListItemViewController";

    using DJSB_BrowserScreen::DJSB_BrowserScreen;
    ~DJSB_SamplesViewController() override;

    void viewDidLoad() override;
    // A null group is treated as a factory group, which disables adding and editing. A null
    // category gives an empty list, and a null entry no selected row.
    void setGroupAndCategoryAndEntry(DJSamplesCategoriesGroup* group, std::shared_ptr<DJSamplesCategory> category,
                                     std::shared_ptr<DJSamplesEntry> entry);
    DJSamplesCategoriesGroup* categoriesGroup() const { return categoriesGroup_; }
    // Another name for categoriesGroup(), as entry() is for checkmarkEntry().
    DJSamplesCategoriesGroup* group() const { return categoriesGroup_; }
    // Null once the category has been destroyed, so callers keep the result in a local while they
    // use it.
    std::shared_ptr<DJSamplesCategory> category() const { return category_.lock(); }
    std::shared_ptr<DJSamplesEntry> checkmarkEntry() const { return checkmarkEntry_.lock(); }
    std::shared_ptr<DJSamplesEntry> entry() const { return checkmarkEntry(); }
    void reloadList();
    void doUnselect();

    void onEditToggle();
    void onImportSample();
    using DJSB_BrowserScreen::onBack;
    // An override hides the base's other overloads of the same name; the using line above keeps
    // them callable.
    void onBack() override;
    // These two overloads take the sending control and ignore it.
    void onEditToggle(platform::ui::Control&) { onEditToggle(); }
    void onImportSample(platform::ui::Control&) { onImportSample(); }
    void doImportShared();
    void doImportWiFi();

    // The rows' questions and taps.
    std::string onCellGetTitle(int index) const;
    bool onCellIsRowEditing() const { return isRowEditing_; }
    void onCellSelected(int index);
    void onCellPlay(int index);
    void onCellExport(int index);
    void onCellDelete(int index);
    // Answers whether the field editor closes.
    bool doEditSample(std::string name);

    void doChangePreview(int index);
    // May be called when nothing is playing; it then just drops a leftover timer.
    void previewEnded();
    int previewingElement() const { return previewingElement_; }
    bool isRowEditing() const { return isRowEditing_; }

    // Empty because taps are handled in onCellSelected.
    void onHelperSelectionChanged() override {}
    void onWiFiImportFileImported(sharing::importpanel::WiFiImportViewController& dialog) override;
    // Cancelling and closing the import both end by clearing the selected row.
    void onWiFiImportUserCancelled(sharing::importpanel::WiFiImportViewController&) override { doUnselect(); }
    void onWiFiImportUserClosed(sharing::importpanel::WiFiImportViewController&) override { doUnselect(); }
    void onMultiExportDone(sharing::exportpanel::MultiExport&) override;

    std::shared_ptr<UXCustomTableListHelper> const& list() const { return list_; }
    std::shared_ptr<platform::ui::Label> const& listComment() const { return listComment_; }
    void setListComment(std::shared_ptr<platform::ui::Label> v) { listComment_ = std::move(v); }
    std::shared_ptr<platform::ui::BarButtonItem> const& addSampleButton() const { return addSampleButton_; }
    void setAddSampleButton(std::shared_ptr<platform::ui::BarButtonItem> v) { addSampleButton_ = std::move(v); }
    std::shared_ptr<platform::ui::BarButtonItem> const& editToggle() const { return editToggle_; }
    void setEditToggle(std::shared_ptr<platform::ui::BarButtonItem> v) { editToggle_ = std::move(v); }
    std::shared_ptr<NXTimer> const& endPreviewTimer() const { return endPreviewTimer_; }
    void unlinkSubobjects() override;

    static void registerLayoutClasses();

private:
    std::shared_ptr<DJSamplesEntry> sampleAt(int index) const;
    bool isUserGroup() const;
    void setPlayValue(int index, float value);
    void relayoutRowsAnimated();
    // Gives a shared pointer to this object as one of its delegate types. The result is null if
    // the object isn't a T.
    template <class T>
    std::shared_ptr<T> selfAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }

    // Null until viewDidLoad.
    std::shared_ptr<UXCustomTableListHelper> list_;
    std::shared_ptr<platform::ui::Label> listComment_;
    std::shared_ptr<platform::ui::BarButtonItem> addSampleButton_, editToggle_;
    // Set only while a preview runs; its target is this screen, so leaving it set would keep the
    // screen alive.
    std::shared_ptr<NXTimer> endPreviewTimer_;
    // Not owned: the database owns groups, categories and samples.
    DJSamplesCategoriesGroup* categoriesGroup_ = nullptr;
    std::weak_ptr<DJSamplesCategory> category_;
    std::weak_ptr<DJSamplesEntry> checkmarkEntry_;
    // The row being previewed, or -1 for none.
    int previewingElement_ = -1;
    bool isRowEditing_ = false;
};
