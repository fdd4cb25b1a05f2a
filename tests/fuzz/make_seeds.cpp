// Writes the fuzz targets' seed inputs, made by the same code the tests use
// for their fixtures: make_seeds <folder> gives <folder>/<target>/<seed>.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/analysis/DspEnginePreanalysis.h"
#include "foundation/xml/XmlArchiver.h"
#include "platform/decoder/AudioEncoder.h"
#include "platform/defaults/Value.h"

namespace fs = std::filesystem;
using platform::Value;

namespace {

// Writes the bytes as given, without line-end conversion, over any earlier file. The result is
// false if the file could not be opened or the stream reported a failed write.
bool put(fs::path const& file, std::string const& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

// The low 32 bits of v, highest byte first: 608 gives 00 00 02 60. Building the string from single
// characters keeps the zero bytes.
std::string be32(std::uint64_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
// A QuickTime atom: size, type, payload. The size counts its own eight header bytes, so an empty
// payload gives 8 and 600 bytes give 608. type must have exactly four characters for that to hold.
std::string atom(char const* type, std::string const& payload) { return be32(payload.size() + 8) + type + payload; }

bool plists(fs::path const& dir) {
    Value::Dictionary defaults{{"BadAppTermination", Value(true)},
                               {"viewLockMode", Value(false)},
                               {"viewLockLandscape", Value(3)},
                               {"AppleLanguages", Value(Value::Array{Value("en"), Value("fr")})}};
    // With the dictionary above, this takes the writer through booleans, integers, reals, strings,
    // data, dates and nested containers. The text needs both UTF-8 and escaping.
    Value::Dictionary every{{"real", Value(120.5)},
                            {"text", Value("Caf\xC3\xA9 & <bar>")},
                            {"data", Value(Value::Data{0, 1, 255})},
                            {"date", Value(Value::Date{600000000})},
                            {"nested", Value(Value::Dictionary{{"list", Value(Value::Array{Value(-1), Value(2.0)})}})}};
    // The first file that fails stops the chain, and main then ends the run.
    return put(dir / "defaults.plist", platform::ToPlistXml(Value(defaults))) &&
           put(dir / "every-kind.plist", platform::ToPlistXml(Value(every)));
}

bool chunks(fs::path const& dir) {
    DspEnginePreanalysis grid;
    // Even steps of 22050; at 44100 frames a second that is half a second, which agrees with the
    // tempo of 120 passed below.
    std::vector<int> beats{0, 22050, 44100, 66150, 88200};
    grid.LoadBeats(120.0f, beats);
    if (!grid.Save((dir / "beats.b").c_str()))
        return false;
    std::string news;
    std::string advisory;
    // Escaped by hand, since the writer copies content unchanged.
    CXXmlArchiver::addXmlChunkWithString(advisory, "title", "A &amp; B");
    CXXmlArchiver::addXmlChunkWithInteger(advisory, "id", 7);
    // The same advisory goes in twice, which gives a reader that enumerates elements a repeated
    // name to walk through.
    CXXmlArchiver::addXmlChunkWithString(news, "advisory", advisory);
    CXXmlArchiver::addXmlChunkWithString(news, "advisory", advisory);
    CXXmlArchiver::addXmlChunkWithFloat(news, "expires", 0.5f);
    std::string reply;
    CXXmlArchiver::addXmlChunkWithString(reply, "news", news);
    // The waveform bytes need their length of 5 spelled out, because the first one is zero and
    // would end a C string at once.
    return put(dir / "news.xml", "<?xml version=\"1.0\"?><!-- reply -->" + reply) &&
           put(dir / "waveform.w", std::string("\x00\x10\x7f\xff\x40", 5));
}

bool movies(fs::path const& dir) {
    // The length is explicit because of the four zero bytes in the middle: 4 + 4 + 4 = 12.
    std::string const ftyp = atom("ftyp", std::string("qt  \0\0\0\0qt  ", 12));
    std::string const payload(600, '\x5a');
    // A size field of 1 means that the real size follows the type as 64 bits, written here as a
    // zero high half and the low half. The header is then 16 bytes long, so the size is 600 + 16 =
    // 616.
    std::string const wide = be32(1) + "mdat" + be32(0) + be32(payload.size() + 16) + payload;
    // Three ways to give the length of mdat: a plain 32-bit size, the 64-bit form, and a size of
    // 0, which means that the atom runs to the end of the file.
    return put(dir / "plain.mov", ftyp + atom("wide", "") + atom("mdat", payload) + atom("moov", "x")) &&
           put(dir / "wide.mov", ftyp + wide) && put(dir / "to-the-end.mov", ftyp + be32(0) + "mdat" + payload);
}

bool songs(fs::path const& dir) {
    using namespace orbel::test;
    for (auto const& info : AllAudioFormats()) {
        for (int channels : {1, 2}) {
            // Opus does not work at 44100, so it gets 48000.
            int const rate = info.format == AudioFormat::Opus ? 48000 : 44100;
            // A tenth of a second, 4410 or 4800 frames, which keeps the seeds small.
            auto const signal = TestSignal(rate / 10, channels, rate);
            // The channel count is part of the name, or the stereo file would replace the mono
            // one.
            fs::path const file = dir / (std::string(info.name) + "-" + std::to_string(channels) + info.extension);
            // An empty string means success; otherwise it holds the reason, printed below.
            std::string const error = EncodeAudio(file, info.format, signal, channels, rate);
            if (!error.empty()) {
                std::fprintf(stderr, "make_seeds: %s: %s\n", file.c_str(), error.c_str());
                return false;
            }
        }
    }
    return true;
}

// Request heads as browsers and curl send them, and a few a peer might.
bool requests(fs::path const& dir) {
    // Besides ordinary requests there is one with bare LF line ends, one with a body, and one
    // whose path mixes an encoded letter, an encoded "../", an encoded zero byte and a plain plus
    // sign.
    return put(dir / "page.txt",
               "GET / HTTP/1.1\r\nHost: 192.168.1.5:5555\r\nUser-Agent: curl/7.88.1\r\nAccept: */*\r\n\r\n") &&
           put(dir / "file.txt", "GET /home/dj/.local/share/orbeldj/performance/My%20Mix.m4a HTTP/1.1\r\n\r\n") &&
           put(dir / "bare-lf.txt", "GET /any/thing/ HTTP/1.0\n\n") &&
           put(dir / "post.txt", "POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc") &&
           put(dir / "escapes.txt", "GET /a%C3%A9%2e%2e%2F%00+b HTTP/1.1\r\n\r\n");
}

// Upload form bodies as browsers send them; the first byte picks the piece sizes.
bool uploads(fs::path const& dir) {
    std::string const b = "------WebKitFormBoundaryq1w2e3r4";
    // Builds a body with two parts, the file and the transfer field. Each delimiter line is two
    // dashes followed by the boundary, whose own leading dashes come on top, and the last one ends
    // in two more dashes.
    auto form = [&](std::string const& name, std::string const& bytes) {
        return "--" + b + "\r\nContent-Disposition: form-data; name=\"song\"; filename=\"" + name +
               "\"\r\nContent-Type: audio/wav\r\n\r\n" + bytes + "\r\n--" + b +
               "\r\nContent-Disposition: form-data; name=\"transfer\"\r\n\r\nSTART TRANSFER\r\n--" + b + "--\r\n";
    };
    // File content that looks like the end of the part: a line break and the first ten characters
    // of the boundary, which then breaks off, and a lone CR just before the real delimiter. All of
    // it belongs to the file.
    std::string const tricky = "RIFF\r\n--" + b.substr(0, 10) + "\r\n\r\n-\r";
    // The later seeds bend the form: an empty file name with no content, a body without the
    // transfer field, and a part that has no headers and no closing delimiter.
    return put(dir / "form", "\x07" + form("kick.wav", "RIFF0123456789")) &&
           put(dir / "tricky", "\x04" + form("C:\\x\\kick.wav", tricky)) &&
           put(dir / "empty-name", "\x01" + form("", "")) &&
           put(dir / "only-file",
               "\x09--" + b + "\r\nContent-Disposition: form-data; name=\"song\"; filename=\"a.mp3\"\r\n\r\nID3\r\n--" +
                   b + "--\r\n") &&
           put(dir / "short-head", "\x02--" + b + "\r\n\r\nxx");
}

// Frame files as the knob caches write them: the 28-byte header, then frames.
bool frames(fs::path const& dir) {
    // Lowest byte first, the reverse of be32: 8 gives 08 00 00 00.
    auto le32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto file = [&](std::uint32_t w, std::uint32_t h, std::uint32_t count) {
        // Four bytes to a pixel: 8 by 8 gives rows of 32 bytes and frames of 256, so knob.bin is
        // 28 + 3 * 256 = 796 bytes long.
        std::uint32_t const row = 4 * w, frame = row * h;
        return le32(1) + le32(w) + le32(h) + le32(count) + le32(frame) + le32(row) + le32(0x2002) +
               std::string(std::size_t(frame) * count, '\x7f');
    };
    // empty.bin is a header with no frames. short.bin would be 28 + 2 * 128 = 284 bytes but is cut
    // at 100, so its header is whole and promises more than the file holds.
    return put(dir / "knob.bin", file(8, 8, 3)) && put(dir / "empty.bin", file(4, 4, 0)) &&
           put(dir / "short.bin", file(16, 2, 2).substr(0, 100));
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong call returns 2, which keeps it apart from the 1 of a failed seed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <folder>\n");
        return 2;
    }
    fs::path const root(argv[1]);
    // Pairs each target's folder name with the function that fills it. A new target needs a row
    // here, or its seeds are not written.
    struct {
        char const* target;
        bool (*make)(fs::path const&);
    } const sets[] = {{"plist", plists},        {"xml_chunk", chunks},          {"quicktime", movies},
                      {"decoder", songs},       {"download_request", requests}, {"upload_multipart", uploads},
                      {"mapped_frames", frames}};
    for (auto const& set : sets) {
        fs::path const dir = root / set.target;
        std::error_code ec;
        // A folder that already exists is no error, so the program accepts the output folder of an
        // earlier run.
        fs::create_directories(dir, ec);
        // The first failure ends the run; seeds already written stay where they are.
        if (ec || !set.make(dir)) {
            std::fprintf(stderr, "make_seeds: cannot make the %s seeds in %s\n", set.target, dir.c_str());
            return 1;
        }
    }
    return 0;
}
