/*
 * Runs MediaLibraryModel over a real indexed folder of eight songs and two playlists, and compares
 * its lists as rows of text. A test first stores selections in the model (playlist, selected, root
 * and support item), then asks for a type or steps one level down or up, which builds the list
 * from those selections. The order matters: a list is kept while its type stays, so a selection
 * made afterwards does not show until the type changes. Expected values come from the standard
 * songs or from a second model given the same selections.
 */
#include "libraries/media/MediaLibraryModel.h"

#include <functional>

#include <gtest/gtest.h>

#include "MusicFolder.h"

using namespace MediaQueryType;
using orbel::test::describe;
using orbel::test::representative;
using platform::media::MediaItem;
using platform::media::MediaItemPtr;
using Rows = std::vector<std::string>;

namespace {

// GoogleTest makes a new fixture object for each test, so songs, index and selections are not
// carried from one test to the next.
class MediaLibraryModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        orbel::test::addStandardSongs(folder);
        model.setMediaLibrary(&folder.library());
    }

    MediaItemPtr song(std::string const& title) { return folder.song(title); }
    // The collection of a root list that holds the song.
    MediaItemPtr representativeIn(int rootType, std::string const& title) {
        MediaLibraryModel other;
        other.setMediaLibrary(&folder.library());
        return representative(*other.getItemsForQueryWithType(rootType), title);
    }
    // Looks the playlist up through a separate model, because asking the fixture's model for
    // Playlists would change its type and its current list. The entry points into the list, so the
    // playlist is taken from it before the other model goes out of scope. An unknown name gives
    // null.
    MediaLibraryModel::MediaPlaylistPtr playlist(std::string const& name) {
        MediaLibraryModel other;
        other.setMediaLibrary(&folder.library());
        auto const* entry = orbel::test::findEntry(*other.getItemsForQueryWithType(Playlists), name);
        return entry != nullptr ? playlistOf(*entry) : nullptr;
    }

    // Declared before the model and therefore destroyed after it: the model was handed a pointer
    // to this folder's library.
    orbel::test::MusicFolder folder;
    MediaLibraryModel model;
};

}  // namespace

TEST(MediaLibraryModel, StartsWithoutAList) {
    MediaLibraryModel model;
    EXPECT_EQ(model.queryType(), -1);
    EXPECT_EQ(model.rootSubQueryType(), -1);
    EXPECT_EQ(model.selectedIndex(), -1);
    // The result is dereferenced at once, so a model without a type has to hand out an empty list
    // and not null.
    EXPECT_TRUE(model.getItemsForQuery()->empty());
    EXPECT_FALSE(model.selectedPlaylist() || model.selectedItem() || model.rootItem() || model.supportItem());
    // Without a library every list is empty, and the type still moves.
    EXPECT_TRUE(model.getItemsForQueryWithType(Songs)->empty());
    EXPECT_EQ(model.queryType(), Songs);
    EXPECT_EQ(&MediaLibraryModel::shared(), &MediaLibraryModel::shared());
}

