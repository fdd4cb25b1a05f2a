/*
 * Checks that the place a MediaLibraryModel describes through queryInfos can be handed to
 * setQueryInfos and lead back to the same type, row, song and list. The fixture walks one model
 * down the lists with pick, and saved passes its description through a property-list file. A
 * second model on the same library, or at times the first one again, then restores it. Because
 * both models share the folder's library, tests can change identifiers or remove songs between
 * saving and restoring. The last test feeds in hand-built dictionaries with missing or wrongly
 * typed values.
 */
#include <functional>

#include <gtest/gtest.h>

#include "MusicFolder.h"
#include "libraries/media/MediaLibraryModel.h"

using namespace MediaQueryType;
using orbel::test::describe;
using orbel::test::representative;
using platform::Value;
using platform::media::MediaItemPtr;
using Rows = std::vector<std::string>;

namespace {

// Identifiers are unsigned 64-bit, while a Value takes a signed integer, so the bits are kept and
// the sign may change: 0xFFFFFFFFFFFFFFFF becomes -1.
Value signedBits(std::uint64_t id) { return Value(static_cast<long long>(static_cast<std::int64_t>(id))); }

class MediaLibraryModelQueryInfosTest : public ::testing::Test {
protected:
    void SetUp() override {
        orbel::test::addStandardSongs(folder);
        model.setMediaLibrary(&folder.library());
        fresh.setMediaLibrary(&folder.library());
    }

    MediaItemPtr song(std::string const& title) { return folder.song(title); }

    // The picker's road to a song: a root list, its drill-down, a row.
    void pick(int root, std::vector<std::string> const& rows) {
        // Tests pick several times on the same model, so each walk begins by setting it up anew.
        model.commonInit();
        // Songs has no list below it and passes -1; the other roots pass their own type, which is
        // the 3 that an album walk shows under rootSubQueryType.
        model.setRootSubQueryType(root == Songs ? -1 : root);
        auto list = model.getItemsForQueryWithType(root);
        for (std::size_t level = 0; level < rows.size(); ++level) {
            std::string const& row = rows[level];
            // The distance from the list's first entry is the row number. The entry is used
            // without a check, so the named row has to be in the list.
            model.setSelectedIndex(static_cast<int>(orbel::test::findEntry(*list, row) - list->data()));
            // The current list decides what a row is: in Playlists it is a playlist, in the others
            // it is represented by a song. The songs inside a playlist already take the second
            // branch.
            if (model.queryType() == Playlists) {
                model.setSelectedPlaylist(playlistOf(*orbel::test::findEntry(*list, row)));
            } else {
                model.setSelectedItem(representative(*list, row));
            }
            // Set at the first level only, because selectedItem moves on with each level while the
            // root item has to go on naming the artist, album or genre the walk began with.
            if (level == 0 && (root == Artists || root == Albums || root == Genres)) {
                model.setRootItem(model.selectedItem());
            }
            // Keeps the artist chosen within a genre, since picking an album next replaces
            // selectedItem.
            if (model.queryType() == GenreArtists) {
                model.setSupportItem(model.selectedItem());
            }
            // The last row is selected but not entered, so the walk ends on the list that holds
            // it: Albums with two rows ends on AlbumSongs. The selections come first because the
            // next type and list are derived from them.
            if (level + 1 < rows.size()) {
                model.setNextQueryType();
                list = model.getItemsForQuery();
            }
        }
    }

    // Through a property-list file, as the deck keeps it.
    Value saved() {
        auto const file = folder.root() / "DeckQuery-0.plist";
        // A fatal assertion can't be used in a function that returns a value, so a failed write is
        // recorded and the function goes on.
        EXPECT_TRUE(
            platform::WritePlistFile(file, Value(Value::Dictionary{{"query", model.queryInfos()}, {"index", 0}})));
        auto const read = platform::ReadPlistFile(file);
        Value const* query = read ? read->find("query") : nullptr;
        // The pointer leads into the dictionary just read, so the value is copied out. A failed
        // read gives an empty Value, which setQueryInfos ignores, and the caller's checks then
        // fail.
        return query != nullptr ? *query : Value();
    }

    orbel::test::MusicFolder folder;
    MediaLibraryModel model;
    MediaLibraryModel fresh;
};

}  // namespace

TEST_F(MediaLibraryModelQueryInfosTest, DescribesAnAlbumsSongs) {
    // Rows are named by song titles: the first Zeta finds the album that song stands for, the
    // second the song inside it. Hence one song supplies both its own identifier and its album's.
    pick(Albums, {"Zeta", "Zeta"});
    ASSERT_EQ(model.queryType(), AlbumSongs);
    Value::Dictionary const expected = {
        {"queryType", 9},
        {"rootSubQueryType", 3},
        {"selectedIndex", 0},
        {"PlaylistID", "NotAssigned"},
        {"selectedItemID", signedBits(song("Zeta")->persistentID)},
        {"rootItemID", signedBits(song("Zeta")->albumPersistentID)},
        {"supportItemID", "NotAssigned"},
    };
    EXPECT_EQ(model.queryInfos(), expected);
}

