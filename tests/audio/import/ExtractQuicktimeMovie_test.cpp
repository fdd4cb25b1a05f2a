/*
 * Builds small QuickTime movies in memory, writes them to a temporary folder and checks that
 * ExtractQuicktimeMovie copies exactly the payload of the "mdat" atom to the output file. The
 * helpers assemble atoms from a size, a four-letter type and a payload, and can also write sizes
 * that do not match the content. A failed or aborted extraction must return false and leave the
 * folder with nothing but the input.
 */
#include "audio/import/ExtractQuicktimeMovie.h"

#include <gtest/gtest.h>

#include "SongMaker.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Big-endian, and only the low 32 bits are kept, so a 64-bit size is written by calling this for
// the upper half and then the lower half.
std::string be32(std::uint64_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// The size counts its own 8-byte header: a payload of 5000 bytes is written with size 5008.
std::string atom(char const* type, std::string const& payload) { return be32(payload.size() + 8) + type + payload; }

// A 32-bit size of 1 announces that the real size follows the type as 64 bits, making the header
// 16 bytes long. Leaving size at 0 computes the true value; another value is written as given,
// which lets a test state a wrong one.
std::string largeAtom(char const* type, std::string const& payload, std::uint64_t size = 0) {
    if (size == 0) {
        size = payload.size() + 16;
    }
    return be32(1) + type + be32(size >> 32) + be32(size & 0xffffffffu) + payload;
}

// The bytes run 7, 138, 13 and so on. As 131 is odd, 256 bytes in a row hold each value once, so a
// copy that starts a few bytes early or late does not compare equal.
std::string payloadOf(std::size_t bytes) {
    std::string payload(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i) {
        payload[i] = static_cast<char>((i * 131 + 7) & 0xff);
    }
    return payload;
}

}  // namespace

TEST(ExtractQuicktimeMovie, CopiesTheDataAtomPayload) {
    // That is two full pieces and a last one of 45200 bytes, so the short final read is covered
    // too.
    std::string const payload = payloadOf(250000);  // several 102400-byte pieces
    // The s suffix keeps the zero bytes; as a plain C string the payload would end after "qt  ".
    std::string const ftyp = atom("ftyp", "qt  \0\0\0\0qt  "s);
    struct Case {
        char const* what;
        std::string movie;
    } const cases[] = {
        {"after ftyp and an 8-byte wide atom", ftyp + atom("wide", "") + atom("mdat", payload) + atom("moov", "x")},
        {"with a 64-bit size", ftyp + largeAtom("mdat", payload) + atom("moov", "x")},
        {"a size of 0 runs to the end of the file", ftyp + be32(0) + "mdat" + payload},
        {"after a 64-bit free atom", ftyp + largeAtom("free", "0123") + atom("mdat", payload)},
    };
    orbel::test::TempFolder folder("extract");
    for (auto const& c : cases) {
        orbel::test::writeBytes(folder.path() / "in.mov", c.movie);
        // Without this, a row that wrote nothing could pass on the output of the row before.
        fs::remove(folder.path() / "out.mp3");
        EXPECT_TRUE(ExtractQuicktimeMovie(folder.path() / "in.mov", folder.path() / "out.mp3")) << c.what;
        EXPECT_EQ(orbel::test::readBytes(folder.path() / "out.mp3"), payload) << c.what;
    }
}

TEST(ExtractQuicktimeMovie, CorruptOrIncompleteMoviesFailAndWriteNothing) {
    std::string const payload = payloadOf(5000);
    std::string const ftyp = atom("ftyp", "qt  ");
    // Each movie breaks one rule of the atom chain. The data atom that is cut short claims 1000
    // bytes more than follow it: 5000 + 1008 instead of 5000 + 8.
    struct Case {
        char const* what;
        std::string movie;
    } const cases[] = {
        {"no data atom", ftyp + atom("moov", "x")},
        {"an empty file", ""},
        {"a size below 8", ftyp + be32(4) + "free" + atom("mdat", payload)},
        {"a size of 0 before the data", ftyp + be32(0) + "free" + atom("mdat", payload)},
        {"a 64-bit size below 16", ftyp + largeAtom("mdat", payload, 12)},
        {"a 64-bit size cut short", ftyp + be32(1) + "mdat" + "\0\0"s},
        {"an atom past the end of the file", ftyp + be32(100000) + "free" + atom("mdat", payload)},
        {"a data atom cut short", ftyp + be32(payload.size() + 1008) + "mdat" + payload},
        {"a header cut short", ftyp + "\0\0"s},
    };
    orbel::test::TempFolder folder("extract-bad");
    for (auto const& c : cases) {
        orbel::test::writeBytes(folder.path() / "in.mov", c.movie);
        EXPECT_FALSE(ExtractQuicktimeMovie(folder.path() / "in.mov", folder.path() / "out.mp3")) << c.what;
        EXPECT_FALSE(fs::exists(folder.path() / "out.mp3")) << c.what;
    }
    EXPECT_FALSE(ExtractQuicktimeMovie(folder.path() / "missing.mov", folder.path() / "out.mp3"));
    // Counting the entries also catches a partial copy left under some other name than out.mp3.
    std::size_t left = 0;
    for ([[maybe_unused]] auto const& entry : fs::directory_iterator(folder.path())) {
        ++left;
    }
    EXPECT_EQ(left, 1u) << "only the movie stays";
}

TEST(ExtractQuicktimeMovie, AbortRemovesThePartialCopy) {
    orbel::test::TempFolder folder("extract-abort");
    orbel::test::writeBytes(folder.path() / "in.mov", atom("ftyp", "qt  ") + atom("mdat", payloadOf(400000)));
    // The callback answers false three times and true on the fourth call. The payload of 400000
    // bytes fills three pieces of 102400 and part of a fourth, so the copy has begun but is not
    // complete when it is told to stop.
    int pieces = 0;
    EXPECT_FALSE(
        ExtractQuicktimeMovie(folder.path() / "in.mov", folder.path() / "out.mp3", [&] { return ++pieces > 3; }));
    EXPECT_FALSE(fs::exists(folder.path() / "out.mp3"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}