// Table test of the list that each type builds. Expected rows fix the order as well as the
// content: song lists follow the title, playlist songs follow the playlist, and a collection's
// songs follow album and track, as in "Gamma+Delta", where Gamma is track 1.
TEST_F(MediaLibraryModelTest, BuildsEachTypeFromTheSelections) {
    // An empty select leaves the model without selections for that case; rows are in the form that
    // describe() returns.
    struct Case {
        int type;
        std::function<void()> select;
        Rows rows;
    };
    // Returns a function that looks the song up when its case runs. The title is captured by
    // value, since the string it came from is gone by then.
    auto selected = [this](std::string const& title) { return [this, title] { model.setSelectedItem(song(title)); }; };
    Case const cases[] = {
        {Playlists, {}, {"Peak:Beta", "Warm up:Eta+Alpha+Delta"}},
        {Songs, {}, {"Alpha", "Beta", "Delta", "Epsilon", "Eta", "Gamma", "Theta", "Zeta"}},
        {Artists, {}, {"Theta", "Gamma+Delta+Zeta+Epsilon", "Eta", "Alpha+Beta"}},
        {Albums, {}, {"Theta", "Gamma+Delta", "Zeta", "Eta", "Alpha+Beta", "Epsilon"}},
        {Genres, {}, {"Theta", "Gamma+Delta+Zeta+Alpha+Beta", "Epsilon+Eta"}},
        {PlaylistSongs, [this] { model.setSelectedPlaylist(playlist("Warm up")); }, {"Eta", "Alpha", "Delta"}},
        {PlaylistSongs, {}, {}},
        {ArtistAlbums, selected("Zeta"), {"Gamma+Delta", "Zeta", "Epsilon"}},
        {ArtistSongs, selected("Beta"), {"Alpha", "Beta"}},
        // An empty text matches the songs whose field is empty.
        {ArtistSongs, selected("Theta"), {"Theta"}},
        {ArtistSongs, {}, {}},
        {ArtistAlbumSongs,
         [&] {
             // The selected item gives the album (First) and the root item the artist (Duo).
             // Zeta's own album, Hits, plays no part, so the rows are the songs of First.
             model.setSelectedItem(song("Gamma"));
             model.setRootItem(song("Zeta"));
         },
         {"Delta", "Gamma"}},
        {ArtistAlbumSongs,
         [&] {
             // First belongs to Duo while the root item now names Solo; both conditions must hold,
             // so nothing matches.
             model.setSelectedItem(song("Gamma"));
             model.setRootItem(song("Alpha"));
         },
         {}},
        // The other artist's album of the same title stays out.
        {AlbumSongs, selected("Zeta"), {"Zeta"}},
        {AlbumSongs, selected("Eta"), {"Eta"}},
        {GenreArtists, [&] { model.setRootItem(song("Beta")); }, {"Gamma+Delta+Zeta", "Alpha+Beta"}},
        {GenreArtistAlbums,
         [&] {
             // Artist Duo comes from the selected item and genre House from the root item. Epsilon
             // is by Duo but Techno, so its album is left out.
             model.setSelectedItem(song("Delta"));
             model.setRootItem(song("Alpha"));
         },
         {"Gamma+Delta", "Zeta"}},
        {GenreArtistSongs,
         [&] {
             // Neither selected song is in the result: Delta is by Duo but House, Eta is Techno
             // but by Other. Epsilon alone is both Duo and Techno.
             model.setSelectedItem(song("Delta"));
             model.setRootItem(song("Eta"));
         },
         {"Epsilon"}},
        {GenreArtistSongs, [&] { model.setSelectedItem(song("Delta")); }, {}},
        {GenreArtistAlbumSongs,
         [&] {
             // Three conditions from three items: album First from the selected item, artist Duo
             // from the support item, genre House from the root item.
             model.setSelectedItem(song("Gamma"));
             model.setSupportItem(song("Zeta"));
             model.setRootItem(song("Alpha"));
         },
         {"Delta", "Gamma"}},
        {GenreArtistAlbumSongs,
         [&] {
             // Without a support item there is no artist to match, and the list is empty even
             // though album and genre are set.
             model.setSelectedItem(song("Gamma"));
             model.setRootItem(song("Alpha"));
         },
         {}},
        // Any other type: every song a collection of its own.
        {99, {}, {"Alpha", "Beta", "Delta", "Epsilon", "Eta", "Gamma", "Theta", "Zeta"}},
        {-1, {}, {}},
    };
    for (auto const& c : cases) {
        // Clears the selections of the case before. The second PlaylistSongs case depends on it:
        // "Warm up" would otherwise still be selected and its songs listed.
        model.commonInit();
        // Puts the model on a different type first, because asking for the type it already has
        // returns the old list without looking at the new selections. Songs itself therefore
        // starts from Albums.
        model.getItemsForQueryWithType(c.type == Songs ? Albums : Songs);
        if (c.select) {
            c.select();
        }
        EXPECT_EQ(describe(*model.getItemsForQueryWithType(c.type)), c.rows) << "type " << c.type;
        EXPECT_EQ(model.queryType(), c.type);
        // Compares pointers: both getters hand out the same list object, not equal copies.
        EXPECT_EQ(model.getItemsForQuery(), model.queryItems());
    }
}

// Shows when a list is read from the library: on a change of type, not on a rescan. The song added
// in between makes the difference visible as 8 rows against 9.
TEST_F(MediaLibraryModelTest, KeepsTheListWhileTheTypeStays) {
    auto const first = model.getItemsForQueryWithType(Songs);
    folder.addSong({"Iota", "Solo", "Only", "Solo", "House", 3});
    folder.rescan();
    auto const again = model.getItemsForQueryWithType(Songs);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->size(), 8u);

    // Going to another type and back is what makes the model read the index again.
    model.getItemsForQueryWithType(Artists);
    auto const rebuilt = model.getItemsForQueryWithType(Songs);
    EXPECT_NE(rebuilt, first);
    EXPECT_EQ(rebuilt->size(), 9u);
    EXPECT_EQ(first->size(), 8u) << "a list handed out stays as it was";
}

