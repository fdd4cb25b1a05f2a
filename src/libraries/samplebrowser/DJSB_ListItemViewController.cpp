/*
 * Draws one row of the samples list and passes its taps on. The title, the edit mode and the
 * previewed element are asked from the owning screen, while the armed state of the delete button
 * is the row's own. Loading, reloading and arming all end in layoutRow, which derives every
 * colour, position and opacity afresh from that state. Positions are offsets from the centres
 * noted in viewDidLoad, so that has to run before the first layout. Taps travel the other way,
 * through a short timer on the main run loop.
 */
#include "libraries/samplebrowser/DJSB_ListItemViewController.h"

#include "libraries/samplebrowser/DJSB_SamplesViewController.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "widgets/buttons/UXSwitches.h"

using namespace platform::ui;

namespace {
constexpr Color kSelectedBackground{0.02f, 0.45f, 0.9f, 1};
}

void DJSB_ListItemViewController::registerLayoutClasses() {
    using Self = DJSB_ListItemViewController;
    // A second call returns here, so callers may repeat the registration without entering the
    // class twice.
    if (LayoutRegistry::hasClass(kClassName))
        return;
    LayoutRegistry::registerClass<Self>(kClassName);
    LayoutRegistry::registerOutlet<Self, Label>("fileName", &Self::setFileName);
    LayoutRegistry::registerOutlet<Self, Label>("durationLabel", &Self::setDurationLabel);
    LayoutRegistry::registerOutlet<Self, UXRowButton>("selectorButton", &Self::setSelectorButton);
    LayoutRegistry::registerOutlet<Self, UXRowButton>("playButton", &Self::setPlayButton);
    LayoutRegistry::registerOutlet<Self, Button>("exportButton", &Self::setExportButton);
    LayoutRegistry::registerOutlet<Self, Button>("deleteButton", &Self::setDeleteButton);
    LayoutRegistry::registerOutlet<Self, Button>("preDeleteButton", &Self::setPreDeleteButton);
    LayoutRegistry::registerOutlet<Self, Button>("preDeleteButtonShadow", &Self::setPreDeleteButtonShadow);
    LayoutRegistry::registerAction<Self>("onPreDeleteToggle", &Self::onPreDeleteToggle);
    LayoutRegistry::registerAction<Self>("onSelected", &Self::onSelected);
    LayoutRegistry::registerAction<Self>("onPlay", &Self::onPlay);
    LayoutRegistry::registerAction<Self>("onExport", &Self::onExport);
    LayoutRegistry::registerAction<Self>("onDelete", &Self::onDelete);
}

void DJSB_ListItemViewController::viewDidLoad() {
    // Notes the x centres before any layout has moved them. An outlet that the layout file leaves
    // unconnected is null and gets no entry.
    for (View* v : std::initializer_list<View*>{fileName_.get(), durationLabel_.get(), selectorButton_.get(),
                                                playButton_.get(), exportButton_.get(), deleteButton_.get(),
                                                preDeleteButton_.get(), preDeleteButtonShadow_.get()})
        if (v)
            homeX_[v] = v->center().x;
}

// Null when the row has no owner or the owner is not a samples screen. Both callers test for that.
std::shared_ptr<DJSB_SamplesViewController> DJSB_ListItemViewController::owner() const {
    return std::dynamic_pointer_cast<DJSB_SamplesViewController>(commonID());
}

// A freshly loaded row starts unarmed, so an armed delete is not carried over to another element.
// A reload keeps the armed state, as long as the screen is still in edit mode.
void DJSB_ListItemViewController::elementDidLoad() {
    isEditing_ = false;
    layoutRow();
}

void DJSB_ListItemViewController::elementDidReload() { layoutRow(); }

// Offsets count from the noted home and not from the current place, so repeated calls do not add
// up: with a home of 100 and dx 35, the centre is 135 after one call or ten. A view without a
// noted home keeps its x but still takes the alpha.
void DJSB_ListItemViewController::place(View& v, float dx, float alpha) {
    auto const home = homeX_.find(&v);
    if (home != homeX_.end())
        v.setCenter(Point{home->second + dx, v.center().y});
    v.setAlpha(alpha);
}

