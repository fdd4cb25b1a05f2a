/*
 * Encodes real songs into a temporary folder, scans them into an index file and checks what
 * queries give back. The fixture's SetUp writes the files, open() builds a library over them and
 * waits for the scan to end, and the tests then read through MediaQuery or the library itself. A
 * change on disk shows only after another beginScan and waitForScan. The index lies beside the
 * music folder, so several library objects can be opened over the same one. Tests outside the
 * fixture cover how the folder is chosen and how the index is opened.
 */
#include "platform/media/MediaLibrary.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "SongMaker.h"
#include "platform/export/FileUrl.h"

using namespace platform::media;
using orbel::test::SongFormat;
namespace fs = std::filesystem;

namespace {

// Keeps the order and the duplicates of the query result, so a comparison with a list of titles
// checks sorting as well as content.
std::vector<std::string> titles(std::vector<MediaItemPtr> const& items) {
    std::vector<std::string> result;
    for (auto const& item : items) {
        result.push_back(item->title);
    }
    return result;
}

// Makes half a second of tone and then tags it. The folders come first because the encoder opens
// the file without creating its parents, and tagging comes last because TagLib edits a file that
// already exists.
void song(fs::path const& path, SongFormat format, orbel::test::SongTags const& tags) {
    fs::create_directories(path.parent_path());
    orbel::test::makeSong(path, {format, 0.5});
    orbel::test::tagSong(path, tags);
}

// A music folder with songs in every format, a playlist, a song whose tags
// are broken, a protected song and files that are not songs.
class MediaLibraryTest : public ::testing::Test {
protected:
    // The tags are given as title, artist, album, genre and track. Eight of the files are songs
    // the scan must list: the six numbered ones, the broken one and the protected one. The
    // lower-case "five" is there to show whether sorting ignores case.
    void SetUp() override {
        song(music / "A" / "X" / "01.mp3", SongFormat::Mp3, {"One", "Artist A", "Album X", "House", 1});
        song(music / "A" / "X" / "02.m4a", SongFormat::M4a, {"Two", "Artist A", "Album X", "House", 2});
        song(music / "A" / "Y" / "03.flac", SongFormat::Flac, {"Three", "Artist A", "Album Y", "Techno", 1});
        song(music / "B" / "04.ogg", SongFormat::Ogg, {"Four", "Artist B", "Album Z", "House", 2});
        song(music / "B" / "05.opus", SongFormat::Opus, {"five", "Artist B", "Album Z", "House", 1});
        song(music / "B" / "06.wav", SongFormat::Wav, {"Six", "O'Brien", "", "", 0});

        song(music / "broken.mp3", SongFormat::Mp3, {"Lost", "Lost", "Lost", "Lost", 3});
        std::string bytes = orbel::test::readBytes(music / "broken.mp3");
        // The size read below means something only if the file starts with an ID3v2 header, so the
        // test stops here otherwise.
        ASSERT_EQ(bytes.compare(0, 3, "ID3"), 0);
        // Every frame of the ID3v2 tag is garbage (its header stays), and so is an ID3v1 tag.
        std::size_t const tagSize = (std::size_t(bytes[6]) << 21) | (std::size_t(bytes[7]) << 14) |
                                    (std::size_t(bytes[8]) << 7) | std::size_t(bytes[9]);
        // The four size bytes carry seven bits each and leave out the ten-byte header. Bytes 00 00
        // 08 00 give 8 << 7 = 1024, so offsets 10 to 1033 would be overwritten. The audio after
        // the tag stays as it was, which is why the file still counts as a song.
        std::fill(bytes.begin() + 10, bytes.begin() + 10 + static_cast<std::ptrdiff_t>(tagSize), 'Z');
        // An ID3v1 tag is a fixed block of 128 bytes at the end of the file, beginning with "TAG".
        // Left in place, it could still supply the title "Lost".
        if (bytes.size() > 128 && bytes.compare(bytes.size() - 128, 3, "TAG") == 0) {
            std::fill(bytes.end() - 128, bytes.end(), 'Z');
        }
        orbel::test::writeBytes(music / "broken.mp3", bytes);

        song(music / "locked.m4a", SongFormat::M4a, {"Locked", "Artist C", "", "", 0});
        orbel::test::protectSong(music / "locked.m4a");

        orbel::test::writeBytes(music / "notes.txt", "not music");
        // It has the extension of a song but no audio, so the expected lists leave it out: the
        // name alone does not make a song.
        orbel::test::writeBytes(music / "fake.mp3", std::string(4000, 'x'));
        // Only the first and last entries lead to songs of the folder, one by relative path and
        // one by file URL. Between them stand a path out of the folder, a file that does not exist
        // and a web stream. The byte order mark and the CRLF line ends test the parser too.
        orbel::test::writeBytes(music / "set.m3u",
                                "\xEF\xBB\xBF#EXTM3U\r\n#PLAYLIST:Warm "
                                "up\r\n#EXTINF:1,Four\r\nB/04.ogg\r\n../outside.mp3\r\nmissing.mp3\r\n"
                                "http://radio.example/stream.mp3\r\n" +
                                    platform::exporting::fileUrlFromPath(music / "A/X/01.mp3") + "\r\n");
    }

