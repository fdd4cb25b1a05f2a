// The picker opened by deck A of the launched application, over songs the
// test makes and indexes.
#include "PickerRig.h"

#include "foundation/paths/SomeFileManagerUtils.h"
#include "platform/defaults/Value.h"

#include <gtest/gtest.h>

using namespace picker_test;
using orbel::test::SongFormat;

namespace {

// Two artists, one with a single album; two songs share a title; titles
// with the characters a search pattern would take as wildcards.
void library(model_test::ModelRig& r) {
    // All files share one shape; the tests tell songs apart by tags and identity.
    orbel::test::SongShape const shape{SongFormat::Flac, 0.5};
    r.addSong("solo/1.flac", shape, {"Alpha", "Solo", "Only", "House", 1});
    r.addSong("solo/2.flac", shape, {"Same", "Solo", "Only", "House", 2});
    r.addSong("duo/1.flac", shape, {"Beta", "Duo", "First", "Techno", 1});
    r.addSong("duo/2.flac", shape, {"Same", "Duo", "First", "Techno", 2});
    r.addSong("duo/3.flac", shape, {"Gamma", "Duo", "Second", "Techno", 1});
    r.addSong("misc/1.flac", shape, {"100% Pure", "Pct", "P", "Pop", 1});
    r.addSong("misc/2.flac", shape, {"a_b", "Und", "U", "Pop", 1});
    r.addSong("misc/3.flac", shape, {"O'Neil", "Quote", "Q", "Pop", 1});
}

// Entries that are not songs are skipped, so the result can be shorter than the list.
std::vector<std::string> titlesOf(MediaList const& list) {
    std::vector<std::string> out;
    for (auto const& e : list)
        if (auto s = songOf(e))
            out.push_back(s->title);
    return out;
}

}  // namespace

TEST(MediaSelector, EmptyModelOpensSongsAndAChosenRowLoadsOnce) {
    PickerRig p(1, library);
    // Pauses are counted, so the test compares with the count before opening: the open picker adds
    // one, and choosing or closing takes it back.
    int const pauses = p.engine().nestedPreanalisysPause();
    auto* picker = p.open(p.deckA());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isOpen());
    EXPECT_EQ(picker->tabController()->selectedIndex(), 1);
    EXPECT_EQ(p.model().queryType(), MediaQueryType::Songs);
    EXPECT_EQ(p.shownTitle(), "Songs");
    EXPECT_EQ(p.engine().nestedPreanalisysPause(), pauses + 1);
    ASSERT_EQ(p.list().tableView()->numberOfRowsInSection(0), 8);

    // Taken before the tap, to compare the deck's song with it by ID later.
    auto const chosen = songOf(p.model().getItemsForQuery()->at(3));
    p.tapRow(3);
    p.tapRow(4);  // a second tap before the panel has gone
    // The second tap is ignored: the index stays at 3, and the pause count checked below has
    // dropped by one, not two.
    EXPECT_EQ(p.model().selectedIndex(), 3);
    EXPECT_FALSE(p.shell.center().mediaSelector()) << "the deck let go of the picker";
    EXPECT_EQ(p.engine().nestedPreanalisysPause(), pauses);
    EXPECT_FALSE(picker->isPanelVisible());
    p.step(0.15);
    EXPECT_FALSE(p.deckA().mediaItem()) << "the deck opens the song 0.2 s later";
    // 0.15 and 0.1 make 0.25 s, just past the delay of 0.2 s.
    p.step(0.1);
    ASSERT_TRUE(p.deckA().mediaItem());
    EXPECT_EQ(p.deckA().mediaItem()->persistentID, chosen->persistentID);
    // The choice is also written to the deck's query file, from which a later opening can restore
    // it.
    auto file = platform::ReadPlistFile(SomeFileManagerUtils::pathInAppPrivate("DeckQuery-0.plist"));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->find("index"));
    EXPECT_EQ(file->find("index")->toInteger(), 3);
}