// setNextQueryType() picks the next level from the current type and the selections, and skips the
// album level when there is just one album to show.
TEST_F(MediaLibraryModelTest, DrillsDownOneLevel) {
    // What the picker stores when a collection row is chosen on a root list.
    auto chooseOnRoot = [this](int root, std::string const& title) {
        model.commonInit();
        model.setRootSubQueryType(root);
        model.setSelectedItem(representative(*model.getItemsForQueryWithType(root), title));
        // The root item keeps the first choice. Deeper levels replace the selected item, yet still
        // need the artist or genre chosen here.
        model.setRootItem(model.selectedItem());
    };

    chooseOnRoot(Artists, "Alpha");
    EXPECT_EQ(model.setNextQueryType(), ArtistSongs) << "one album: straight to the songs";
    EXPECT_EQ(describe(*model.getItemsForQuery()), (Rows{"Alpha", "Beta"}));

    chooseOnRoot(Artists, "Zeta");
    EXPECT_EQ(model.setNextQueryType(), ArtistAlbums);
    EXPECT_EQ(describe(*model.getItemsForQuery()), (Rows{"Gamma+Delta", "Zeta", "Epsilon"}));
    // "Delta" finds the row "Gamma+Delta", so this selects the album First; the artist now comes
    // from the root item.
    model.setSelectedItem(representative(*model.getItemsForQuery(), "Delta"));
    EXPECT_EQ(model.setNextQueryType(), ArtistAlbumSongs);
    EXPECT_EQ(describe(*model.getItemsForQuery()), (Rows{"Delta", "Gamma"}));

    chooseOnRoot(Albums, "Eta");
    EXPECT_EQ(model.setNextQueryType(), AlbumSongs);
    EXPECT_EQ(describe(*model.getItemsForQuery()), (Rows{"Eta"}));

    // Epsilon stands for Techno here. Its artists are Duo and Other, and Duo's row holds Epsilon
    // alone because the other three Duo songs are House.
    chooseOnRoot(Genres, "Epsilon");
    EXPECT_EQ(model.setNextQueryType(), GenreArtists);
    EXPECT_EQ(describe(*model.getItemsForQuery()), (Rows{"Epsilon", "Eta"}));
    model.setSelectedItem(representative(*model.getItemsForQuery(), "Eta"));
    // Keeps the artist aside before an album can take its place as the selected item, as the root
    // item does for the genre.
    model.setSupportItem(model.selectedItem());
    EXPECT_EQ(model.setNextQueryType(), GenreArtistSongs) << "one album in the genre";

    chooseOnRoot(Genres, "Alpha");
    EXPECT_EQ(model.setNextQueryType(), GenreArtists);
    // Albums are counted within the genre: Duo has First and Hits in House, so the album level is
    // shown, while Other had one in Techno and went straight to songs.
    model.setSelectedItem(representative(*model.getItemsForQuery(), "Zeta"));
    model.setSupportItem(model.selectedItem());
    EXPECT_EQ(model.setNextQueryType(), GenreArtistAlbums);
    EXPECT_EQ(describe(*model.getItemsForQuery()), (Rows{"Gamma+Delta", "Zeta"}));
    model.setSelectedItem(representative(*model.getItemsForQuery(), "Gamma"));
    EXPECT_EQ(model.setNextQueryType(), GenreArtistAlbumSongs);
    EXPECT_EQ(describe(*model.getItemsForQuery()), (Rows{"Delta", "Gamma"}));

    model.commonInit();
    model.setRootSubQueryType(Playlists);
    model.getItemsForQueryWithType(Playlists);
    model.setSelectedPlaylist(playlist("Peak"));
    EXPECT_EQ(model.setNextQueryType(), PlaylistSongs);
    EXPECT_EQ(describe(*model.getItemsForQuery()), (Rows{"Beta"}));

    // A song list, or a root list not chosen from, leads nowhere.
    model.setRootSubQueryType(-1);
    EXPECT_EQ(model.setNextQueryType(), -1);
    EXPECT_TRUE(model.getItemsForQuery()->empty());
}

