/*
 * Builds songs with false headers, glued streams, jumping time stamps, excessive lengths or
 * playlist text, and checks that the reader plays each or refuses it with the expected message.
 * The helpers encode good files, then change their bytes in memory; the test saves each result,
 * opens it under a time limit and reads it whole if it opens. A file watch on a separate folder
 * tells whether opening a song led to a file that the song merely names. The in-memory reader is
 * checked last, against its own limit on length.
 */
#include "pymo/AudioFile.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/decoder/AudioEncoder.h"
#include "pymo/AudioFileBuffered.h"

using namespace orbel::test;
namespace fs = std::filesystem;

namespace {

using Bytes = std::string;

Bytes Load(fs::path const& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Save(fs::path const& p, Bytes const& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Leaves the encoded file at the path as well as returning its bytes. A failed encode is reported
// but does not stop the test.
Bytes Encoded(fs::path const& p, AudioFormat f, std::vector<float> const& s, int channels, int rate,
              char const* options = nullptr) {
    EXPECT_EQ(EncodeAudio(p, f, s, channels, rate, options), "");
    return Load(p);
}

std::uint32_t U32(Bytes const& b, std::size_t at, bool big) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        // The step through unsigned char keeps bytes from 0x80 up from being sign-extended over
        // the others: 44 AC 00 00, low byte first, gives 0xAC44 = 44100.
        auto const byte = static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]));
        v |= big ? byte << (24 - 8 * i) : byte << (8 * i);
    }
    return v;
}

// Overwrites four bytes in place, which must already exist; the string does not grow.
void PutU32(Bytes& b, std::size_t at, std::uint32_t v, bool big) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<char>(big ? v >> (24 - 8 * i) : v >> (8 * i));
}

// A WAV whose header states another sample rate than it was written at.
Bytes WithRate(Bytes wav, std::uint32_t rate) {
    std::size_t at = 12;
    while (at + 8 <= wav.size() && wav.compare(at, 4, "fmt ") != 0)
        at += 8 + U32(wav, at + 4, false);
    // Past the chunk's 8-byte header come two bytes of format and two of channel count, then the
    // sample rate, at 12, and the bytes per second, at 16.
    PutU32(wav, at + 12, rate, false);
    // Four bytes a frame assumes 16-bit stereo. The largest rate used, 508000000, gives
    // 2032000000, which still fits in 32 bits.
    PutU32(wav, at + 16, rate * 4, false);
    return wav;
}

// An .m4a without edit list whose sample table makes the time stamps jump by
// 0x70000000 ticks (13 hours), three times, between packets that follow each other.
Bytes WithTimeStampJumps(Bytes m4a) {
    // Offsets of the boxes around the spot being searched, outermost first. When the table is
    // found they are left in place, so they are just the boxes whose sizes must grow with it.
    std::vector<std::size_t> parents;
    std::function<std::size_t(std::size_t, std::size_t)> find = [&](std::size_t from, std::size_t to) -> std::size_t {
        for (std::size_t at = from; at + 8 <= to;) {
            std::uint32_t const size = U32(m4a, at, true);
            // A box is at least its 8-byte header. Smaller sizes end the search at this level; a
            // size of 0 would otherwise loop here for ever.
            if (size < 8)
                break;
            std::string const type = m4a.substr(at + 4, 4);
            if (type == "stts")
                return at;
            if (type == "moov" || type == "trak" || type == "mdia" || type == "minf" || type == "stbl") {
                parents.push_back(at);
                if (std::size_t found = find(at + 8, at + size); found != std::string::npos)
                    return found;
                // The table was not in this box, so its size must not be changed later.
                parents.pop_back();
            }
            at += size;
        }
        return std::string::npos;
    };
    std::size_t const stts = find(0, m4a.size());
    EXPECT_NE(stts, std::string::npos);
    std::uint32_t packets = 0;
    // The entry count is at 12 and the entries follow from 16, each with a packet count and a
    // duration. Adding up the counts gives the packets the new table must cover.
    for (std::uint32_t e = 0, n = U32(m4a, stts + 12, true); e < n; ++e)
        packets += U32(m4a, stts + 16 + 8 * e, true);
    // Room for the size, the type, the version with flags and the entry count, four bytes each;
    // they are filled in once the entries are there.
    Bytes table(16, '\0');
    auto entry = [&](std::uint32_t count, std::uint32_t delta) {
        Bytes e(8, '\0');
        PutU32(e, 0, count, true);
        PutU32(e, 4, delta, true);
        table += e;
    };
    // A single step fits in a signed 32-bit number, but the three together make 5637144576 ticks,
    // more than 32 bits can hold.
    std::uint32_t const step = 0x70000000u;
    entry(10, 1024), entry(1, step), entry(10, 1024), entry(1, step), entry(10, 1024), entry(1, step);
    // The entries above cover 3 * (10 + 1) = 33 packets. The rest keep the normal length, so the
    // total matches the packets in the file; with fewer than 33 the subtraction would wrap.
    entry(packets - 33, 1024);
    // 16 bytes and seven entries of 8 make 72.
    PutU32(table, 0, static_cast<std::uint32_t>(table.size()), true);
    table.replace(4, 4, "stts");
    PutU32(table, 12, 7, true);
    std::uint32_t const old = U32(m4a, stts, true);
    // Replacing a table with one entry, 24 bytes, by 72 adds 48. Each enclosing box must grow by
    // the same amount, or its stated size would end before its contents do.
    auto const grow = static_cast<std::uint32_t>(table.size() - old);
    for (std::size_t p : parents)
        PutU32(m4a, p, U32(m4a, p, true) + grow, true);
    m4a.replace(stts, old, table);
    return m4a;
}