// Walks the artist levels both ways. In each step the model changes with the tap itself, while the
// new level appears on screen only after a delay, hence the checks before and after step().
TEST(MediaSelector, DrillDownByArtistAndTheTabsMoveTheList) {
    PickerRig p(1, library);
    p.open(p.deckA());
    p.tapTab(2);
    EXPECT_EQ(p.model().queryType(), MediaQueryType::Artists);
    // One list controller serves as the root of whichever tab is shown; the tab it leaves is left
    // with no controllers.
    EXPECT_EQ(p.tab(2).topViewController(), p.picker()->mediaTableView()) << "the list moved to the tab";
    EXPECT_TRUE(p.tab(1).viewControllers().empty());
    EXPECT_EQ(p.shownTitle(), "Artists");
    auto artists = p.model().getItemsForQuery();
    // Searches the list of artists taken above. Its row numbers still hold after coming back to
    // the root, since the library does not change meanwhile. An artist not found gives -1.
    auto rowOf = [&](std::string const& artist) {
        for (std::size_t i = 0; i < artists->size(); ++i)
            if (collectionOf((*artists)[i])->representativeItem()->artist == artist)
                return int(i);
        return -1;
    };

    // One album: straight to the artist's songs.
    p.tapRow(rowOf("Solo"));
    EXPECT_EQ(p.model().queryType(), MediaQueryType::ArtistSongs);
    EXPECT_EQ(p.tab(2).viewControllers().size(), 1u) << "the level slides in 0.3 s later";
    p.step(0.35);
    ASSERT_EQ(p.tab(2).viewControllers().size(), 2u);
    EXPECT_EQ(p.shownTitle(), "Solo");
    EXPECT_EQ(p.visibleTable().numberOfRowsInSection(0), 2);

    // The shown tab tapped while deeper: back to its root list.
    p.tapTab(2);
    EXPECT_EQ(p.model().queryType(), MediaQueryType::Artists);
    EXPECT_EQ(p.tab(2).viewControllers().size(), 1u);
    EXPECT_EQ(p.model().rootSubQueryType(), MediaQueryType::None);
    // And at the root it does nothing.
    auto const before = p.model().getItemsForQuery();
    p.tapTab(2);
    EXPECT_EQ(p.model().getItemsForQuery(), before);

    // Two albums: the artist's albums, then one album's songs, then back.
    p.tapRow(rowOf("Duo"));
    EXPECT_EQ(p.model().queryType(), MediaQueryType::ArtistAlbums);
    p.step(0.35);
    EXPECT_EQ(p.visibleTable().numberOfRowsInSection(0), 2);
    // Row 0 is the album First, as the title checked below confirms; it holds Beta and Same.
    p.tapRow(0);
    p.step(0.35);
    EXPECT_EQ(p.model().queryType(), MediaQueryType::ArtistAlbumSongs);
    EXPECT_EQ(p.shownTitle(), "First");
    EXPECT_EQ(p.visibleTable().numberOfRowsInSection(0), 2);
    // Going back updates the model at once, so no step is needed before the checks.
    p.tapCentre(*p.tab(2).backButton());
    EXPECT_EQ(p.model().queryType(), MediaQueryType::ArtistAlbums);
    EXPECT_EQ(p.visibleTable().numberOfRowsInSection(0), 2);
    p.tapCentre(*p.tab(2).backButton());
    EXPECT_EQ(p.model().queryType(), MediaQueryType::Artists);

    // Another tab moves the list there.
    p.tapTab(3);
    EXPECT_EQ(p.model().queryType(), MediaQueryType::Albums);
    EXPECT_TRUE(p.tab(2).viewControllers().empty());
    EXPECT_EQ(p.tab(3).topViewController(), p.picker()->mediaTableView());
    EXPECT_EQ(p.shownTitle(), "Albums");
}

