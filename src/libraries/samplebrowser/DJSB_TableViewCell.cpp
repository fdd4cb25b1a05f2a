/*
 * Builds the reusable list row and carries its button presses to the table's delegate. A press
 * runs one of the onRow methods, which starts a short main-loop timer through forwardLater;
 * forward then looks up the table and its delegate and makes the matching call. The cell reads its
 * table and row path only at that last step, so initOrReuseForTableViewForIndexPath must set both
 * each time a row is drawn. New cells have to come from initDJSBCellWithIdentifier, because the
 * constructor makes no buttons.
 */
#include "libraries/samplebrowser/DJSB_TableViewCell.h"

#include "platform/runloop/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "widgets/buttons/UXSwitches.h"

using namespace platform::ui;

DJSB_TableViewCell::DJSB_TableViewCell(std::string identifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(identifier)) {}

// The order matters: makeButtons calls shared_from_this, so the cell must already be owned by a
// shared pointer, and it measures the content view, so frame and layout come before it.
std::shared_ptr<DJSB_TableViewCell> DJSB_TableViewCell::initDJSBCellWithIdentifier(std::string const& identifier,
                                                                                   Size size) {
    auto cell = std::make_shared<DJSB_TableViewCell>(identifier);
    cell->setFrame(Rect{0, 0, size.width, size.height});
    cell->layoutIfNeeded();  // the content view takes the size
    cell->textLabel()->setText("-");
    cell->makeButtons();
    return cell;
}

// A dequeued cell of another class fails the cast and is replaced by a new one. A reused cell
// keeps the button states of its former row, so the caller must set the ones it uses.
std::shared_ptr<DJSB_TableViewCell> DJSB_TableViewCell::initOrReuseForTableViewForIndexPath(TableView& table,
                                                                                            IndexPath path) {
    auto cell = std::dynamic_pointer_cast<DJSB_TableViewCell>(table.dequeueReusableCellWithIdentifier(kIdentifier));
    if (!cell)
        cell = initDJSBCellWithIdentifier(kIdentifier, Size{table.bounds().width(), table.rowHeight()});
    cell->setRowIndexPath(path);
    cell->setRowTableView(std::static_pointer_cast<TableView>(table.shared_from_this()));
    return cell;
}

// Places the buttons from the right edge and around the middle height. In a content view of 320 by
// 44 the delete button spans x 245 to 310, play 250 to 290 and export 146 to 218. Delete and play
// overlap, so a row has room for one of them, beside export.
void DJSB_TableViewCell::makeButtons() {
    auto const& content = contentView();
    float const W = content->bounds().width(), H = content->bounds().height();
    // The cell owns the buttons and they own these handlers; a strong pointer here would form a
    // cycle and keep the cell alive for good.
    std::weak_ptr<DJSB_TableViewCell> self = std::static_pointer_cast<DJSB_TableViewCell>(shared_from_this());
    auto on = [self](void (DJSB_TableViewCell::*call)()) {
        return [self, call](Control&) {
            if (auto c = self.lock())
                ((*c).*call)();
        };
    };

    rowDeleteButton_ = std::make_shared<Button>(Rect{W - 75, H / 2 - 18.5f, 65, 35});
    rowDeleteButton_->setImage(Image::named("DJSB_DeleteButton"), ControlState::Normal);
    rowDeleteButton_->addTarget(nullptr, on(&DJSB_TableViewCell::onRowDelete), ControlEvent::TouchUpInside);

    rowPlayButton_ = std::make_shared<UXRowButton>(Rect{W - 70, H / 2 - 21, 40, 40});
    rowPlayButton_->setImage(Image::named("DJSB_Play"), ControlState::Normal);
    // The highlighted state stands for "playing": a screen switches between the play and stop
    // images with setHighlighted.
    rowPlayButton_->setImage(Image::named("DJSB_Stop"), ControlState::Highlighted);
    rowPlayButton_->addTarget(nullptr, on(&DJSB_TableViewCell::onRowPlay), ControlEvent::ValueChanged);

    rowExportButton_ = std::make_shared<Button>(Rect{W - 174, H / 2 - 20, 72, 40});
    rowExportButton_->setBackgroundImage(Image::named("DJSB_BlackButton"), ControlState::Normal);
    rowExportButton_->setTitle("Export", ControlState::Normal);
    rowExportButton_->setTitleColor(Color{1, 1, 1, 1}, ControlState::Normal);
    rowExportButton_->setFont(Font::boldSystemFontOfSize(13));
    rowExportButton_->addTarget(nullptr, on(&DJSB_TableViewCell::onRowExport), ControlEvent::TouchDown);

    for (Button* b : {static_cast<Button*>(rowDeleteButton_.get()), static_cast<Button*>(rowPlayButton_.get()),
                      rowExportButton_.get()})
        b->setHidden(true);
    content->addSubview(rowDeleteButton_);
    content->addSubview(rowPlayButton_);
    content->addSubview(rowExportButton_);
}

void DJSB_TableViewCell::onRowDelete() { forwardLater(Call::Delete); }
void DJSB_TableViewCell::onRowPlay() { forwardLater(Call::Play); }
void DJSB_TableViewCell::onRowExport() { forwardLater(Call::Export); }

// The timer's handler holds the cell strongly, so the cell lives until the press has been
// delivered even if the table drops it meanwhile.
void DJSB_TableViewCell::forwardLater(Call call) {
    auto self = std::static_pointer_cast<DJSB_TableViewCell>(shared_from_this());
    platform::runloop::RunLoop::main().scheduleTimer(
        kForwardDelay, false, [self, call] { self->forward(call); }, platform::runloop::Mode::Default);
}

// A press is dropped without a word when the table is gone, when its delegate is not a
// DJSB_TableViewCellDelegate, or when the delegate does not answer that call.
void DJSB_TableViewCell::forward(Call call) {
    auto table = rowTableView_.lock();
    if (!table)
        return;
    auto delegate = std::dynamic_pointer_cast<DJSB_TableViewCellDelegate>(table->tableDelegate());
    if (!delegate)
        return;
    switch (call) {
        case Call::Delete:
            if (delegate->answersTableViewDeleteIndexPath())
                delegate->tableViewDeleteIndexPath(*table, rowIndexPath_);
            break;
        case Call::Play:
            if (delegate->answersTableViewPlayIndexPath())
                delegate->tableViewPlayIndexPath(*table, rowIndexPath_);
            break;
        case Call::Export:
            if (delegate->answersTableViewExportIndexPath())
                delegate->tableViewExportIndexPath(*table, rowIndexPath_);
            break;
    }
}