    // Returns once the scan is over, so callers see the full index. The check is an EXPECT because
    // a gtest ASSERT can only be used in a function that returns void.
    std::unique_ptr<MediaLibrary> open() {
        auto library = std::make_unique<MediaLibrary>(music, home.path() / "index.sqlite");
        EXPECT_TRUE(library->beginScan());
        library->waitForScan();
        return library;
    }

    // Gives null both when no song has the title and when several do, so a non-null result also
    // proves that the title is unique.
    MediaItemPtr byTitle(MediaLibrary const& library, std::string const& title) {
        MediaQuery query(library);
        query.addFilterPredicate(MediaPropertyPredicate::predicateWithValue(title, MediaProperty::Title));
        auto const items = query.items();
        return items.size() == 1 ? items.front() : nullptr;
    }

    // Must stay above music, which is built from its path: members are initialised in the order of
    // their declaration.
    orbel::test::TempFolder home{"media"};
    fs::path music = home.path() / "Music";
};

}  // namespace

TEST_F(MediaLibraryTest, IndexesTheSongsOfTheFolder) {
    auto library = open();
    auto const songs = MediaQuery::songsQuery(*library).items();
    // Sorting ignores case: "five" stands between "broken" and "Four", where a plain byte
    // comparison would put it last.
    EXPECT_EQ(titles(songs),
              (std::vector<std::string>{"broken", "five", "Four", "Locked", "One", "Six", "Three", "Two"}));

    // A set drops duplicates, so equal sizes further down prove that no two songs share an
    // identifier. Zero must not be among them, since it marks an absent one, as with the artist of
    // the broken song.
    std::set<std::uint64_t> ids;
    for (auto const& item : songs) {
        ids.insert(item->persistentID);
        EXPECT_EQ(item->mediaType, kMediaTypeMusic);
        // The tolerance is needed because lossy encoders add padding and makeSong may leave out a
        // last piece that does not fill a frame.
        EXPECT_NEAR(item->playbackDuration, 0.5, 0.1) << item->title;
        if (item->title == "Locked") {
            EXPECT_TRUE(item->hasProtectedContent);
            EXPECT_TRUE(item->assetURL.empty()) << "a protected song has no asset";
        } else {
            // Turning the URL back into a path shows that it leads to a real file, which a check
            // for a non-empty string would not.
            auto const path = platform::exporting::pathFromFileUrl(item->assetURL);
            ASSERT_TRUE(path) << item->title;
            EXPECT_TRUE(fs::is_regular_file(*path)) << item->title;
        }
    }
    EXPECT_EQ(ids.size(), songs.size());
    EXPECT_EQ(ids.count(0), 0u);

    auto const one = byTitle(*library, "One");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->artist, "Artist A");
    EXPECT_EQ(one->albumTitle, "Album X");
    EXPECT_EQ(one->genre, "House");
    EXPECT_EQ(one->albumTrackNumber, 1u);
    EXPECT_EQ(library->itemWithPersistentID(one->persistentID)->title, "One");
    // An unknown identifier gives null rather than an exception.
    EXPECT_FALSE(library->itemWithPersistentID(12345));

    auto const broken = byTitle(*library, "broken");
    ASSERT_TRUE(broken) << "broken tags still leave the song, named after its file";
    EXPECT_EQ(broken->artistPersistentID, 0u);
}

