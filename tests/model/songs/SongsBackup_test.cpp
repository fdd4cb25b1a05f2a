/*
 * Exercises making a songs backup archive and restoring it, through DJSongsDatabase and, for the
 * size limits, through songs::RestoreBackup directly. Helpers build zip files entry by entry, then
 * patch header fields or data bytes so that an archive contradicts itself. A typical restore test
 * fills the songs folder, puts an archive at backupPath(), takes a snapshot, restores and compares
 * a second snapshot with the first. Snapshots hold names, contents and link targets but no times,
 * so times are checked separately.
 */
#include "model/songs/DJSongsDatabase.h"
#include "model/songs/SongsBackup.h"

#include "SongsHome.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;
using orbel::test::readBytes;
using orbel::test::snapshot;
using orbel::test::writeBytes;

namespace {

struct Entry {
    std::string name;
    std::string data;
    unsigned mode = 0;       // Unix mode for the external attributes; 0 leaves them empty
    std::size_t repeat = 1;  // the data written this many times (large entries from a small buffer)
};

// Returns the bytes rather than a path so that callers can patch or cut them before writing them
// out. The file is removed again and so appears in no later snapshot. The checks are EXPECT
// because gtest's ASSERT macros need a function returning void.
std::string makeArchive(const fs::path& scratch, const std::vector<Entry>& entries) {
    const fs::path path = scratch / "made.zip";
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_TRUE(zip);
    for (const Entry& e : entries) {
        zip_fileinfo info{};
        // The Unix mode sits in the upper 16 bits, so S_IFLNK | 0777 (0xA1FF) becomes 0xA1FF0000.
        // The 3 in the high byte of the version passed below marks the entry as made on Unix.
        info.external_fa = static_cast<uLong>(e.mode) << 16;
        EXPECT_EQ(zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                          Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0,
                                          (3u << 8) | 20u, 0, 0),
                  ZIP_OK);
        for (std::size_t i = 0; i < e.repeat; ++i)
            zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    std::string bytes = readBytes(path);
    fs::remove(path);
    return bytes;
}

// Works from the highest byte down, so bytes 50 4B 01 02 give 0x02014B50. The cast to unsigned
// char keeps a byte of 0x80 or more from being sign-extended over the others.
std::uint32_t le32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}
std::uint16_t le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
void put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// Where the named entry's central and local headers start.
std::pair<std::size_t, std::size_t> headersOf(const std::string& zip, const std::string& name) {
    // In a central header the name length is at 28, the local header's offset at 42 and the name
    // at 46. The signature may also turn up inside compressed data, so a hit counts only when the
    // whole name matches.
    for (std::size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 4)) {
        const std::uint16_t n = le16(zip, at + 28);
        if (zip.compare(at + 46, n, name) == 0)
            return {at, le32(zip, at + 42)};
    }
    ADD_FAILURE() << "no entry " << name;
    return {0, 0};
}

// Changes both copies of the size, so the two headers agree and only the inflated data contradicts
// them. The checksum and compressed size stay as they were.
void declareSize(std::string& zip, const std::string& name, std::uint32_t size) {
    auto [central, local] = headersOf(zip, name);
    put32(zip, central + 24, size);
    put32(zip, local + 22, size);
}

// The data follows 30 fixed bytes, the name and the extra field, so for 1.w without an extra field
// it starts at local + 33. XOR with a nonzero value always changes the byte, here the one in the
// middle of the stream.
void flipCompressedByte(std::string& zip, const std::string& name) {
    auto [central, local] = headersOf(zip, name);
    const std::size_t data = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
    zip[data + le32(zip, central + 20) / 2] ^= 0x5a;
}

// Bytes deflate cannot shrink.
std::string noise(std::size_t n, std::uint32_t seed = 1) {
    // Each step is a xorshift: seed 1 becomes 0x42021, so the first byte is 0x21. Equal seeds give
    // equal bytes, and a seed of 0 would yield only zeros.
    std::string s(n, '\0');
    for (char& c : s) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        c = static_cast<char>(seed);
    }
    return s;
}

