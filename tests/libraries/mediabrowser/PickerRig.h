#pragma once
// The whole application launched on the test clock over the null audio
// device, with songs the test makes in its music library, indexed by the
// real library; the music picker registered as the application registers
// it, opened by a deck, and touched through the window.

#include "ShellRig.h"
#include "libraries/mediabrowser/MediaSelector.h"
#include "libraries/mediabrowser/MediaTableBarButton.h"
#include "libraries/mediabrowser/MediaTableView.h"
#include "libraries/mediabrowser/MediaTableViewCell.h"
#include "libraries/mediabrowser/SubMediaTableView.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/UiTestSupport.h"
#include "screens/support/ScreenRig.h"

#include <functional>
#include <memory>
#include <string>

namespace picker_test {

using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::View;


struct PickerRig {
    // songs runs in the fresh home before the library is indexed.
    explicit PickerRig(int orientation = 1, std::function<void(model_test::ModelRig&)> const& songs = {})
        : shell(orientation, [&](model_test::ModelRig& r) {
              if (songs)
                  songs(r);
              r.scanLibrary();
              r.mediaModel->commonInit();
              MediaSelector::registerClasses(r.panels.get());
          }) {
        shell.settle();
    }
    // A picker holds itself until its slide out ends.
    ~PickerRig() {
        if (auto* shown = picker()) {
            shown->hidePanel();
            step(1.0);
        }
    }
    PickerRig(PickerRig const&) = delete;
    PickerRig& operator=(PickerRig const&) = delete;

    void step(double dt) { shell.step(dt); }
    AppEngine& engine() const { return *shell.center().engine(); }
    AppEngineDeck& deckA() const { return *engine().trackA(); }
    MediaLibraryModel& model() const { return *shell.rig.mediaModel; }

    // The picker the deck opened, once it has slid up.
    MediaSelector* open(AppEngineDeck& deck) {
        deck.showMediaPicker();
        opened = shell.center().mediaSelector();
        step(0.6);
        return picker();
    }
    // The picker opened last, also after the deck let go of it.
    MediaSelector* picker() const { return dynamic_cast<MediaSelector*>(opened.get()); }
    MediaTableView& list() const { return *picker()->mediaTableView(); }
    platform::ui::NavigationController& tab(int i) const { return *picker()->navigationControllers()[std::size_t(i)]; }
    // The table of the level on top of the shown tab.
    platform::ui::TableView& visibleTable() const {
        auto top = picker()->tabController()->selectedViewController();
        auto shown = std::static_pointer_cast<platform::ui::NavigationController>(top)->topViewController();
        if (auto level = std::dynamic_pointer_cast<SubMediaTableView>(shown))
            return *level->tableView();
        return *list().tableView();
    }
    std::string shownTitle() const {
        auto top = picker()->tabController()->selectedViewController();
        return std::static_pointer_cast<platform::ui::NavigationController>(top)->titleLabel()->text();
    }

    void tap(View const& v, Point p) {
        Point w = v.convertPointToView(p, nullptr);
        shell.window().touchDown(1, w);
        shell.window().touchUp(1, w);
    }
    void tapCentre(View const& v) {
        Rect b = v.bounds();
        tap(v, {b.midX(), b.midY()});
    }
    // A row of the visible level, scrolled into view first.
    void tapRow(int row) {
        auto& table = visibleTable();
        table.scrollToRowAtIndexPath({0, row}, platform::ui::TableViewScrollPosition::None, false);
        auto cell = table.cellForRowAtIndexPath({0, row});
        if (!cell)
            throw std::runtime_error("no row " + std::to_string(row));
        tap(*cell, {20, 25});
    }
    void tapTab(int i) {
        auto const& bar = *picker()->tabController()->tabBar();
        Rect r = picker()->tabController()->rectForTab(i);
        tap(bar, {r.midX(), r.midY()});
    }
    void type(std::string const& text) {
        tapCentre(*list().searchBar()->textField());
        platform::ui::keyboard::insertText(text);
    }
    // Picks the row and runs the deck's road until the song is on it.
    bool choose(int row) {
        tapRow(row);
        step(0.25);
        return shell.rig.pumpUntil([&] { return deckA().mediaItem() != nullptr; }, 10);
    }

    orbel::test::RgbaPicture frame() {
        last = orbel::test::pictureOf(*shell.window().snapshot());
        return last;
    }
    double probe(Rect r, std::array<int, 3> colour, int tol = 24) const {
        return screen_test::probeShare(last, r, colour, tol);
    }

    screens_test::ShellRig shell;
    std::shared_ptr<MediaPickerPanel> opened;
    orbel::test::RgbaPicture last;
};

}  // namespace picker_test
