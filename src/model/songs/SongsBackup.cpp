/*
 * Packs the regular files of one folder into a zip, and unpacks such a zip into a folder. A backup
 * streams each file through minizip into a temporary file beside the archive, syncs it and renames
 * it into place. A restore reads each entry raw and runs zlib itself, so that output is counted
 * against the limits as it appears; it fills a staging folder, which is exchanged with the real
 * one only when the walk over the entries has succeeded. Descriptors and the zip reader are closed
 * by destructors, so early returns need not close them.
 */
#include "model/songs/SongsBackup.h"

#include "model/songs/SongValues.h"
#include "platform/files/AtomicWrite.h"
#include "platform/files/Exchange.h"
#include "platform/files/Names.h"
#include "platform/files/SafeRemove.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace songs {
namespace {

// Size of the read and inflate buffers; it keeps every count well inside the 32-bit lengths that
// zlib and minizip take.
constexpr std::size_t kChunk = 64 * 1024;

// Owns one file descriptor and closes it on destruction; -1 stands for none. Copying is deleted
// because two owners would close the same number twice, the second time perhaps hitting a
// descriptor opened since.
class Fd {
public:
    explicit Fd(int fd = -1) : mFd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return mFd; }
    bool valid() const { return mFd >= 0; }
    void reset() {
        if (mFd >= 0)
            ::close(mFd);
        // Forget the number, so that the destructor does not close it again after an explicit
        // reset.
        mFd = -1;
    }

private:
    int mFd;
};

// A rename is recorded in the folder's own data, so the folder is synced as well to make it last
// through a power loss. This is best effort: by then the rename has happened, and a failure is not
// reported.
void syncFolder(const fs::path& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get());
}