TEST_F(MediaLibraryTest, GroupsAndFilters) {
    auto library = open();
    auto const albums = MediaQuery::albumsQuery(*library).collections();
    std::vector<std::string> albumTitles;
    for (auto const& album : albums) {
        albumTitles.push_back(album->representativeItem()->albumTitle);
    }
    // Songs without an album form a group of their own, which sorts first because its title is
    // empty. Here it holds "Six", "Locked" and "broken", so the named albums start at index 1.
    EXPECT_EQ(albumTitles, (std::vector<std::string>{"", "Album X", "Album Y", "Album Z"}));
    EXPECT_EQ(titles(albums[1]->items()), (std::vector<std::string>{"One", "Two"})) << "album order is track order";
    EXPECT_EQ(titles(albums[3]->items()), (std::vector<std::string>{"five", "Four"}));

    auto genres = MediaQuery::genresQuery(*library).collections();
    // The groups are the empty genre, House and Techno. House counts four songs: One, Two, Four
    // and five.
    ASSERT_EQ(genres.size(), 3u);
    EXPECT_EQ(genres[1]->representativeItem()->genre, "House");
    EXPECT_EQ(genres[1]->count(), 4u);

    // The albums of an artist inside a genre, as the picker asks for them.
    MediaQuery query(*library);
    // Predicates narrow each other. Artist A alone has three songs on two albums; adding House
    // drops "Three", which is Techno, and Album Y goes with it.
    query.setGroupingType(MediaGrouping::Album);
    query.addFilterPredicate(
        MediaPropertyPredicate::predicateWithValue(std::string("Artist A"), MediaProperty::Artist));
    query.addFilterPredicate(MediaPropertyPredicate::predicateWithValue(std::string("House"), MediaProperty::Genre));
    auto const houseAlbums = query.collections();
    ASSERT_EQ(houseAlbums.size(), 1u);
    EXPECT_EQ(titles(houseAlbums[0]->items()), (std::vector<std::string>{"One", "Two"}));

    auto const one = byTitle(*library, "One");
    MediaQuery byAlbum(*library);
    // Filters by number instead of text, with the identifier taken from a song found earlier.
    byAlbum.addFilterPredicate(
        MediaPropertyPredicate::predicateWithValue(one->albumPersistentID, MediaProperty::AlbumPersistentID));
    EXPECT_EQ(titles(byAlbum.items()), (std::vector<std::string>{"One", "Two"}));

    // Values are data, never SQL.
    EXPECT_TRUE(byTitle(*library, "Six"));
    // Pasted into a query's text, this value would close the quote and add a condition that holds
    // for every row. Taken as a plain artist name it matches nobody, so the result must be empty.
    MediaQuery hostile(*library);
    hostile.addFilterPredicate(
        MediaPropertyPredicate::predicateWithValue(std::string("x' OR '1'='1"), MediaProperty::Artist));
    EXPECT_TRUE(hostile.items().empty());
    // The opposite case: a name that really contains a quote must still find its song.
    MediaQuery quoted(*library);
    quoted.addFilterPredicate(
        MediaPropertyPredicate::predicateWithValue(std::string("O'Brien"), MediaProperty::Artist));
    EXPECT_EQ(titles(quoted.items()), (std::vector<std::string>{"Six"}));
}