// Compressible, yet varied: the number comes from the length so far, 0 in the first line and
// 205894 in the second, at length 26. The result is cut to exactly n bytes, even in mid-line.
std::string text(std::size_t n) {
    std::string s;
    while (s.size() < n)
        s += "<cue><pos>0." + std::to_string(s.size() * 7919 % 1000003) + "</pos></cue>\n";
    return s.substr(0, n);
}

struct ArchiveEntryInfo {
    std::string name;
    unz_file_info64 info;
};

std::vector<ArchiveEntryInfo> listArchive(const fs::path& path) {
    std::vector<ArchiveEntryInfo> out;
    unzFile zip = unzOpen64(path.c_str());
    if (zip == nullptr)
        return out;
    for (int s = unzGoToFirstFile(zip); s == UNZ_OK; s = unzGoToNextFile(zip)) {
        char name[256];
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        out.push_back({name, info});
    }
    unzClose(zip);
    return out;
}

std::time_t entryTime(const unz_file_info64& info) {
    struct tm local {};
    local.tm_sec = static_cast<int>(info.tmu_date.tm_sec);
    local.tm_min = static_cast<int>(info.tmu_date.tm_min);
    local.tm_hour = static_cast<int>(info.tmu_date.tm_hour);
    local.tm_mday = static_cast<int>(info.tmu_date.tm_mday);
    local.tm_mon = static_cast<int>(info.tmu_date.tm_mon);
    // minizip gives the full year while struct tm counts from 1900, so 2020 becomes 120. Months
    // run from 0 to 11 in both.
    local.tm_year = static_cast<int>(info.tmu_date.tm_year) - 1900;
    // Zip times are local and carry no daylight saving flag, so mktime has to work it out.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

std::time_t modificationTime(const fs::path& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mtim.tv_sec;
}

struct Backup : ::testing::Test {
    orbel::test::SongsHome home;
    fs::path scratch = home.home.path() / "scratch";

    Backup() { fs::create_directories(scratch); }

    // An old songs folder worth keeping: two records, a waveform and a cache.
    void fillOldData(DJSongsDatabase& db) {
        for (const char* id : {"1", "2"}) {
            auto song = db.getElement(id);
            song->setBpm(id[0] == '1' ? 120.0f : 0.0f);
            db.saveSongElement(*song);
        }
        writeBytes(home.songs() / "1.w", noise(5000));
        writeBytes(home.songs() / "2.b", "<beats/>");
        db.markForSaveBpm();
        db.flush();
    }
    fs::path backupPath() const { return home.documents() / "SongsMetadata.bin"; }
};

}  // namespace

TEST_F(Backup, MadeAndRestoredGivesBackTheSameFilesAndCache) {
    DJSongsDatabase db;
    fillOldData(db);
    // Each byte value once, zero and line breaks included, shows that contents pass through as
    // binary.
    std::string allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += static_cast<char>(i);
    writeBytes(home.songs() / "3.b", allBytes);
    // Sets only the modification time, to noon UTC on 1 January 2020, so a file stamped with the
    // time of the restore would be years off.
    const struct timespec newYear2020[2] = {{0, UTIME_OMIT}, {1577880000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (home.songs() / "1.w").c_str(), newYear2020, 0), 0);
    const auto saved = snapshot(home.songs());
    const auto lookup = db.lookup();

    EXPECT_FALSE(db.backupZipExists());
    ASSERT_TRUE(db.backupZipCreate());
    EXPECT_TRUE(db.backupZipExists());
    const auto entries = listArchive(backupPath());
    ASSERT_EQ(entries.size(), saved.size());
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(saved.count(e.name));
        EXPECT_EQ(e.info.compression_method, static_cast<uLong>(Z_DEFLATED));
        EXPECT_LE(std::abs(entryTime(e.info) - modificationTime(home.songs() / e.name)), 2)
            << "entries carry their file's time, to the zip format's two seconds";
    }
    const std::time_t waveformTime = modificationTime(home.songs() / "1.w");

    // One file missing, one changed, one extra and a different cache in memory: the restore has to
    // undo all four.
    fs::remove(home.songs() / "2.s");
    writeBytes(home.songs() / "1.w", "changed");
    writeBytes(home.songs() / "9.s", "new since the backup");
    db.setLookup({{"9", 99.0f}});

    ASSERT_TRUE(db.backupZipRestore());
    EXPECT_EQ(orbel::test::changes(saved, snapshot(home.songs())), "");
    EXPECT_EQ(db.lookup(), lookup);
    EXPECT_LE(std::abs(modificationTime(home.songs() / "1.w") - waveformTime), 2)
        << "files keep the time the archive gives them";
    for (const auto& e : fs::directory_iterator(home.privateDir()))
        EXPECT_EQ(e.path().filename().string().find(".songsData"), std::string::npos) << e.path();
}