// Chooses a song three levels below the genres, forgets the model's state, and expects the picker
// to open at the same depth again.
TEST(MediaSelector, ReopeningAfterASongOfAGenreRebuildsItsLevels) {
    PickerRig p(1, library);
    p.open(p.deckA());
    p.tapTab(4);
    auto genres = p.model().getItemsForQuery();
    // Stays -1 if no genre row matches; the row is found by its representative's genre and not by
    // position.
    int techno = -1;
    for (std::size_t i = 0; i < genres->size(); ++i)
        if (collectionOf((*genres)[i])->representativeItem()->genre == "Techno")
            techno = int(i);
    p.tapRow(techno);
    p.step(0.35);
    EXPECT_EQ(p.model().queryType(), MediaQueryType::GenreArtists);
    p.tapRow(0);  // Duo, two albums
    p.step(0.35);
    EXPECT_EQ(p.model().queryType(), MediaQueryType::GenreArtistAlbums);
    p.tapRow(0);  // First
    p.step(0.35);
    EXPECT_EQ(p.model().queryType(), MediaQueryType::GenreArtistAlbumSongs);
    // The songs of First are Beta and Same, in this order, so row 1 is Duo's "Same" and not the
    // one by Solo.
    auto const chosen = songOf(p.model().getItemsForQuery()->at(1));
    p.step(0.4);  // the level's slide
    ASSERT_TRUE(p.choose(1));
    EXPECT_EQ(p.deckA().mediaItem()->persistentID, chosen->persistentID);

    // With the model cleared, the levels checked below cannot be left over from the first visit.
    p.model().commonInit();  // the deck restores its own query
    p.open(p.deckA());
    EXPECT_EQ(p.picker()->tabController()->selectedIndex(), 4);
    auto const& stack = p.tab(4).viewControllers();
    // The root list and one controller for each level below it: the genre's artists, the artist's
    // albums, the album's songs.
    ASSERT_EQ(stack.size(), 4u);
    // The root is the shared list controller itself, not a new one made for the restored levels.
    EXPECT_EQ(stack[0], p.picker()->mediaTableView());
    EXPECT_EQ(stack[1]->title(), "Duo");
    EXPECT_EQ(stack[2]->title(), "First");
    EXPECT_EQ(stack[3]->title(), chosen->title);
    EXPECT_EQ(p.visibleTable().numberOfRowsInSection(0), 2) << "the album's songs";
    EXPECT_TRUE(p.list().isNavigating());
}

// Typed in capitals to show that case is ignored. The search works on the list view's own results;
// the model keeps its full list, into which the chosen row has to be translated.
TEST(MediaSelector, SearchFindsSongsByTitleAndLoadsTheOneChosen) {
    PickerRig p(1, library);
    p.open(p.deckA());
    p.type("SAME");
    EXPECT_TRUE(p.list().isSearching());
    // Searching has begun but nothing is found yet, so the table is empty instead of showing all
    // songs.
    EXPECT_EQ(p.list().tableView()->numberOfRowsInSection(0), 0) << "results come 0.1 s after typing";
    p.step(0.11);
    ASSERT_EQ(titlesOf(p.list().searchResults()), (std::vector<std::string>{"Same", "Same"}));
    EXPECT_EQ(p.list().tableView()->numberOfRowsInSection(0), 2);

    // The second "Same" is not the first of that title in the full list:
    // the choice maps back by identity.
    auto const wanted = songOf(p.list().searchResults()[1]);
    auto const full = p.model().getItemsForQuery();
    // The expected index is worked out by persistent ID; a search by title would stop at the first
    // "Same".
    int index = -1;
    for (std::size_t i = 0; i < full->size(); ++i)
        if (songOf((*full)[i])->persistentID == wanted->persistentID)
            index = int(i);
    ASSERT_TRUE(p.choose(1));
    EXPECT_EQ(p.deckA().mediaItem()->persistentID, wanted->persistentID);
    // The model gets the position in the full list, not row 1 of the results.
    EXPECT_EQ(p.model().selectedIndex(), index);
    EXPECT_FALSE(platform::ui::keyboard::firstResponder()) << "the hidden picker took the keyboard with it";
}

