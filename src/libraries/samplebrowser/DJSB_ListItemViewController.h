#pragma once
// One row of the samples list: the sample's name, its selection mark and its
// preview button; in edit mode a pre-delete button that arms the row's
// delete, and an export button while unarmed. Its owner (commonID) is the
// samples screen, which it asks for the title and the edit mode and tells
// of the row's taps 0.01 s after them.

#include "platform/ui/Types.h"
#include "widgets/lists/UXCustomTableElementViewController.h"

#include <memory>
#include <unordered_map>

namespace platform::ui {
class Button;
class Control;
class Label;
class View;
}  // namespace platform::ui
class UXRowButton;
class DJSB_SamplesViewController;

class DJSB_ListItemViewController : public UXCustomTableElementViewController {
public:
    static constexpr const char* kClassName = "DJSB_ListItemViewController";
    static constexpr double kSlideSeconds = 0.25;
    static constexpr double kForwardDelay = 0.01;
    static constexpr float kQuarterTurn = 1.5707964f;
    static constexpr float kNameShift = 35;
    static constexpr float kPreDeleteShift = -35;
    static constexpr float kButtonShift = 100;

    DJSB_ListItemViewController() : UXCustomTableElementViewController(kClassName) {}

    void viewDidLoad() override;
    void elementDidLoad() override;
    void elementDidReload() override;

    void onPreDeleteToggle();
    void onSelected();
    void onPlay();
    void onExport();
    void onDelete();
    void onPreDeleteToggle(platform::ui::Control&) { onPreDeleteToggle(); }
    void onSelected(platform::ui::Control&) { onSelected(); }
    void onPlay(platform::ui::Control&) { onPlay(); }
    void onExport(platform::ui::Control&) { onExport(); }
    void onDelete(platform::ui::Control&) { onDelete(); }

    bool isEditing() const { return isEditing_; }
    std::shared_ptr<platform::ui::Label> const& fileName() const { return fileName_; }
    void setFileName(std::shared_ptr<platform::ui::Label> v) { fileName_ = std::move(v); }
    std::shared_ptr<platform::ui::Label> const& durationLabel() const { return durationLabel_; }
    void setDurationLabel(std::shared_ptr<platform::ui::Label> v) { durationLabel_ = std::move(v); }
    std::shared_ptr<UXRowButton> const& selectorButton() const { return selectorButton_; }
    void setSelectorButton(std::shared_ptr<UXRowButton> v) { selectorButton_ = std::move(v); }
    std::shared_ptr<UXRowButton> const& playButton() const { return playButton_; }
    void setPlayButton(std::shared_ptr<UXRowButton> v) { playButton_ = std::move(v); }
    std::shared_ptr<platform::ui::Button> const& exportButton() const { return exportButton_; }
    void setExportButton(std::shared_ptr<platform::ui::Button> v) { exportButton_ = std::move(v); }
    std::shared_ptr<platform::ui::Button> const& deleteButton() const { return deleteButton_; }
    void setDeleteButton(std::shared_ptr<platform::ui::Button> v) { deleteButton_ = std::move(v); }
    std::shared_ptr<platform::ui::Button> const& preDeleteButton() const { return preDeleteButton_; }
    void setPreDeleteButton(std::shared_ptr<platform::ui::Button> v) { preDeleteButton_ = std::move(v); }
    std::shared_ptr<platform::ui::Button> const& preDeleteButtonShadow() const { return preDeleteButtonShadow_; }
    void setPreDeleteButtonShadow(std::shared_ptr<platform::ui::Button> v) { preDeleteButtonShadow_ = std::move(v); }

    // Places every element for the row's state now (inside an animation
    // block, they slide there).
    void layoutRow();

    static void registerLayoutClasses();

private:
    enum class Call { Selected, Play, Export, Delete };
    std::shared_ptr<DJSB_SamplesViewController> owner() const;
    void forwardLater(Call call);
    // An element moved along x from where the layout file put it.
    void place(platform::ui::View& v, float dx, float alpha);

    std::shared_ptr<platform::ui::Label> fileName_, durationLabel_;
    std::shared_ptr<UXRowButton> selectorButton_, playButton_;
    std::shared_ptr<platform::ui::Button> exportButton_, deleteButton_, preDeleteButton_, preDeleteButtonShadow_;
    bool isEditing_ = false;
    // Where the layout file put each element's centre.
    std::unordered_map<platform::ui::View const*, float> homeX_;
};