// Absence has two forms: a key holding "NotAssigned", or no key at all. Which one applies depends
// on the list type, so a reader has to allow for both.
TEST_F(MediaLibraryModelQueryInfosTest, LeavesOutTheKeysOfEmptyObjects) {
    // In the playlist list it is PlaylistID that is left out. Comparing the whole dictionary makes
    // an extra key fail too.
    model.getItemsForQueryWithType(Playlists);
    Value::Dictionary const playlists = {
        {"queryType", 0},
        {"rootSubQueryType", -1},
        {"selectedIndex", -1},
        {"selectedItemID", "NotAssigned"},
        {"rootItemID", "NotAssigned"},
        {"supportItemID", "NotAssigned"},
    };
    EXPECT_EQ(model.queryInfos(), playlists);

    model.setSupportItem(song("Alpha"));
    // Here it is the other way round: the selected and root items have no key, while PlaylistID is
    // present as "NotAssigned".
    model.getItemsForQueryWithType(GenreArtistAlbumSongs);
    auto const infos = model.queryInfos();
    EXPECT_EQ(infos.count("selectedItemID"), 0u);
    EXPECT_EQ(infos.count("rootItemID"), 0u);
    // The support item is saved by its artist's identifier, not by the song's own.
    EXPECT_EQ(infos.at("supportItemID"), signedBits(song("Alpha")->artistPersistentID));
    EXPECT_EQ(infos.at("PlaylistID"), Value("NotAssigned"));

    MediaLibraryModel none;
    EXPECT_EQ(none.queryInfos().at("queryType"), Value(-1));
}

// Every type saved to a file and restored on a fresh model gives the same
// list. The collection lists below a root (6, 10, 11) keep no identifier of
// what they were chosen from, so they restore empty.
TEST_F(MediaLibraryModelQueryInfosTest, RestoresEachTypeFromAFile) {
    struct Case {
        int root;
        Rows rows;
        int type;
        bool sameList;
    };
    // Depth alone doesn't settle the type: under Artists, two rows end on ArtistAlbums for Zeta
    // but on ArtistSongs for Alpha.
    Case const cases[] = {
        {Playlists, {"Warm up"}, Playlists, true},
        {Songs, {"Gamma"}, Songs, true},
        {Artists, {"Eta"}, Artists, true},
        {Albums, {"Alpha"}, Albums, true},
        {Genres, {"Eta"}, Genres, true},
        {Playlists, {"Warm up", "Alpha"}, PlaylistSongs, true},
        {Artists, {"Zeta", "Zeta"}, ArtistAlbums, false},
        {Artists, {"Alpha", "Beta"}, ArtistSongs, true},
        {Artists, {"Zeta", "Delta", "Delta"}, ArtistAlbumSongs, true},
        {Albums, {"Beta", "Beta"}, AlbumSongs, true},
        {Genres, {"Alpha", "Alpha"}, GenreArtists, false},
        {Genres, {"Alpha", "Zeta", "Zeta"}, GenreArtistAlbums, false},
        {Genres, {"Eta", "Eta", "Eta"}, GenreArtistSongs, true},
        {Genres, {"Alpha", "Zeta", "Delta", "Delta"}, GenreArtistAlbumSongs, true},
    };
    for (auto const& c : cases) {
        pick(c.root, c.rows);
        ASSERT_EQ(model.queryType(), c.type);
        // Without this, two empty lists would compare equal and the case would prove nothing.
        ASSERT_FALSE(model.getItemsForQuery()->empty()) << "type " << c.type;
        // The same model serves every case, so it is set up anew to keep a match from being left
        // over from the case before.
        fresh.commonInit();
        fresh.setQueryInfos(saved());
        EXPECT_EQ(fresh.queryType(), c.type);
        EXPECT_EQ(fresh.rootSubQueryType(), model.rootSubQueryType()) << "type " << c.type;
        EXPECT_EQ(fresh.selectedIndex(), model.selectedIndex()) << "type " << c.type;
        if (c.sameList) {
            EXPECT_EQ(describe(*fresh.getItemsForQuery()), describe(*model.getItemsForQuery())) << "type " << c.type;
        } else {
            EXPECT_TRUE(fresh.getItemsForQuery()->empty()) << "type " << c.type;
        }
        if (isSongList(c.type)) {
            ASSERT_TRUE(fresh.selectedItem());
            EXPECT_EQ(fresh.selectedItem()->persistentID, model.selectedItem()->persistentID);
        }
    }
}

