// What the picker draws: the song rows' column in each orientation, album
// pictures, and rows of damaged libraries.
#include "PickerRig.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace picker_test;
using orbel::test::SongFormat;

namespace {

// Two albums that differ in having a picture: Red carries an embedded one and is listed first,
// Zero has none and must fall back to the default.
void albums(model_test::ModelRig& r) {
    orbel::test::SongShape const shape{SongFormat::Flac, 0.5};
    auto red = r.addSong("a/1.flac", shape, {"Apple", "Painter", "Red", "Pop", 1});
    orbel::test::pictureSong(red, orbel::test::solidPng(64, 1, 0, 0));
    r.addSong("b/1.flac", shape, {"Berry", "Plain", "Zero", "Pop", 1});
}

// The rows' rectangle in window points.
Rect onScreen(platform::ui::TableView& table, int row) {
    return table.convertRectToView(table.rectForRowAtIndexPath({0, row}), nullptr);
}

}  // namespace

TEST(MediaSelectorDrawing, SongRowsSplitAtTheOrientationsColumn) {
    // A new rig is launched for each orientation, with the column expected at 400 points for 3 and
    // at 240 for 1.
    for (auto [orientation, split] : {std::pair{3, 400.f}, std::pair{1, 240.f}}) {
        PickerRig p(orientation, albums);
        p.open(p.deckA());
        auto& table = *p.list().tableView();
        auto cell = std::dynamic_pointer_cast<MediaTableViewCell>(table.cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(cell) << orientation;
        EXPECT_EQ(cell->getSplitWidth(), split);
        p.frame();
        Rect row = onScreen(table, 0);
        // A strip half a point wide around x, for 240 from 239.75 to 240.25, kept 5 points away
        // from the row's top and bottom edges.
        auto column = [&](float x) { return Rect{x - 0.25f, row.y() + 5, 0.5f, row.height() - 10}; };
        EXPECT_LT(p.probe(column(split), {255, 255, 255}, 8), 0.5) << "the separator at " << split;
        EXPECT_GT(p.probe(column(split), {128, 128, 128}, 110), 0.9) << "grey";
        EXPECT_GT(p.probe(column(split - 20), {255, 255, 255}, 8), 0.9) << "white beside it";
    }
}

TEST(MediaSelectorDrawing, AlbumRowsShowTheirPictureOrTheDefault) {
    PickerRig p(1, albums);
    p.open(p.deckA());
    p.tapTab(3);
    // Lets the list's slide onto the tab finish, so that rows are measured at their final place.
    p.step(0.4);
    auto& table = *p.list().tableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), 2);
    auto red = table.cellForRowAtIndexPath({0, 0});
    // Ties row 0 to the album with the picture; the colour checks below depend on this order.
    ASSERT_EQ(red->textLabel()->text(), "Red");
    EXPECT_EQ(red->detailTextLabel()->text(), "Painter");
    EXPECT_EQ(red->accessoryType(), platform::ui::TableViewCellAccessory::DisclosureIndicator);
    ASSERT_TRUE(red->imageView()->image());
    // The embedded picture is 64 pixels square, so the row shows a scaled one.
    EXPECT_EQ(red->imageView()->image()->size(), (platform::ui::Size{50, 50}));
    p.frame();
    Rect a = onScreen(table, 0), b = onScreen(table, 1);
    // Inset by 5 on each side, the 40-point square stays within the 50-point picture and clear of
    // its edges.
    EXPECT_GT(p.probe({a.x() + 5, a.y() + 5, 40, 40}, {255, 0, 0}, 30), 0.95) << "the embedded picture";
    EXPECT_LT(p.probe({b.x() + 5, b.y() + 5, 40, 40}, {255, 0, 0}, 60), 0.05);
    EXPECT_GT(p.probe({b.x() + 2, b.y() + 2, 8, 8}, {60, 62, 70}, 40), 0.9) << "the default sleeve";
}

TEST(MediaSelectorDrawing, DamagedLibrariesStillDrawEveryList) {
    PickerRig p(1, [](model_test::ModelRig& r) {
        orbel::test::SongShape const shape{SongFormat::Flac, 0.5};
        // The literal is split after \x1b because the b that follows is a hex digit and would be
        // read as part of the escape.
        r.addSong("1.flac", shape, {"Bell\x07tab\tnew\nline", "A\x01rtist", "Al\x1b" "bum", "G", 1});
        // Not valid UTF-8: \xff and \xfe occur in no character, \xc3 lacks its second byte and
        // \xe2\x82 its third.
        r.addSong("2.flac", shape, {"Bad \xff\xfe bytes \xc3", "\xe2\x82", "Ok", "G", 2});
        r.addSong("3.flac", shape, {std::string(2000, 'L'), std::string(2000, 'A'), std::string(2000, 'B'), "G", 3});
        r.addSong("4.mp3", {SongFormat::Mp3, 0.0}, {"Nothing", "", "", "", 0});
        r.addSong("5.flac", shape, {"Gone", "Ghost", "Away", "G", 1});
        // Of the three entries just 1.flac is a song of the library, which is why the playlist
        // shows one row further down.
        orbel::test::writeBytes(r.musicFolder() / "list.m3u", "missing.flac\n1.flac\n../../etc/passwd\n");
    });
    // The index still has the song; its file is gone.
    std::filesystem::remove(p.shell.rig.musicFolder() / "5.flac");  // after the scan
    p.open(p.deckA());
    for (int tab : {1, 0, 2, 3, 4}) {
        p.tapTab(tab);
        p.step(0.4);
        auto& table = *p.list().tableView();
        EXPECT_GE(table.numberOfRowsInSection(0), 1) << tab;
        EXPECT_FALSE(table.visibleCells().empty()) << tab;
        p.frame();
    }
    // The playlist holds what exists of it; its songs' list draws too.
    p.tapTab(0);
    p.step(0.4);
    p.tapRow(0);
    p.step(0.8);
    EXPECT_EQ(p.model().queryType(), MediaQueryType::PlaylistSongs);
    EXPECT_EQ(p.visibleTable().numberOfRowsInSection(0), 1);
    p.frame();
    // A song whose file went away after the scan is still listed; choosing
    // it leaves the deck empty.
    p.tapTab(1);
    p.step(0.4);
    // The row is searched for by title, so the test does not depend on how the damaged titles
    // sort.
    auto list = p.model().getItemsForQuery();
    int gone = -1;
    for (std::size_t i = 0; i < list->size(); ++i)
        if (songOf((*list)[i])->title == "Gone")
            gone = int(i);
    ASSERT_GE(gone, 0);
    p.tapRow(gone);
    p.step(1.0);
    // The condition is never met, so this pumps for the full half second and gives a load time to
    // happen.
    p.shell.rig.pumpUntil([] { return false; }, 0.5);
    EXPECT_FALSE(p.deckA().canPlay());
}
