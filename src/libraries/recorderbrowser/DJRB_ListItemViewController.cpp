/*
 * Drives one row of the recordings list, which reads its recording from the browser's database by
 * element index and keeps no copy. Loading records where the layout put each movable view; each
 * reload then derives texts, colours, positions and visibility from the browser's state and the
 * row's own armed flag. Button actions are passed to the browser with the row's index, except the
 * pre-delete toggle, which flips the flag and animates a reload.
 */
#include "libraries/recorderbrowser/DJRB_ListItemViewController.h"

#include "libraries/recorderbrowser/DJRB_MainViewController.h"
#include "libraries/recordings/DJRecordingsDatabase.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/View.h"
#include "widgets/buttons/UXSwitches.h"

using platform::ui::AffineTransform;
using platform::ui::Animation;
using platform::ui::Color;
using platform::ui::LayoutRegistry;
using platform::ui::View;

void DJRB_ListItemViewController::registerLayoutClasses() {
    using T = DJRB_ListItemViewController;
    LayoutRegistry::registerClass<T>(kClassName);
    LayoutRegistry::registerOutlet("fileName", &T::setFileName);
    LayoutRegistry::registerOutlet("durationLabel", &T::setDurationLabel);
    LayoutRegistry::registerOutlet("selectorButton", &T::setSelectorButton);
    LayoutRegistry::registerOutlet("selectorRecButton", &T::setSelectorRecButton);
    LayoutRegistry::registerOutlet("playButton", &T::setPlayButton);
    LayoutRegistry::registerOutlet("exportButton", &T::setExportButton);
    LayoutRegistry::registerOutlet("deleteButton", &T::setDeleteButton);
    LayoutRegistry::registerOutlet("preDeleteButton", &T::setPreDeleteButton);
    LayoutRegistry::registerOutlet("preDeleteButtonShadow", &T::setPreDeleteButtonShadow);
    LayoutRegistry::registerAction("onSelected", &T::onSelected);
    LayoutRegistry::registerAction("onPlay", &T::onPlay);
    LayoutRegistry::registerAction("onExport", &T::onExport);
    LayoutRegistry::registerAction("onDelete", &T::onDelete);
    LayoutRegistry::registerAction("onPreDeleteToggle", &T::onPreDeleteToggle);
}

// Null when the common object is unset or of another class, so callers test the result.
std::shared_ptr<DJRB_MainViewController> DJRB_ListItemViewController::browser() const {
    return std::dynamic_pointer_cast<DJRB_MainViewController>(commonID());
}

// Home positions must be recorded before the first reload shifts anything, since every later
// placement is measured from them. Outlets the layout leaves unconnected are skipped.
void DJRB_ListItemViewController::viewDidLoad() {
    UXCustomTableElementViewController::viewDidLoad();
    for (View const* v : {static_cast<View const*>(fileName_.get()), static_cast<View const*>(durationLabel_.get()),
                          static_cast<View const*>(playButton_.get()),
                          static_cast<View const*>(preDeleteButton_.get()),
                          static_cast<View const*>(preDeleteButtonShadow_.get()),
                          static_cast<View const*>(deleteButton_.get()),
                          static_cast<View const*>(exportButton_.get())})
        if (v)
            home_[v] = v->center().x;
}

// How far the view now sits from its home; a view without a recorded home reports 0.
float DJRB_ListItemViewController::offsetX(View const& v) const {
    auto it = home_.find(&v);
    return it == home_.end() ? 0.0f : v.center().x - it->second;
}

// The offset counts from home and not from the current centre, so repeated reloads do not add up.
// Hiding goes through alpha, which lets an animated reload fade the view.
void DJRB_ListItemViewController::place(View* v, float offset, bool shown) {
    if (!v)
        return;
    auto it = home_.find(v);
    if (it != home_.end())
        v->setCenter({it->second + offset, v->center().y});
    v->setAlpha(shown ? 1.0f : 0.0f);
}

void DJRB_ListItemViewController::elementDidLoad() {
    // A newly loaded element must not inherit an armed delete button from the one shown before.
    isEditing_ = false;
    elementDidReload();
}

// Null without a browser or database, or when the index falls outside the list. The list keeps
// ownership, so the pointer is fetched anew for each use and not stored.
DJRecordingItem const* DJRB_ListItemViewController::item() const {
    auto b = browser();
    if (!b || !b->database())
        return nullptr;
    auto const& items = b->database()->list();
    int const index = elementIndex();
    return index >= 0 && std::size_t(index) < items.size() ? items[std::size_t(index)].get() : nullptr;
}