// Both places are of type AlbumSongs, so the type doesn't change on restoring. A model that kept
// its list because the type was the same would still show Eta.
TEST_F(MediaLibraryModelQueryInfosTest, RestoresOverTheSameType) {
    pick(Albums, {"Alpha", "Beta"});
    Value const only = model.queryInfos();
    pick(Albums, {"Eta", "Eta"});
    ASSERT_EQ(describe(*model.getItemsForQuery()), Rows{"Eta"});
    model.setQueryInfos(only);
    EXPECT_EQ(model.queryType(), AlbumSongs);
    EXPECT_EQ(describe(*model.getItemsForQuery()), (Rows{"Alpha", "Beta"}));
    EXPECT_EQ(model.selectedItem()->title, "Beta");
    EXPECT_EQ(model.selectedIndex(), 1);

    // The other album of the same title stays apart.
    pick(Albums, {"Zeta", "Zeta"});
    Value const hits = model.queryInfos();
    pick(Albums, {"Eta", "Eta"});
    model.setQueryInfos(hits);
    EXPECT_EQ(describe(*model.getItemsForQuery()), Rows{"Zeta"});
}

TEST_F(MediaLibraryModelQueryInfosTest, RestoresAPlaylistsSongsOnThatType) {
    pick(Playlists, {"Warm up", "Delta"});
    Value const infos = saved();
    fresh.setQueryInfos(infos);
    EXPECT_EQ(fresh.queryType(), PlaylistSongs);
    EXPECT_EQ(describe(*fresh.getItemsForQuery()), (Rows{"Eta", "Alpha", "Delta"}));
    // Counted from zero: Delta is the third row of Eta, Alpha, Delta.
    EXPECT_EQ(fresh.selectedIndex(), 2);
    ASSERT_TRUE(fresh.selectedPlaylist());
    EXPECT_EQ(fresh.selectedPlaylist()->name(), "Warm up");
}

TEST_F(MediaLibraryModelQueryInfosTest, RestoresAGoneSongWithoutIt) {
    pick(Songs, {"Gamma"});
    Value const infos = saved();
    folder.removeSong("Gamma");
    // The description was saved while the song still existed; the removal and rescan come before
    // the restore, so its identifier no longer matches anything.
    folder.rescan();
    fresh.setQueryInfos(infos);
    EXPECT_EQ(fresh.queryType(), Songs);
    EXPECT_FALSE(fresh.selectedItem());
    // Seven are the eight standard songs less Gamma: the Songs list doesn't depend on the selected
    // item and stays usable.
    EXPECT_EQ(fresh.getItemsForQuery()->size(), 7u);

    // This list, unlike Songs, hangs on the saved item, so losing that song has to empty it.
    pick(Artists, {"Zeta", "Delta", "Delta"});
    Value const album = saved();
    folder.removeSong("Delta");
    folder.rescan();
    fresh.setQueryInfos(album);
    EXPECT_FALSE(fresh.selectedItem());
    EXPECT_TRUE(fresh.getItemsForQuery()->empty()) << "a song not found never lists the whole library";
}

TEST_F(MediaLibraryModelQueryInfosTest, MatchesWholeIdentifiers) {
    // At and above 2^63, and pairs that share their low 32 bits.
    std::uint64_t const top = 0x8000000000000000ull;
    std::uint64_t const topTwin = 0x0000000100000000ull;
    // Saved as signed numbers, this one is -1 and its twin the largest long long. A lookup cut to
    // 32 bits would see 0xFFFFFFFF in both and could return the wrong song.
    std::uint64_t const last = 0xFFFFFFFFFFFFFFFFull;
    std::uint64_t const lastTwin = 0x7FFFFFFFFFFFFFFFull;
    folder.setSongID("Alpha", top);
    folder.setSongID("Beta", topTwin);
    folder.setSongID("Eta", last);
    folder.setSongID("Delta", lastTwin);
    model.getItemsForQueryWithType(Playlists);
    auto const warmUp = playlistOf(*orbel::test::findEntry(*model.getItemsForQuery(), "Warm up"));
    auto const peak = playlistOf(*orbel::test::findEntry(*model.getItemsForQuery(), "Peak"));
    // The playlist is addressed by its current identifier, so both are looked up before either is
    // changed. The new pair again differs only in the upper half, and the first is negative when
    // signed.
    folder.setPlaylistID(warmUp->persistentID(), 0xC0000000DEADBEEFull);
    folder.setPlaylistID(peak->persistentID(), 0x00000000DEADBEEFull);

    for (std::string const title : {"Alpha", "Beta", "Eta", "Delta"}) {
        pick(Songs, {title});
        fresh.setQueryInfos(saved());
        ASSERT_TRUE(fresh.selectedItem()) << title;
        EXPECT_EQ(fresh.selectedItem()->title, title);
    }
    pick(Playlists, {"Warm up", "Eta"});
    // Makes sure the model itself carries the new identifiers before the save; otherwise the round
    // trip would test the old ones.
    EXPECT_EQ(model.selectedPlaylist()->persistentID(), 0xC0000000DEADBEEFull);
    EXPECT_EQ(model.selectedItem()->persistentID, last);
    fresh.setQueryInfos(saved());
    ASSERT_TRUE(fresh.selectedPlaylist());
    EXPECT_EQ(fresh.selectedPlaylist()->name(), "Warm up");
    EXPECT_EQ(fresh.selectedItem()->title, "Eta");
}