TEST_F(Backup, RestoreWithoutABackupChangesNothing) {
    DJSongsDatabase db;
    fillOldData(db);
    const auto before = snapshot(home.home.path());
    EXPECT_FALSE(db.backupZipRestore());
    EXPECT_EQ(orbel::test::changes(before, snapshot(home.home.path())), "");
}

// The backup sits where the user can replace it, so every entry is checked
// before the old folder is given up.
TEST_F(Backup, HostileOrBrokenArchivesLeaveTheOldDataWhole) {
    // Comes first in the archives built below, so a restore that wrote files while still checking
    // would leave 5.s behind and fail the comparison.
    const Entry good{"5.s", text(3000)};
    const struct {
        const char* what;
        std::function<std::string()> make;
    } cases[] = {
        {"parent folder",
         [&] {
             return makeArchive(scratch, {good, {"../x.s", "x"}});
         }},
        {"absolute path",
         [&] {
             return makeArchive(scratch, {good, {"/x.s", "x"}});
         }},
        {"sub-folder",
         [&] {
             return makeArchive(scratch, {good, {"sub/1.s", "x"}});
         }},
        {"folder entry",
         [&] {
             return makeArchive(scratch, {good, {"sub/", "", S_IFDIR | 0755}});
         }},
        {"hidden name",
         [&] {
             return makeArchive(scratch, {good, {".1.s", "x"}});
         }},
        {"control character",
         [&] {
             return makeArchive(scratch, {good, {"1\x01.s", "x"}});
         }},
        {"symbolic link",
         [&] {
             return makeArchive(scratch, {good, {"1.s", "/etc/passwd", S_IFLNK | 0777}});
         }},
        {"name twice",
         [&] {
             return makeArchive(scratch, {good, {"1.s", "a"}, {"1.s", "b"}});
         }},
        {"100 MiB from a small file",
         [&] {
             return makeArchive(scratch, {good, {"1.w", std::string(1 << 20, '\0'), 0, 100}});
         }},
        {"header says 10 bytes for 1 MiB",
         [&] {
             auto zip = makeArchive(scratch, {good, {"1.w", text(1 << 20)}});
             // Both headers now promise 10 bytes while the stream still inflates to 1048576.
             declareSize(zip, "1.w", 10);
             return zip;
         }},
        {"flipped compressed byte",
         [&] {
             auto zip = makeArchive(scratch, {good, {"1.w", text(100000)}});
             flipCompressedByte(zip, "1.w");
             return zip;
         }},
        {"cut in half",
         [&] {
             auto zip = makeArchive(scratch, {good, {"1.w", noise(10000)}});
             // The central directory lies at the end of a zip file, so this half lacks it.
             return zip.substr(0, zip.size() / 2);
         }},
        {"not a zip", [] { return std::string("SongsMetadata, but not a zip file at all"); }},
    };
    DJSongsDatabase db;
    fillOldData(db);
    // Song 4 has no file in the folder, so a cache rebuilt from disk would differ from this one.
    db.setLookup({{"1", 120.0f}, {"4", 64.0f}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(backupPath(), c.make());
        const auto before = snapshot(home.home.path());
        EXPECT_FALSE(db.backupZipRestore());
        EXPECT_EQ(orbel::test::changes(before, snapshot(home.home.path())), "");
        EXPECT_EQ(db.lookup(), (DJSongsDatabase::Lookup{{"1", 120.0f}, {"4", 64.0f}}));
    }
}

// An unknown extension, a second extension or a 21-digit name is skipped without failing the
// restore, unlike the paths and file types refused above.
TEST_F(Backup, SafeEntriesOfOtherKindsArePassedOver) {
    DJSongsDatabase db;
    fillOldData(db);
    writeBytes(backupPath(), makeArchive(scratch, {{"5.s", "five"},
                                                   {"notes.txt", "n"},
                                                   {"5.x", "x"},
                                                   {"5.s.bak", "b"},
                                                   {"123456789012345678901.w", "long"},
                                                   {"12.w", "wave"}}));
    ASSERT_TRUE(db.backupZipRestore());
    EXPECT_EQ(snapshot(home.songs()), (std::map<std::string, std::string>{{"5.s", "five"}, {"12.w", "wave"}}))
        << "the restore replaces the old folder whole";
    // Record 1 went with the old folder, so 120 can only come from memory.
    EXPECT_EQ(db.lookup().at("1"), 120.0f) << "an archive without a cache keeps the one in memory";
}

// The nested 4.s and the link 6.s have names of the same form as 3.s, so only their place and file
// type keep them out.
TEST_F(Backup, OnlyRegularFilesDirectlyInTheFolderAreArchived) {
    DJSongsDatabase db;
    writeBytes(home.songs() / "3.s", "three");
    fs::create_directories(home.songs() / "sub");
    writeBytes(home.songs() / "sub" / "4.s", "four");
    writeBytes(scratch / "outside.s", "outside");
    fs::create_symlink(scratch / "outside.s", home.songs() / "6.s");
    ASSERT_TRUE(db.backupZipCreate());
    const auto entries = listArchive(backupPath());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "3.s");
}