// Steps back from each type with all three items set, and checks which of them survive the step.
TEST_F(MediaLibraryModelTest, BacksUpOneLevel) {
    struct Case {
        int from;
        int to;
        // Set for the steps that end on a root list. The root types themselves go back to -1 and
        // leave the root selection as it was.
        bool leavesRoot;  // rootSubQueryType -1 and rootItem empty
        bool dropsSupport;
    };
    Case const cases[] = {
        {PlaylistSongs, Playlists, true, false},
        {ArtistAlbums, Artists, true, false},
        {ArtistSongs, Artists, true, false},
        {ArtistAlbumSongs, ArtistAlbums, false, false},
        {AlbumSongs, Albums, true, false},
        {GenreArtists, Genres, true, true},
        {GenreArtistAlbums, GenreArtists, false, false},
        {GenreArtistSongs, GenreArtists, false, false},
        {GenreArtistAlbumSongs, GenreArtistAlbums, false, false},
        {Songs, -1, false, false},
        {Genres, -1, false, false},
        {-1, -1, false, false},
    };
    for (auto const& c : cases) {
        model.commonInit();
        model.setRootSubQueryType(Genres);
        model.setSelectedItem(song("Delta"));
        model.setRootItem(song("Alpha"));
        model.setSupportItem(song("Zeta"));
        model.getItemsForQueryWithType(c.from);

        EXPECT_EQ(model.setPrevQueryType(), c.to) << "from " << c.from;
        EXPECT_EQ(model.queryType(), c.to);
        EXPECT_EQ(model.rootSubQueryType(), c.leavesRoot ? -1 : Genres) << "from " << c.from;
        EXPECT_EQ(model.rootItem() == nullptr, c.leavesRoot) << "from " << c.from;
        EXPECT_EQ(model.supportItem() == nullptr, c.dropsSupport) << "from " << c.from;
        EXPECT_EQ(model.selectedItem()->title, "Delta");

        // A fresh model gets the selections left after the step and is asked for the target type
        // directly. Equal rows show that stepping back rebuilt the list and did not just change
        // the type.
        MediaLibraryModel fresh;
        fresh.setMediaLibrary(&folder.library());
        fresh.setSelectedItem(model.selectedItem());
        fresh.setRootItem(model.rootItem());
        fresh.setSupportItem(model.supportItem());
        EXPECT_EQ(describe(*model.getItemsForQuery()), describe(*fresh.getItemsForQueryWithType(c.to)))
            << "from " << c.from;
    }
    // Back from type 8 lists the albums of the artist again.
    model.setSelectedItem(song("Gamma"));
    model.getItemsForQueryWithType(ArtistAlbumSongs);
    model.setPrevQueryType();
    EXPECT_EQ(describe(*model.getItemsForQuery()), (Rows{"Gamma+Delta", "Zeta", "Epsilon"}));
}

TEST_F(MediaLibraryModelTest, TakesTheTextThatEachTypeFiltersBy) {
    // Built by hand with a different text in each field, so the returned text tells which field
    // was read.
    auto item = std::make_shared<MediaItem>();
    item->title = "T";
    item->artist = "Ar";
    item->albumTitle = "Al";
    item->genre = "G";
    MediaItemPtr const song = item;
    // The keys run one past the known types at both ends, -1 and 14, where no text is returned.
    // Type 0 has none either as long as no playlist is selected.
    std::map<int, std::optional<std::string>> const expected = {
        {-1, std::nullopt}, {0, std::nullopt}, {1, "T"},  {2, "Ar"},          {3, "Al"}, {4, "G"},
        {5, "T"},           {6, "Al"},         {7, "T"},  {8, "T"},           {9, "T"},  {10, "Ar"},
        {11, "Al"},         {12, "T"},         {13, "T"}, {14, std::nullopt},
    };
    for (auto const& [type, text] : expected) {
        EXPECT_EQ(model.getTextForQueryWithMediaItem(type, song), text) << "type " << type;
        EXPECT_EQ(model.getTextForQueryWithMediaItem(type, nullptr), std::nullopt) << "type " << type;
    }
    // From here on Playlists has a text, taken from the selected playlist and not from the item
    // passed in.
    model.setSelectedPlaylist(playlist("Warm up"));
    EXPECT_EQ(model.getTextForQueryWithMediaItem(Playlists, song), "Warm up");
    EXPECT_EQ(model.getTextForQueryWithMediaItem(Playlists, nullptr), "Warm up") << "the item is ignored";
}