TEST_F(MediaLibraryTest, PlaylistsFromM3uFiles) {
    auto library = open();
    auto const playlists = library->playlists();
    ASSERT_EQ(playlists.size(), 1u);
    // The name comes from the #PLAYLIST line and not from the file name "set". The byte order mark
    // and the carriage return must not end up in it.
    EXPECT_EQ(playlists[0]->name(), "Warm up");
    EXPECT_NE(playlists[0]->persistentID(), 0u);
    EXPECT_EQ(titles(playlists[0]->items()), (std::vector<std::string>{"Four", "One"}))
        << "in the file's order, missing entries left out";
    auto const collections = MediaQuery::playlistsQuery(*library).collections();
    ASSERT_EQ(collections.size(), 1u);
    // A cast to a reference throws std::bad_cast when the collection is not a playlist, so the
    // test would fail here instead of reading through a null pointer.
    EXPECT_EQ(dynamic_cast<MediaPlaylist const&>(*collections[0]).persistentID(), playlists[0]->persistentID());
}

TEST_F(MediaLibraryTest, RescanKeepsIdentifiersAndFollowsTheFolder) {
    auto library = open();
    // Kept across the rescan for comparison, and still read after the library that returned it has
    // been destroyed.
    auto const one = byTitle(*library, "One");
    auto const playlistId = library->playlists().at(0)->persistentID();

    // One song changes its tags under the same path, one disappears and one is added, so a single
    // rescan has to handle all three.
    orbel::test::tagSong(music / "A/X/01.mp3", {"Uno", "Artist A", "Album X", "Deep", 1});
    fs::remove(music / "B/04.ogg");
    song(music / "new.flac", SongFormat::Flac, {"Seven", "", "", "", 0});
    ASSERT_TRUE(library->beginScan());
    library->waitForScan();

    auto const uno = byTitle(*library, "Uno");
    ASSERT_TRUE(uno);
    EXPECT_EQ(uno->persistentID, one->persistentID) << "retagging keeps the identifier";
    EXPECT_EQ(uno->genre, "Deep");
    EXPECT_FALSE(byTitle(*library, "One"));
    EXPECT_FALSE(byTitle(*library, "Four")) << "a removed song disappears";
    EXPECT_TRUE(byTitle(*library, "Seven"));
    auto const playlists = library->playlists();
    ASSERT_EQ(playlists.size(), 1u);
    EXPECT_EQ(playlists[0]->persistentID(), playlistId);
    // The playlist file itself has not changed. "Four" drops out because its song is gone, and the
    // other entry shows the new title.
    EXPECT_EQ(titles(playlists[0]->items()), (std::vector<std::string>{"Uno"}));

    // The index lasts: a new library object over it finds the same songs.
    library.reset();
    // No scan is started on this object, so what it finds can only come from the index file.
    MediaLibrary reopened(music, home.path() / "index.sqlite");
    EXPECT_EQ(reopened.itemWithPersistentID(one->persistentID)->title, "Uno");

    // A music folder that has gone away (an unplugged disk) empties nothing.
    MediaLibrary elsewhere(home.path() / "Unplugged", home.path() / "index.sqlite");
    ASSERT_TRUE(elsewhere.beginScan());
    elsewhere.waitForScan();
    // Eight songs at first, less "Four", plus "Seven", makes eight again.
    EXPECT_EQ(MediaQuery::songsQuery(elsewhere).items().size(), 8u);
}

// An empty path counts as no setting, just like nullopt, and both fall back to the user's folder.
TEST(MediaLibrary, MusicFolderFromTheSettingOrTheUserFolder) {
    EXPECT_EQ(MediaLibrary::musicFolderFor(fs::path("/set"), "/home/u/Music"), fs::path("/set"));
    EXPECT_EQ(MediaLibrary::musicFolderFor(fs::path(), "/home/u/Music"), fs::path("/home/u/Music"));
    EXPECT_EQ(MediaLibrary::musicFolderFor(std::nullopt, "/home/u/Music"), fs::path("/home/u/Music"));
}