TEST(MediaSelector, SearchTakesWildcardsLiterallyAndCancelEndsIt) {
    PickerRig p(1, library);
    p.open(p.deckA());
    // Empties the field before typing, so the text of the search before does not become part of
    // the new one, then waits just past the delay of 0.1 s.
    auto search = [&](std::string const& text) {
        auto bar = p.list().searchBar();
        bar->textField()->setText({});
        p.type(text);
        p.step(0.11);
        return titlesOf(p.list().searchResults());
    };
    // In an SQL LIKE pattern % matches any text and _ any one character, so taken as wildcards
    // both would return all eight songs. A plain quote would end an SQL string.
    EXPECT_EQ(search("%"), (std::vector<std::string>{"100% Pure"}));
    EXPECT_EQ(search("_"), (std::vector<std::string>{"a_b"}));
    EXPECT_EQ(search("'"), (std::vector<std::string>{"O'Neil"}));
    EXPECT_TRUE(p.list().searchBar()->showsCancelButton());
    p.tapCentre(*p.list().searchBar()->cancelButton());
    EXPECT_FALSE(p.list().isSearching());
    EXPECT_TRUE(p.list().searchResults().empty());
    EXPECT_EQ(p.list().searchBar()->text(), "");
    EXPECT_FALSE(p.list().searchBar()->showsCancelButton());
    // Cancelling brings back the full list without a new query type or a wait.
    EXPECT_EQ(p.list().tableView()->numberOfRowsInSection(0), 8);
}

// Closing has two stages: the button turns red at once, and the picker goes a tenth of a second
// later.
TEST(MediaSelector, CloseCancelsAfterATenthOfASecond) {
    PickerRig p(1, library);
    int const pauses = p.engine().nestedPreanalisysPause();
    auto* picker = p.open(p.deckA());
    auto* close = p.list().mediaLeftButton();
    ASSERT_TRUE(close);
    ASSERT_EQ(close->barButton()->superview(), p.tab(1).view()->subviews().back()) << "on the bar";
    p.tapCentre(*close->content());
    EXPECT_EQ(close->tint(), (platform::ui::Color{1, 0, 0, 1}));
    // Still open right after the tap; 0.11 s is just past the delay.
    EXPECT_TRUE(p.shell.center().mediaSelector());
    p.step(0.11);
    EXPECT_FALSE(p.shell.center().mediaSelector());
    EXPECT_FALSE(picker->isPanelVisible());
    EXPECT_EQ(p.engine().nestedPreanalisysPause(), pauses);
    // Longer than the 0.2 s a chosen song takes to reach the deck, so a load started by mistake
    // would show up.
    p.step(0.5);
    EXPECT_FALSE(p.deckA().mediaItem()) << "the deck is unchanged";
}

TEST(MediaSelector, NoPlaylistsShowsTheOverlay) {
    PickerRig p(1, library);
    p.open(p.deckA());
    // The library made for this test has no playlist files, so this tab's list is empty.
    p.tapTab(0);
    auto table = p.list().tableView();
    // The overlay is found by its tag within the table, which is also how its removal is checked
    // at the end.
    auto band = table->viewWithTag(MediaTableView::kNoItemsTag);
    ASSERT_TRUE(band);
    EXPECT_FLOAT_EQ(band->alpha(), 0.55f);
    EXPECT_EQ(band->frame(), (Rect{0, 0, 480, 44}));
    EXPECT_FALSE(table->isScrollEnabled());
    p.step(0.4);  // the list's slide onto the tab
    p.frame();
    // The band is 480 points wide; its first 320 are measured.
    Rect const bandOnScreen = band->convertRectToView({0, 0, 320, 44}, nullptr);
    EXPECT_GT(p.probe(bandOnScreen, {55, 55, 55}, 70), 0.95) << "darkened";
    auto label = band->subviews().front();
    // The label sits at y 210 in a band 44 points high, so it is drawn below the band and is
    // converted from its own bounds.
    Rect const labelOnScreen = label->convertRectToView(label->bounds(), nullptr);
    EXPECT_EQ(label->frame(), (Rect{30, 210, 260, 20}));
    // Glyphs cover a small part of the label's rectangle, so 3 percent of text colour is enough,
    // while more than half must be the white behind it.
    EXPECT_GT(p.probe(labelOnScreen, {115, 115, 115}, 40), 0.03) << "the text, dimmed with the band";
    EXPECT_GT(p.probe(labelOnScreen, {255, 255, 255}, 30), 0.5);

    p.tapTab(1);
    // The same table now shows songs, so the overlay has to be gone and scrolling switched on
    // again.
    EXPECT_FALSE(table->viewWithTag(MediaTableView::kNoItemsTag));
    EXPECT_TRUE(table->isScrollEnabled());
}