void DJRB_ListItemViewController::elementDidReload() {
    auto b = browser();
    DJRecordingItem const* listed = item();
    if (!listed)
        return;
    // A listed item implies a browser, because item() returns null without one; b therefore needs
    // no test of its own below.
    auto const& item = *listed;
    int const index = elementIndex();
    bool const selected = isSelected();
    bool const recording = b->isRecording();
    bool const edit = b->isRowEditing();

    if (fileName_) {
        fileName_->setText(item.name());
        fileName_->setTextColor(selected ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1});
    }
    if (durationLabel_) {
        durationLabel_->setText(item.duration());
        durationLabel_->setTextColor(selected ? Color{1, 1, 1, 1} : Color{0.5f, 0.5f, 0.5f, 1});
    }
    if (selectorButton_)
        selectorButton_->setValue(selected ? 1 : 0);
    if (selectorRecButton_) {
        selectorRecButton_->setValue(selected ? 1 : 0);
        selectorRecButton_->setHidden(!recording);
    }
    // The selected row lends its duration label to the browser for showing the recording time.
    if (selected)
        b->setCellRecordingTimeLabel(durationLabel_);
    if (playButton_)
        playButton_->setValue(b->previewingElement() == index ? 1 : 0);

    // Leaving edit mode disarms the row, so the next edit starts with export showing again.
    if (!edit)
        isEditing_ = false;
    // Editing and unarmed shows export, editing and armed shows delete, and outside editing both
    // are transparent and shifted aside. While editing, both rest at their home positions and
    // differ only in alpha.
    bool const armed = edit && isEditing_;
    place(fileName_.get(), edit ? kNameEditOffset : 0, true);
    place(durationLabel_.get(), 0, !edit);
    place(playButton_.get(), 0, !edit && !recording);
    for (View* v : {static_cast<View*>(preDeleteButton_.get()), preDeleteButtonShadow_.get()}) {
        place(v, edit ? 0 : kPreDeleteHiddenOffset, edit);
        if (v)
            v->setTransform(armed ? AffineTransform::rotation(kQuarterTurn) : AffineTransform::identity());
    }
    place(deleteButton_.get(), edit ? 0 : kButtonHiddenOffset, armed);
    place(exportButton_.get(), edit ? 0 : kButtonHiddenOffset, edit && !armed);
}

void DJRB_ListItemViewController::onSelected(platform::ui::Control&) {
    DJRecordingItem const* recording = item();
    if (!recording)
        return;
    auto b = browser();
    selectCell();
    // The database's current name is set before the browser is told, so its handler already finds
    // the new selection there.
    b->database()->setCurrentName(recording->name());
    b->onCellSelected(elementIndex());
}

void DJRB_ListItemViewController::onPlay(platform::ui::Control&) {
    if (auto b = browser())
        b->onCellPlay(elementIndex());
}

void DJRB_ListItemViewController::onExport(platform::ui::Control&) {
    if (auto b = browser())
        b->onCellExport(elementIndex());
}

void DJRB_ListItemViewController::onDelete(platform::ui::Control&) {
    if (auto b = browser())
        b->onCellDelete(elementIndex());
}

// Only the flag changes here; the reload inside the animation turns the pre-delete button and
// swaps the other two. Outside edit mode that reload would clear the flag again.
void DJRB_ListItemViewController::onPreDeleteToggle(platform::ui::Control&) {
    isEditing_ = !isEditing_;
    // The button about to appear starts off to the right, so that it slides in.
    if (auto const& appearing = isEditing_ ? deleteButton_ : exportButton_) {
        // Moved outside the animation, so the jump is immediate; the reload then brings the button
        // back to offset 0, and that stretch is what slides.
        auto it = home_.find(appearing.get());
        if (it != home_.end())
            appearing->setCenter({it->second + kButtonHiddenOffset, appearing->center().y});
    }
    // The block holds a shared reference, so the row outlives the call if the animation runs it
    // later.
    auto keep = std::static_pointer_cast<DJRB_ListItemViewController>(shared_from_this());
    Animation::animate(kSlideDuration, [keep] { keep->elementDidReload(); });
}
