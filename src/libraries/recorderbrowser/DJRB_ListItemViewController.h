#pragma once
// One row of the recordings browser: the recording's name and duration, its
// selection and recording marks, the preview button, and in edit mode the
// two-step delete and the export. Made by the browser's list from the layout
// file named after the class; the list's common object is the browser.

#include "platform/ui/Control.h"
#include "platform/ui/Types.h"
#include "widgets/lists/UXCustomTableElementViewController.h"

#include <map>
#include <memory>

namespace platform::ui {
class Button;
class Label;
class View;
}  // namespace platform::ui
class UXRowButton;
class DJRB_MainViewController;
class DJRecordingItem;

class DJRB_ListItemViewController : public UXCustomTableElementViewController {
public:
    static constexpr char const* kClassName = "DJRB_ListItemViewController";
    static constexpr float kNameEditOffset = 35;
    static constexpr float kPreDeleteHiddenOffset = -35;
    static constexpr float kButtonHiddenOffset = 100;
    static constexpr float kQuarterTurn = 1.5707964f;
    static constexpr double kSlideDuration = 0.25;

    DJRB_ListItemViewController() : UXCustomTableElementViewController(kClassName) {}

    static void registerLayoutClasses();

    void viewDidLoad() override;
    void elementDidLoad() override;
    void elementDidReload() override;

    // Row actions.
    void onSelected(platform::ui::Control&);
    void onPlay(platform::ui::Control&);
    void onExport(platform::ui::Control&);
    void onDelete(platform::ui::Control&);
    void onPreDeleteToggle(platform::ui::Control&);

    bool isEditing() const { return isEditing_; }
    std::shared_ptr<DJRB_MainViewController> browser() const;
    // The row's recording; none for a row the list no longer holds.
    DJRecordingItem const* item() const;

    // Outlets.
    std::shared_ptr<platform::ui::Label> const& fileName() const { return fileName_; }
    void setFileName(std::shared_ptr<platform::ui::Label> v) { fileName_ = std::move(v); }
    std::shared_ptr<platform::ui::Label> const& durationLabel() const { return durationLabel_; }
    void setDurationLabel(std::shared_ptr<platform::ui::Label> v) { durationLabel_ = std::move(v); }
    std::shared_ptr<UXRowButton> const& selectorButton() const { return selectorButton_; }
    void setSelectorButton(std::shared_ptr<UXRowButton> v) { selectorButton_ = std::move(v); }
    std::shared_ptr<UXRowButton> const& selectorRecButton() const { return selectorRecButton_; }
    void setSelectorRecButton(std::shared_ptr<UXRowButton> v) { selectorRecButton_ = std::move(v); }
    std::shared_ptr<UXRowButton> const& playButton() const { return playButton_; }
    void setPlayButton(std::shared_ptr<UXRowButton> v) { playButton_ = std::move(v); }
    std::shared_ptr<platform::ui::Button> const& exportButton() const { return exportButton_; }
    void setExportButton(std::shared_ptr<platform::ui::Button> v) { exportButton_ = std::move(v); }
    std::shared_ptr<platform::ui::Button> const& deleteButton() const { return deleteButton_; }
    void setDeleteButton(std::shared_ptr<platform::ui::Button> v) { deleteButton_ = std::move(v); }
    std::shared_ptr<platform::ui::Button> const& preDeleteButton() const { return preDeleteButton_; }
    void setPreDeleteButton(std::shared_ptr<platform::ui::Button> v) { preDeleteButton_ = std::move(v); }
    std::shared_ptr<platform::ui::View> const& preDeleteButtonShadow() const { return preDeleteButtonShadow_; }
    void setPreDeleteButtonShadow(std::shared_ptr<platform::ui::View> v) { preDeleteButtonShadow_ = std::move(v); }

    // How far along x an element stands from where the layout file put it.
    float offsetX(platform::ui::View const& v) const;

private:
    void place(platform::ui::View* v, float offset, bool shown);

    std::shared_ptr<platform::ui::Label> fileName_;
    std::shared_ptr<platform::ui::Label> durationLabel_;
    std::shared_ptr<UXRowButton> selectorButton_;
    std::shared_ptr<UXRowButton> selectorRecButton_;
    std::shared_ptr<UXRowButton> playButton_;
    std::shared_ptr<platform::ui::Button> exportButton_;
    std::shared_ptr<platform::ui::Button> deleteButton_;
    std::shared_ptr<platform::ui::Button> preDeleteButton_;
    std::shared_ptr<platform::ui::View> preDeleteButtonShadow_;
    bool isEditing_ = false;
    // Each element's centre x as the layout file put it.
    std::map<platform::ui::View const*, float> home_;
};
