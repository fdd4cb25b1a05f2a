/*
 * Walks the atoms of a movie file from its start, hopping from one header to the next by the size
 * each declares, until the first "mdat" turns up. The input stream, by then just past that header,
 * goes to the copy step, which moves the payload in pieces through a temporary file. Both loops
 * poll the abort callback, so a long walk or a long copy can be stopped.
 */
#include "audio/import/ExtractQuicktimeMovie.h"

#include <cstdint>
#include <cstdio>
#include <stdio.h>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr std::uint64_t kPieceBytes = 102400;

// Closes the stream when a File goes out of scope, which covers the early returns below.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Most significant byte first: 00 00 01 00 gives 256. A count above 8 would shift the leading
// bytes out of the result.
std::uint64_t bigEndian(unsigned char const* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// Copies size bytes from in to a hidden file beside the destination, then
// moves it into place.
bool copyPayload(std::FILE* in, std::uint64_t size, std::filesystem::path const& destination,
                 std::function<bool()> const& shouldAbort) {
    std::random_device random;
    std::string name(1, '.');  // appended: GCC 12 sees a false overlap in "." + string
    name += destination.filename().string();
    name += '.';
    name += std::to_string(random());
    name += ".part";
    // The partial file shares the destination's folder, so the final rename stays within one file
    // system and needs no second copy.
    std::filesystem::path const partial = destination.parent_path() / name;
    std::error_code ignored;
    bool ok = true;
    {
        File out(std::fopen(partial.c_str(), "wb"));
        if (!out) {
            return false;
        }
        // A payload smaller than one piece gets a buffer of its own size. With size 0 the loop
        // never runs and an empty file is moved into place.
        std::vector<unsigned char> piece(static_cast<std::size_t>(std::min(size, kPieceBytes)));
        for (std::uint64_t done = 0; ok && done < size;) {
            if (shouldAbort && shouldAbort()) {
                ok = false;
                break;
            }
            // 250000 bytes go as 102400, 102400 and 45200.
            auto const want = static_cast<std::size_t>(std::min(size - done, kPieceBytes));
            // A short read is a truncated movie: what follows would be a hole.
            ok = std::fread(piece.data(), 1, want, in) == want && std::fwrite(piece.data(), 1, want, out.get()) == want;
            done += want;
        }
        ok = ok && std::fflush(out.get()) == 0;
        // fclose stands before "&& ok" so that it runs after a failure too. Its result counts
        // because buffered data may reach the disk only here, and release() keeps the File from
        // closing the stream twice.
        ok = (std::fclose(out.release()) == 0) && ok;
    }
    if (ok) {
        std::filesystem::rename(partial, destination, ignored);
        ok = !ignored;
    }
    // Reached after an abort, a failed read or write, or a failed rename, so no partial file is
    // meant to stay behind.
    if (!ok) {
        std::filesystem::remove(partial, ignored);
    }
    return ok;
}

}  // namespace

int ExtractQuicktimeMovie(std::filesystem::path const& movieURL, std::filesystem::path const& destinationURL,
                          std::function<bool()> const& shouldAbort) {
    File in(std::fopen(movieURL.c_str(), "rb"));
    if (!in) {
        return false;
    }
    std::error_code error;
    std::uint64_t const fileSize = std::filesystem::file_size(movieURL, error);
    if (error) {
        return false;
    }
    std::uint64_t position = 0;  // start of the next atom; only ever grows
    // Fewer than 8 bytes left cannot hold a header, so the walk ends there.
    while (position + 8 <= fileSize) {
        if (shouldAbort && shouldAbort()) {
            return false;
        }
        unsigned char header[16];
        // The seek is absolute because the previous round read only a header and left the stream
        // inside that atom.
        if (::fseeko(in.get(), static_cast<off_t>(position), SEEK_SET) != 0 ||
            std::fread(header, 1, 8, in.get()) != 8) {
            return false;
        }
        std::uint64_t size = bigEndian(header, 4);
        std::uint64_t headerSize = 8;
        bool const isData = header[4] == 'm' && header[5] == 'd' && header[6] == 'a' && header[7] == 't';
        // Size 1 says that the real size is in the 8 bytes after the type, which makes the header
        // 16 bytes long.
        if (size == 1) {
            if (std::fread(header + 8, 1, 8, in.get()) != 8) {
                return false;
            }
            size = bigEndian(header + 8, 8);
            headerSize = 16;
        } else if (size == 0) {
            if (!isData) {
                return false;  // runs to the end of the file without any "mdat" before it
            }
            size = fileSize - position;  // the last atom, up to the end of the file
        }
        // Comparing with the bytes left, instead of adding size to position, cannot overflow. The
        // lower bound makes position grow by at least 8 each round, so the loop ends.
        if (size < headerSize || size > fileSize - position) {
            return false;
        }
        if (isData) {
            // The stream stands at the first payload byte: an atom of size 108 with a short header
            // has 100 bytes to copy.
            return copyPayload(in.get(), size - headerSize, destinationURL, shouldAbort);
        }
        position += size;
    }
    return false;
}