void DJSB_ListItemViewController::layoutRow() {
    // Without an owner the row still lays out, with an empty title, no preview mark and edit mode
    // off.
    auto const screen = owner();
    int const index = elementIndex();
    bool const selected = isSelected();
    bool const editing = screen && screen->onCellIsRowEditing();
    // Leaving edit mode disarms the row, so the next time edit mode starts it offers export and
    // not a delete left armed.
    if (!editing)
        isEditing_ = false;
    // The list's table leaves selection to its rows.
    view()->setBackgroundColor(selected ? kSelectedBackground : Color{1, 1, 1, 1});
    if (fileName_) {
        fileName_->setText(screen ? screen->onCellGetTitle(index) : std::string());
        fileName_->setTextColor(selected ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1});
        // In edit mode the name moves 35 to the right, making room for the pre-delete button,
        // which comes from 35 left of its home.
        place(*fileName_, editing ? kNameShift : 0, 1);
    }
    if (durationLabel_) {
        durationLabel_->setTextColor(selected ? Color{1, 1, 1, 1} : Color{0.5f, 0.5f, 0.5f, 1});
        place(*durationLabel_, 0, editing ? 0 : 1);
    }
    if (selectorButton_)
        selectorButton_->setValue(selected ? 1 : 0);
    if (playButton_) {
        // A reused row shows the preview of the row it now stands for.
        playButton_->setValue(screen && screen->previewingElement() == index ? 1 : 0);
        place(*playButton_, 0, editing ? 0 : 1);
    }
    // The quarter turn marks an armed row. The identity has to be set explicitly, since a
    // transform given earlier would otherwise stay on the button.
    auto const turn = editing && isEditing_ ? AffineTransform::rotation(kQuarterTurn) : AffineTransform::identity();
    for (auto const& b : {preDeleteButton_, preDeleteButtonShadow_})
        if (b) {
            place(*b, editing ? 0 : kPreDeleteShift, editing ? 1 : 0);
            b->setTransform(turn);
        }
    // Delete and export take turns by opacity. In edit mode both sit at home: unarmed gives delete
    // 0 and export 1, armed gives the reverse. Outside edit mode both are transparent and parked
    // 100 to the right.
    if (deleteButton_)
        place(*deleteButton_, editing ? 0 : kButtonShift, editing && isEditing_ ? 1 : 0);
    if (exportButton_)
        place(*exportButton_, editing ? 0 : kButtonShift, editing && !isEditing_ ? 1 : 0);
}

// Flips the state first, then sets the start of the slide outside the animation. With a home of
// 280, the coming button jumps to 380 at its present opacity, and layoutRow inside the animation
// block brings it back to 280.
void DJSB_ListItemViewController::onPreDeleteToggle() {
    isEditing_ = !isEditing_;
    // The button about to appear comes in from the right.
    if (auto const& coming = isEditing_ ? deleteButton_ : exportButton_)
        place(*coming, kButtonShift, coming->alpha());
    // The animation block holds the row weakly, so a pending animation does not prolong its life.
    std::weak_ptr<DJSB_ListItemViewController> weak =
        std::static_pointer_cast<DJSB_ListItemViewController>(shared_from_this());
    Animation::animate(kSlideSeconds, [weak] {
        if (auto s = weak.lock())
            s->layoutRow();
    });
}

// The timer's closure owns the row, which therefore survives until the call is made. Screen and
// index are looked up when the timer fires, not at the tap; if the owner is gone by then, the tap
// is dropped.
void DJSB_ListItemViewController::forwardLater(Call call) {
    auto self = std::static_pointer_cast<DJSB_ListItemViewController>(shared_from_this());
    platform::runloop::RunLoop::main().scheduleTimer(
        kForwardDelay, false,
        [self, call] {
            auto screen = self->owner();
            if (!screen)
                return;
            int const index = self->elementIndex();
            switch (call) {
                case Call::Selected: screen->onCellSelected(index); break;
                case Call::Play: screen->onCellPlay(index); break;
                case Call::Export: screen->onCellExport(index); break;
                case Call::Delete: screen->onCellDelete(index); break;
            }
        },
        platform::runloop::Mode::Default);
}

void DJSB_ListItemViewController::onSelected() {
    // The cell is selected at once and the screen hears of it later, so selectCell has returned
    // before onCellSelected runs.
    selectCell();
    forwardLater(Call::Selected);
}
void DJSB_ListItemViewController::onPlay() { forwardLater(Call::Play); }
void DJSB_ListItemViewController::onExport() { forwardLater(Call::Export); }
void DJSB_ListItemViewController::onDelete() { forwardLater(Call::Delete); }