TEST(MediaLibrary, UnopenableIndexThrows) {
    orbel::test::TempFolder home("media-bad");
    // The folder "no/such" does not exist, and the constructor must report that instead of
    // creating it.
    EXPECT_THROW(MediaLibrary(home.path(), home.path() / "no" / "such" / "index.sqlite"), std::runtime_error);
}

TEST(MediaLibrary, DesktopLibraryUsesTheApplicationFolders) {
    orbel::test::TempFolder home("media-desktop");
    // The variable holds for the whole process, so it is removed at the end to keep it out of
    // later tests. The checks in between are EXPECTs, which let the test run on to that line after
    // a failure.
    setenv("ORBELDJ_HOME", home.path().c_str(), 1);
    auto const library = MediaLibrary::openDesktopLibrary(std::nullopt);
    EXPECT_EQ(library->musicFolder(), home.path() / "Music");
    EXPECT_TRUE(fs::exists(home.path() / "data" / "MusicLibrary.sqlite"));
    EXPECT_EQ(MediaLibrary::openDesktopLibrary(home.path() / "Elsewhere")->musicFolder(), home.path() / "Elsewhere");
    unsetenv("ORBELDJ_HOME");
}

// In an SQL LIKE pattern, % stands for any run of characters and _ for any single one. The songs
// come in pairs that tell a literal match from a pattern: "0%" as a pattern would also find "100
// Pure", and "a_b" would also find "axb".
TEST_F(MediaLibraryTest, ContainsMatchesTheTextLiterallyWhateverItsCase) {
    // These must be written before open(), whose scan is the only one in this test.
    song(music / "C" / "07.mp3", SongFormat::Mp3, {"100% Pure", "Artist C", "", "", 1});
    song(music / "C" / "08.mp3", SongFormat::Mp3, {"100 Pure", "Artist C", "", "", 2});
    song(music / "C" / "09.mp3", SongFormat::Mp3, {"a_b", "Artist C", "", "", 3});
    song(music / "C" / "10.mp3", SongFormat::Mp3, {"axb", "Artist C", "", "", 4});
    song(music / "C" / "11.mp3", SongFormat::Mp3, {"back\\slash", "Artist C", "", "", 5});
    auto library = open();
    auto const containing = [&](std::string text, MediaProperty property = MediaProperty::Title) {
        MediaQuery query = MediaQuery::songsQuery(*library);
        query.addFilterPredicate(
            MediaPropertyPredicate::predicateWithValue(std::move(text), property, MediaPredicateComparison::Contains));
        return titles(query.items());
    };
    struct Case {
        std::string text;
        std::vector<std::string> titles;
    };
    for (auto const& c : std::vector<Case>{
             {"ONE", {"One"}},
             {"%", {"100% Pure"}},
             {"0%", {"100% Pure"}},
             {"a_b", {"a_b"}},
             {"_", {"a_b"}},
             {"\\", {"back\\slash"}},
             {"k\\s", {"back\\slash"}},
             {"x' OR '1'='1", {}},
         }) {
        EXPECT_EQ(containing(c.text), c.titles) << c.text;
    }
    // Ignoring case and accepting a quote have to work together: the text lies inside "O'Brien".
    EXPECT_EQ(containing("'BRI", MediaProperty::Artist), (std::vector<std::string>{"Six"}));

    auto const playlistsNamed = [&](std::string text) {
        MediaQuery query = MediaQuery::playlistsQuery(*library);
        query.addFilterPredicate(MediaPropertyPredicate::predicateWithValue(std::move(text), MediaProperty::PlaylistName,
                                                                            MediaPredicateComparison::Contains));
        return query.collections().size();
    };
    // The text spans the space in "Warm up". The lone % that follows would match this playlist too
    // if it were read as a pattern.
    EXPECT_EQ(playlistsNamed("RM U"), 1u);
    EXPECT_EQ(playlistsNamed("%"), 0u);
}