// Names of the regular files directly in the folder, in name order; links
// and sub-folders are passed over.
std::vector<std::string> regularFilesIn(int folderFd) {
    std::vector<std::string> names;
    // closedir also closes the descriptor it works on, so it gets a duplicate and the caller's
    // stays open.
    int dup = ::dup(folderFd);
    DIR* dir = dup >= 0 ? ::fdopendir(dup) : nullptr;
    if (dir == nullptr) {
        if (dup >= 0)
            ::close(dup);
        return names;
    }
    while (struct dirent* e = ::readdir(dir)) {
        struct stat st {};
        // Judges the entry itself and not what a link points to. "." and ".." drop out here too,
        // being folders.
        if (::fstatat(folderFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    // readdir gives no fixed order; sorting makes backups of the same files list them alike.
    std::sort(names.begin(), names.end());
    return names;
}

// Streams one file into the zip as a deflated entry under its bare name. After a false return the
// caller gives up the whole archive.
bool addHierToZip(zipFile zip, int folderFd, const std::string& name) {
    Fd fd(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    // The name was listed earlier and may stand for something else by now, so the opened
    // descriptor is checked again; O_NOFOLLOW refuses a link put in its place.
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    zip_fileinfo info{};
    struct tm local {};
    const time_t mtime = st.st_mtim.tv_sec;
    if (::localtime_r(&mtime, &local) != nullptr) {
        info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
        info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
        info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
        info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
        info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
        // minizip takes the full year while struct tm counts from 1900, so 124 becomes 2024.
        // Months run from 0 to 11 in both.
        info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    }
    // A size from 0xffffffff up does not fit the classic 32-bit zip fields, and room for the wider
    // ones has to be asked for when the entry is opened.
    const int zip64 = st.st_size >= 0xffffffffLL ? 1 : 0;
    if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, zip64) != ZIP_OK)
        return false;
    std::vector<unsigned char> buffer(kChunk);
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        // A signal interrupted the read before any byte came, which is no error of the file.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(n)) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    // The entry is closed even after a failed read or write, so that zipClose finds no entry open;
    // the earlier failure still decides the result.
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

// Inflates the current entry into a new file of the staging folder, counting
// what it inflates against the limits, and checks its size and CRC.
class EntryExtractor {
public:
    EntryExtractor(unzFile zip, int stagingFd, const RestoreLimits& limits, std::uint64_t& total)
        : mZip(zip), mStaging(stagingFd), mLimits(limits), mTotal(total) {}

    // The zip must stand on the entry that info describes. A false return may leave a partial file
    // behind, which goes when RestoreBackup removes the staging folder.
    bool extract(const std::string& name, const unz_file_info64& info) {
        if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
            return false;
        if (info.flag & 1)  // encrypted; our backups never are
            return false;
        // O_EXCL turns a name that already exists into a failure, so no entry can overwrite one
        // written before it.
        Fd out(::openat(mStaging, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out.valid())
            return false;
        int method = 0, level = 0;
        // The last argument asks for raw mode: minizip hands over the bytes as they are stored,
        // and inflating and checking the CRC are left to copy.
        if (unzOpenCurrentFile2(mZip, &method, &level, 1) != UNZ_OK)
            return false;
        const bool ok = copy(out.get(), info.compression_method == Z_DEFLATED, info);
        const bool closed = unzCloseCurrentFile(mZip) == UNZ_OK;
        if (!ok || !closed)
            return false;
        // Comes after the last write, since writing would move the time again.
        setModificationTime(out.get(), info.tmu_date);
        return true;
    }

private:
    // Reads the raw bytes in chunks, inflates them where needed and passes the output to emit. A
    // stored entry has no end mark of its own, so `ended` starts true for it; a deflated one has
    // to reach Z_STREAM_END.
    bool copy(int out, bool deflated, const unz_file_info64& info) {
        std::vector<unsigned char> in(kChunk), inflated(kChunk);
        z_stream stream{};
        // Negative window bits mean bare deflate data without a zlib header or trailer, which is
        // how a zip holds it.
        if (deflated && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return false;
        std::uint64_t size = 0;
        uLong crc = crc32(0, nullptr, 0);
        bool ended = !deflated;
        bool ok = true;
        while (ok) {
            const int n = unzReadCurrentFile(mZip, in.data(), static_cast<unsigned>(in.size()));
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            if (!deflated) {
                ok = emit(out, in.data(), static_cast<std::size_t>(n), size, crc);
                continue;
            }
            if (ended)
                continue;  // bytes after the end of the stream carry nothing
            stream.next_in = in.data();
            stream.avail_in = static_cast<uInt>(n);
            // One chunk of input can fill many output buffers: at deflate's best ratio of about
            // 1000 to 1, 64 KiB grows to some 64 MB. Emitting a buffer at a time lets the limits
            // stop it early.
            while (ok && stream.avail_in > 0 && !ended) {
                stream.next_out = inflated.data();
                stream.avail_out = static_cast<uInt>(inflated.size());
                const int z = inflate(&stream, Z_NO_FLUSH);
                if (z != Z_OK && z != Z_STREAM_END) {
                    ok = false;
                    break;
                }
                ended = z == Z_STREAM_END;
                ok = emit(out, inflated.data(), inflated.size() - stream.avail_out, size, crc);
            }
        }
        if (deflated) {
            // The stream may still hold output once all input is in.
            while (ok && !ended) {
                // With no input left, each round must bring output or end the stream; anything
                // else is a failure, so the loop cannot spin.
                stream.next_in = nullptr;
                stream.avail_in = 0;
                stream.next_out = inflated.data();
                stream.avail_out = static_cast<uInt>(inflated.size());
                const int z = inflate(&stream, Z_NO_FLUSH);
                if (z != Z_OK && z != Z_STREAM_END)
                    ok = false;  // Z_BUF_ERROR: the stream was cut short
                else if (z == Z_OK && stream.avail_out == inflated.size())
                    ok = false;
                else {
                    ended = z == Z_STREAM_END;
                    ok = emit(out, inflated.data(), inflated.size() - stream.avail_out, size, crc);
                }
            }
            // The loops above leave through flags and breaks, not returns, so the inflater's
            // memory is freed here after a failure too.
            inflateEnd(&stream);
        }
        // Cut or altered data shows up here: the stream must have ended, and the length and CRC of
        // what came out must match the entry's header.
        return ok && ended && size == info.uncompressed_size && crc == info.crc;
    }

    bool emit(int out, const unsigned char* p, std::size_t n, std::uint64_t& size, uLong& crc) {
        // Counted before writing, so the chunk that crosses a limit never reaches the disk.
        // Reaching a limit exactly is allowed: with the defaults an entry of 64 MiB passes and one
        // byte more fails.
        size += n;
        mTotal += n;
        if (size > mLimits.perEntry || mTotal > mLimits.total)
            return false;
        crc = crc32(crc, p, static_cast<uInt>(n));
        return platform::files::WriteAll(out, {p, n});
    }

    static void setModificationTime(int fd, const tm_unz& date) {
        struct tm local {};
        local.tm_sec = static_cast<int>(date.tm_sec);
        local.tm_min = static_cast<int>(date.tm_min);
        local.tm_hour = static_cast<int>(date.tm_hour);
        local.tm_mday = static_cast<int>(date.tm_mday);
        local.tm_mon = static_cast<int>(date.tm_mon);
        local.tm_year = static_cast<int>(date.tm_year) - 1900;
        // Zip times are local times without a zone; -1 lets mktime work out whether daylight
        // saving applied on that date.
        local.tm_isdst = -1;
        const time_t when = ::mktime(&local);
        // A date that cannot be converted leaves the file with the time of its writing and does
        // not fail the restore.
        if (when == static_cast<time_t>(-1))
            return;
        // UTIME_OMIT leaves the access time alone; only the second, the modification time, is set.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
        ::futimens(fd, times);
    }

    unzFile mZip;
    int mStaging;
    // The limits and the total belong to the caller and must outlive the extractor. The total runs
    // on from entry to entry, so its limit covers the whole archive.
    const RestoreLimits& mLimits;
    std::uint64_t& mTotal;
};

// Asks twice: first for the length of the name, then again with a buffer that holds it.
std::string entryName(unzFile zip, unz_file_info64& info) {
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return {};
    std::vector<char> buffer(info.size_filename + 1);
    if (unzGetCurrentFileInfo64(zip, &info, buffer.data(), static_cast<uLong>(buffer.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
        return {};
    // Built from the declared length and not up to the first zero byte, so a null inside the name
    // stays visible to the checks that follow.
    return std::string(buffer.data(), info.size_filename);
}

// A link or folder entry, told by the Unix mode in the high half of the
// external attributes.
bool isSpecialEntry(const unz_file_info64& info) {
    // Attributes of 0xA1FF0000 give 0xA1FF, and the mask leaves 0xA000, a symbolic link. Zero
    // means that no Unix mode was recorded, as in the entries CreateBackup writes, and counts as a
    // plain file.
    const auto type = static_cast<mode_t>((info.external_fa >> 16) & S_IFMT);
    return type != 0 && type != S_IFREG;
}

// Stops at the first bad entry. The name, type and duplicate checks come before the filter on song
// file names, so even an entry that would be passed over can fail the archive.
bool extractAll(unzFile zip, int stagingFd, const RestoreLimits& limits) {
    std::set<std::string> seen;
    std::uint64_t total = 0;
    EntryExtractor extractor(zip, stagingFd, limits, total);
    for (int step = unzGoToFirstFile(zip); step != UNZ_END_OF_LIST_OF_FILE; step = unzGoToNextFile(zip)) {
        if (step != UNZ_OK)
            return false;
        unz_file_info64 info{};
        const std::string name = entryName(zip, info);
        if (!platform::files::IsValidLeafName(name) || isSpecialEntry(info) || !seen.insert(name).second)
            return false;
        if (!isSongsDataFileName(name))
            continue;
        if (!extractor.extract(name, info))
            return false;
    }
    // One sync of the whole file system stands in for an fsync of each file, and it must succeed
    // before the folders may be exchanged.
    return ::syncfs(stagingFd) == 0;
}

struct ZipReader {
    unzFile zip;
    ~ZipReader() {
        if (zip != nullptr)
            unzClose(zip);
    }
};

}  // namespace

bool CreateBackup(const fs::path& songsFolder, const fs::path& archive) {
    Fd folder(::open(songsFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return false;
    // Our temporary form, locked for as long as `reserved` is open, so a
    // backup killed half-way is cleared by a later run like any dead write.
    std::string temporary;
    std::error_code error;
    Fd reserved(platform::files::OpenTemporaryBeside(archive, temporary, error));
    if (!reserved.valid())
        return false;
    // minizip opens the reserved file by its path and truncates it in place, so `reserved` still
    // refers to the file being written.
    zipFile zip = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
    bool ok = zip != nullptr;
    if (ok) {
        for (const std::string& name : regularFilesIn(folder.get())) {
            if (!addHierToZip(zip, folder.get(), name)) {
                ok = false;
                break;
            }
        }
        // Needed after a failed entry too, because it frees the handle as well as writing the
        // zip's central directory.
        ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    }
    if (ok) {
        // minizip gives out no descriptor to sync, so the finished file is opened again. Its data
        // must be on disk before the rename, or a crash could leave the archive's name on an
        // incomplete file.
        Fd written(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
        ok = written.valid() && ::fsync(written.get()) == 0;
    }
    if (ok && ::rename(temporary.c_str(), archive.c_str()) != 0)
        ok = false;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(archive.parent_path());
    return true;
}

bool RestoreBackup(const fs::path& archive, const fs::path& songsFolder, const RestoreLimits& limits) {
    ZipReader reader{unzOpen64(archive.c_str())};
    if (reader.zip == nullptr)
        return false;
    // lstat refuses a link standing where the songs folder should be. The mode it reads is used
    // again for the staging folder.
    struct stat old {};
    if (::lstat(songsFolder.c_str(), &old) != 0 || !S_ISDIR(old.st_mode))
        return false;
    const fs::path parent = songsFolder.parent_path();
    // Staging sits in the same parent because two folders can be exchanged only within one file
    // system. mkdtemp fills in the X's in place, so `staging` then holds the real name.
    std::string staging = (parent / ("." + songsFolder.filename().string() + "-restore-XXXXXX")).string();
    if (::mkdtemp(staging.data()) == nullptr)
        return false;
    const std::array<fs::path, 1> roots{parent};
    bool ok = false;
    {
        Fd stagingFd(::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // mkdtemp creates the folder with mode 0700; it is to become the songs folder, so it takes
        // over the old one's permission bits.
        ok = stagingFd.valid() && ::fchmod(stagingFd.get(), old.st_mode & 07777) == 0 &&
             extractAll(reader.zip, stagingFd.get(), limits);
    }
    std::error_code error;
    ok = ok && platform::files::ExchangePaths(staging, songsFolder, error);
    if (ok)
        syncFolder(parent);
    // Holds the old folder after an exchange, the partial one otherwise.
    platform::files::RemoveInside(staging, roots);
    return ok;
}

}  // namespace songs