TEST_F(Backup, AFailedBackupKeepsTheOldOne) {
    DJSongsDatabase db;
    fillOldData(db);
    ASSERT_TRUE(db.backupZipCreate());
    const std::string old = readBytes(backupPath());
    // Noise does not shrink, so the new archive needs more than 1 MiB and cannot fit into 256 KiB.
    writeBytes(home.songs() / "7.w", noise(1 << 20));
    {
        orbel::test::SmallDisk full(256 * 1024);
        EXPECT_FALSE(db.backupZipCreate());
    }
    EXPECT_EQ(readBytes(backupPath()), old);
    EXPECT_EQ(snapshot(home.documents()).size(), 1u) << "no temporary archive left behind";
}

TEST_F(Backup, AFullDiskDuringRestoreLeavesTheOldData) {
    DJSongsDatabase db;
    fillOldData(db);
    // Written before the disk is made small, since the archive itself exceeds 256 KiB. The first
    // entry would fit and the second would not.
    writeBytes(backupPath(), makeArchive(scratch, {{"5.s", "five"}, {"5.w", noise(1 << 20)}}));
    const auto before = snapshot(home.home.path());
    {
        orbel::test::SmallDisk full(256 * 1024);
        EXPECT_FALSE(db.backupZipRestore());
    }
    EXPECT_EQ(orbel::test::changes(before, snapshot(home.home.path())), "");
}

// Each entry inflates to 800 bytes, so 799 per entry or 1599 in all is one byte short, while 800
// and 1600 just fit. Noise takes slightly more than 800 bytes once deflated, so counting
// compressed bytes would refuse the last case.
TEST_F(Backup, LimitsCountTheBytesInflated) {
    const fs::path songs = home.songs();
    const fs::path archive = scratch / "limits.zip";
    writeBytes(archive, makeArchive(scratch, {{"1.w", noise(800)}, {"2.w", noise(800)}}));
    writeBytes(songs / "old.s", "old");
    const struct {
        songs::RestoreLimits limits;
        bool restored;
    } cases[] = {
        {{799, 10000}, false},
        {{800, 1599}, false},
        {{800, 1600}, true},
    };
    // The successful case has to come last because it removes old.s, which the failing ones expect
    // to find.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.limits.perEntry) + " per entry, " + std::to_string(c.limits.total) + " in all");
        EXPECT_EQ(songs::RestoreBackup(archive, songs, c.limits), c.restored);
        EXPECT_EQ(fs::exists(songs / "old.s"), !c.restored);
    }
}