// Two albums are called "Hits" and two playlists "Mix". With equal names, a result mapped back by
// text could land on the wrong one.
TEST(MediaSelector, SearchResultsOfCollectionsMapBackByIdentity) {
    PickerRig p(1, [](model_test::ModelRig& r) {
        orbel::test::SongShape const shape{SongFormat::Flac, 0.5};
        // Different album artists keep the two "Hits" apart as separate albums.
        orbel::test::tagAlbumArtist(r.addSong("x/1.flac", shape, {"From X", "X", "Hits", "Pop", 1}), "X");
        orbel::test::tagAlbumArtist(r.addSong("y/1.flac", shape, {"From Y", "Y", "Hits", "Pop", 1}), "Y");
        // Each playlist names its file relative to its own folder, so the two hold different
        // songs.
        orbel::test::writeBytes(r.musicFolder() / "x" / "Mix.m3u", "1.flac\n");
        orbel::test::writeBytes(r.musicFolder() / "y" / "Mix.m3u", "1.flac\n");
    });
    p.open(p.deckA());
    auto chooseSecondResult = [&](int tab, std::string const& text) {
        p.tapTab(tab);
        p.step(0.4);
        p.type(text);
        p.step(0.11);
        EXPECT_EQ(p.list().searchResults().size(), 2u) << text;
        // Copied before the tap, because the drill-down ends the search. at() throws if there is
        // no second result.
        auto const result = p.list().searchResults().at(1);
        p.tapRow(1);
        p.step(0.8);
        return result;
    };

    auto const album = collectionOf(chooseSecondResult(3, "hit"))->representativeItem();
    EXPECT_EQ(p.model().queryType(), MediaQueryType::AlbumSongs);
    EXPECT_EQ(p.model().selectedItem()->albumPersistentID, album->albumPersistentID);
    // One song shows that the right album opened alone; two would mean both "Hits" had been taken
    // together.
    ASSERT_EQ(p.visibleTable().numberOfRowsInSection(0), 1);
    EXPECT_EQ(songOf(p.model().getItemsForQuery()->at(0))->artist, album->artist);
    EXPECT_FALSE(p.list().isSearching()) << "the search ends with the drill-down";

    auto const playlist = playlistOf(chooseSecondResult(0, "MIX"));
    EXPECT_EQ(p.model().queryType(), MediaQueryType::PlaylistSongs);
    ASSERT_TRUE(p.model().selectedPlaylist());
    // Both playlists have the same name, so the IDs are compared, and then the song, which differs
    // between them.
    EXPECT_EQ(p.model().selectedPlaylist()->persistentID(), playlist->persistentID());
    EXPECT_EQ(songOf(p.model().getItemsForQuery()->at(0))->title, playlist->items().front()->title);
}

TEST(MediaSelector, AStoredQueryOfNoTabOpensTheSongs) {
    PickerRig p(1, library);
    // A stored state with a type that belongs to no tab and no root list to fall back on.
    platform::Value::Dictionary stored{{"queryType", platform::Value(99)}, {"rootSubQueryType", platform::Value(-1)},
                                       {"selectedIndex", platform::Value(0)}};
    p.model().setQueryInfos(platform::Value(stored));
    // The model takes the type over as it is, so the change to Songs seen below happens when the
    // picker opens.
    ASSERT_EQ(p.model().queryType(), 99);
    auto* picker = p.open(p.deckA());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->tabController()->selectedIndex(), 1);
    EXPECT_EQ(p.model().queryType(), MediaQueryType::Songs);
    EXPECT_EQ(p.list().tableView()->numberOfRowsInSection(0), 8);
}