TEST_F(MediaLibraryModelQueryInfosTest, RestoresWhatItCanOfABadDictionary) {
    pick(Songs, {"Gamma"});
    auto const gamma = static_cast<long long>(song("Gamma")->persistentID);
    struct Case {
        char const* what;
        Value infos;
        int type;
        int index;
        bool hasSelectedItem;
        std::size_t rows;
    };
    // Each value is judged on its own. A type of 1.0 is taken as 1, but an identifier given as a
    // real is refused. An index of 1 shifted left by 40 gives -1, where cutting it to int would
    // give 0. An index of -7 is kept, so selectedIndex need not be a valid row. Without a usable
    // type, even a good identifier selects nothing; the unknown types 99 and -5 still list all
    // eight songs.
    Case const cases[] = {
        {"empty dictionary", Value::Dictionary{}, -1, -1, false, 0},
        {"type as text", Value::Dictionary{{"queryType", "1"}, {"selectedIndex", 2}, {"selectedItemID", gamma}}, -1, 2,
         false, 0},
        {"type as a real", Value::Dictionary{{"queryType", 1.0}, {"selectedItemID", gamma}}, 1, -1, true, 8},
        {"index as text", Value::Dictionary{{"queryType", 1}, {"selectedIndex", "3"}, {"selectedItemID", gamma}}, 1, -1,
         true, 8},
        {"negative index", Value::Dictionary{{"queryType", 1}, {"selectedIndex", -7}}, 1, -7, false, 8},
        {"index beyond int", Value::Dictionary{{"queryType", 1}, {"selectedIndex", 1LL << 40}}, 1, -1, false, 8},
        {"identifier as text", Value::Dictionary{{"queryType", 1}, {"selectedItemID", std::to_string(gamma)}}, 1, -1,
         false, 8},
        {"identifier as a real", Value::Dictionary{{"queryType", 1}, {"selectedItemID", double(gamma)}}, 1, -1, false,
         8},
        {"NotAssigned item", Value::Dictionary{{"queryType", 7}, {"selectedItemID", "NotAssigned"}}, 7, -1, false, 0},
        {"root as an array",
         Value::Dictionary{{"queryType", 8}, {"selectedItemID", gamma}, {"rootItemID", Value::Array{}}}, 8, -1, true,
         0},
        {"playlist missing", Value::Dictionary{{"queryType", 5}, {"selectedIndex", 0}}, 5, 0, false, 0},
        {"type 99", Value::Dictionary{{"queryType", 99}, {"selectedIndex", 0}}, 99, 0, false, 8},
        {"negative type", Value::Dictionary{{"queryType", -5}}, -5, -1, false, 8},
    };
    for (auto const& c : cases) {
        fresh.commonInit();
        // Puts the model on a known list first, so that the expected -1 for an empty dictionary
        // shows the old type being cleared and not merely never set.
        fresh.getItemsForQueryWithType(Artists);
        fresh.setQueryInfos(c.infos);
        EXPECT_EQ(fresh.queryType(), c.type) << c.what;
        EXPECT_EQ(fresh.selectedIndex(), c.index) << c.what;
        EXPECT_EQ(fresh.selectedItem() != nullptr, c.hasSelectedItem) << c.what;
        EXPECT_EQ(fresh.getItemsForQuery()->size(), c.rows) << c.what;
    }

    // No dictionary at all changes nothing.
    for (Value const& none : {Value(), Value("query"), Value(Value::Array{})}) {
        // The model still stands on Gamma from the pick at the top. A value that isn't a
        // dictionary leaves it there, whereas an empty dictionary resets the type.
        model.setQueryInfos(none);
        EXPECT_EQ(model.queryType(), Songs);
        EXPECT_EQ(model.selectedItem()->title, "Gamma");
    }
}