// The range must not be empty, as its length is the divisor.
double Rms(std::vector<float> const& s, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Samples are interleaved, and channel ch sounds at (ch + 1) times the frequency, so 440 Hz on the
// left goes with 880 on the right. The amplitude of 0.4 gives an RMS of about 0.28, well above the
// 0.1 asked for later.
std::vector<float> Tone(int frames, int channels, double hz) {
    std::vector<float> s(static_cast<std::size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            s[static_cast<std::size_t>(i * channels + ch)] =
                static_cast<float>(0.4 * std::sin(6.283185307179586 * hz * (ch + 1) * i / 44100.0));
    return s;
}

// The files a watch on `folder` saw opened since it was made.
class OpenWatch {
public:
    // Non-blocking, so that reading an empty queue returns at once instead of waiting for the next
    // event.
    explicit OpenWatch(fs::path const& folder) : mFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(mFd, folder.c_str(), IN_OPEN);
    }
    ~OpenWatch() { ::close(mFd); }
    // Empties the queue, so a second call reports just what was opened since the first; an empty
    // string means nothing was.
    std::string Opened() {
        std::string names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(mFd, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;) {
                auto const* e = reinterpret_cast<inotify_event const*>(p);
                // An event without a name concerns the watched folder itself and is written as
                // ".".
                names += (e->len > 0 ? std::string(e->name) : std::string(".")) + ";";
                // Records vary in length: len counts the name with its padding, so this lands on
                // the next record.
                p += sizeof(inotify_event) + e->len;
            }
        return names;
    }

private:
    int mFd;
};

struct DamagedCase {
    char const* name;
    Bytes bytes;
    // An empty string means the open failure is printed alone, with no second line.
    char const* refusal;  // the reader's sentence after the open failure, or null when it opens
    double seconds;       // the length when it opens
};

// Songs a user can have on disk without meaning harm: each is read whole or
// refused with a sentence saying why, quickly, and opens no other file.
TEST(AudioFile, DamagedAndHostileSongs) {
    TempFolder dir;
    fs::create_directory(dir / "named");
    // Encoded writes this file and reads it back before Save is entered, so Save rewrites the same
    // bytes and does not truncate a file still to be read.
    Save(dir / "named" / "segment.wav",
         Encoded(dir / "named" / "segment.wav", AudioFormat::WavS16, Tone(4410, 2, 440), 2, 44100));
    auto const wav = Encoded(dir / "w.wav", AudioFormat::WavS16, Tone(44100, 2, 440), 2, 44100);
    auto const mono = Encoded(dir / "m.mp3", AudioFormat::Mp3, Tone(44100, 1, 440), 1, 44100);
    auto const stereo = Encoded(dir / "s.mp3", AudioFormat::Mp3, Tone(44100, 2, 660), 2, 44100);
    auto const m4a = Encoded(dir / "e.m4a", AudioFormat::M4a, Tone(44100, 2, 440), 2, 44100, "use_editlist=0");
    // 13.7 hours of silence at 1000 Hz: a few hundred kilobytes of FLAC.
    auto const endless = Encoded(dir / "l.flac", AudioFormat::Flac, std::vector<float>(49'320'000), 1, 1000);
    // 601 seconds, one more than the ten minutes allowed in memory.
    auto const overlong = Encoded(dir / "o.wav", AudioFormat::WavS16, std::vector<float>(601'000), 1, 1000);
    // Names a real audio file by its full path, so a reader that followed the list would open it
    // and show up in the watch.
    std::string const playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" +
                                 (dir / "named" / "segment.wav").string() +
                                 "\n#EXTINF:1,\n../named/segment.wav\n#EXT-X-ENDLIST\n";
    char const* const badRate = "Unable to play a sample rate outside 1000 to 384000 Hz";

    std::vector<DamagedCase> const cases = {
        {"glued mono then stereo.mp3", mono + stereo, nullptr, 2.0},
        {"glued stereo then mono.mp3", stereo + mono, nullptr, 2.0},
        {"claims 7 Hz.wav", WithRate(wav, 7), badRate, 0},
        {"claims 999 Hz.wav", WithRate(wav, 999), badRate, 0},
        {"claims 508 MHz.wav", WithRate(wav, 508'000'000), badRate, 0},
        {"time stamps jump years.m4a", WithTimeStampJumps(m4a), nullptr, 1.0},
        {"longer than a deck holds.flac", endless,
         "Unable to play a song longer than a deck holds (13.5 hours at 44100 Hz)", 0},
        {"a stream playlist.mp3", playlist, "", 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const path = dir / c.name;
        Save(path, c.bytes);
        // Made after the song was saved, and on the subfolder alone, so opening the song itself
        // does not count.
        OpenWatch watch(dir / "named");
        Pymo::AudioFile file;
        auto const begin = std::chrono::steady_clock::now();
        testing::internal::CaptureStdout();
        bool const opened = file.Open(path.c_str());
        std::string const out = testing::internal::GetCapturedStdout();
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
        EXPECT_EQ(watch.Opened(), "") << "no other file is opened";
        if (c.refusal != nullptr) {
            EXPECT_FALSE(opened);
            std::string const message = "Unable to initialize with audio file " + path.string() + "\n";
            // Tests the first character: an empty refusal expects the plain message, any other
            // adds its sentence on a line of its own.
            EXPECT_EQ(out, *c.refusal ? message + c.refusal + "\n" : message);
            continue;
        }
        ASSERT_TRUE(opened) << out;
        EXPECT_NEAR(static_cast<double>(file.DurationFrames()) / 44100.0, c.seconds, 0.1);
        // Read whole: sound all along, in both channels.
        auto const frames = static_cast<std::size_t>(file.DurationFrames());
        std::vector<float> left(frames), right(frames);
        float* outs[2] = {left.data(), right.data()};
        // The song is read in one call, so the scratch must hold all its frames.
        file.SetMaxFrames(static_cast<int>(frames));
        ASSERT_TRUE(file.Read(outs, 0, frames, false));
        for (std::size_t part = 0; part < 4; ++part) {
            // Leaves out 2000 frames at each end of a quarter, so a short gap at a seam or edge
            // does not count: of 88200 frames the first quarter checks 2000 to 20050. A lost half
            // of a glued song or a silent channel still fails.
            std::size_t const from = part * frames / 4 + 2000, to = (part + 1) * frames / 4 - 2000;
            EXPECT_GT(Rms(left, from, to), 0.1) << "quarter " << part;
            EXPECT_GT(Rms(right, from, to), 0.1) << "quarter " << part;
        }
    }

    // In memory only what a click or a pad sample needs.
    Save(dir / "overlong.wav", overlong);
    Pymo::AudioFileBuffered buffered;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(buffered.Open((dir / "overlong.wav").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unable to hold more than 10 minutes of audio in memory: " + (dir / "overlong.wav").string() + "\n");
    // The refused file leaves nothing behind in the reader.
    EXPECT_EQ(buffered.DurationFrames(), 0u);
}

}  // namespace
