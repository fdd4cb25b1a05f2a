/*
 * Records interleaved 16-bit stereo to AAC in an M4A file and checks the result by decoding it
 * independently with FFmpeg. The usual order is Open, any number of Write calls, then Finish, and
 * the target name appears only after Finish succeeds. Generated tones are compared with the
 * decoded floats for length, channel order and quality. The failure tests check that a missing
 * folder, an exhausted size limit, a removed folder or an unfinished writer leaves no partial file
 * and no damage to an older one.
 */
#include "platform/encoder/M4aWriter.h"
#include "platform/decoder/Reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <vector>

namespace fs = std::filesystem;
using platform::encoder::M4aWriter;

namespace {

// Samples are kept per channel as floats, while the writer takes them interleaved as 16-bit
// integers.
struct Decoded {
    std::string codec;
    int sampleRate = 0;
    int channels = 0;
    std::int64_t duration = 0;  // in frames, as the edit list gives it
    std::vector<float> left, right;
};

// Decodes the whole file as FFmpeg plays it (edit list applied).
bool Decode(fs::path const& path, Decoded& out) {
    AVFormatContext* format = nullptr;
    // On failure FFmpeg frees the context itself and nothing else is allocated yet, so returning
    // early leaks nothing.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return false;
    bool ok = avformat_find_stream_info(format, nullptr) >= 0;
    int const index = ok ? av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;
    AVCodecContext* codec = nullptr;
    if (index >= 0) {
        AVCodecParameters const* par = format->streams[index]->codecpar;
        AVCodec const* decoder = avcodec_find_decoder(par->codec_id);
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, par);
        ok = avcodec_open2(codec, decoder, nullptr) >= 0;
        out.codec = avcodec_get_name(par->codec_id);
        out.sampleRate = par->sample_rate;
        out.channels = par->ch_layout.nb_channels;
        // Converts from the stream's own time base to units of one sample, so the result can be
        // compared with a frame count directly.
        out.duration = av_rescale_q(format->streams[index]->duration, format->streams[index]->time_base,
                                    AVRational{1, par->sample_rate});
    } else {
        ok = false;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // One packet can yield no frame or several, so this takes frames until the decoder asks for
    // more input or reports its end. The format check guards the casts below, which need planar
    // floats with one plane per channel.
    auto drain = [&] {
        while (avcodec_receive_frame(codec, frame) == 0) {
            EXPECT_EQ(frame->format, AV_SAMPLE_FMT_FLTP);
            auto const* l = reinterpret_cast<float const*>(frame->data[0]);
            auto const* r = reinterpret_cast<float const*>(frame->data[1]);
            out.left.insert(out.left.end(), l, l + frame->nb_samples);
            out.right.insert(out.right.end(), r, r + frame->nb_samples);
        }
    };
    while (ok && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            avcodec_send_packet(codec, packet);
            drain();
        }
        av_packet_unref(packet);
    }
    if (ok) {
        // An empty packet puts the decoder into draining mode; without it, frames it still holds
        // back would be missing from the end.
        avcodec_send_packet(codec, nullptr);
        drain();
    }
    // These calls accept null pointers, so a file without an audio stream, where no codec was
    // allocated, takes the same way out.
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return ok;
}

// Left 440 Hz, right 1 kHz at half scale, so a channel swap shows.
std::vector<std::int16_t> TwoTones(std::size_t frames) {
    std::vector<std::int16_t> samples(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        double const t = static_cast<double>(i) / 44100.0;
        // Even indexes are left and odd ones right; two different pitches let the comparison tell
        // the channels apart.
        samples[2 * i] = static_cast<std::int16_t>(16000.0 * std::sin(2 * std::numbers::pi * 440.0 * t));
        samples[2 * i + 1] = static_cast<std::int16_t>(16000.0 * std::sin(2 * std::numbers::pi * 1000.0 * t));
    }
    return samples;
}

// Signal-to-error ratio in dB of `decoded` against the 16-bit original.
double Snr(std::vector<float> const& decoded, std::vector<std::int16_t> const& original, int channel, std::size_t from,
           std::size_t to) {
    // An error with a hundredth of the signal's energy gives 20 dB. The tiny floor on the error
    // keeps a perfect match from dividing by zero. The caller must make sure that `decoded` holds
    // at least `to` samples.
    double signal = 0, error = 0;
    for (std::size_t i = from; i < to; ++i) {
        double const want = original[2 * i + static_cast<std::size_t>(channel)] / 32768.0;
        signal += want * want;
        error += (decoded[i] - want) * (decoded[i] - want);
    }
    return 10.0 * std::log10(signal / std::max(error, 1e-20));
}

// The directory order is unspecified, so comparing the result directly suits only an empty folder
// or a single entry.
std::vector<fs::path> Entries(fs::path const& dir) {
    std::vector<fs::path> all;
    for (auto const& e : fs::directory_iterator(dir))
        all.push_back(e.path().filename());
    return all;
}

class M4aWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/m4a_writer_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        mDir = tmpl;
    }
    void TearDown() override { fs::remove_all(mDir); }
    fs::path mDir;
};

}  // namespace

TEST_F(M4aWriterTest, WritesAacStereoThatPlaysBackAsWritten) {
    // 64 full AAC frames of 1024 take 65536, which leaves 614 for a last, partly filled frame.
    std::size_t const frames = 66150;  // 1.5 s, not a whole number of AAC frames
    auto const samples = TwoTones(frames);
    fs::path const path = mDir / "take.m4a";
    M4aWriter writer;
    ASSERT_TRUE(writer.Open(path)) << writer.ErrorText();
    EXPECT_FALSE(fs::exists(path)) << "the name is taken only once the file is whole";
    // Odd sizes, so frames are split across encoder frames.
    std::size_t done = 0;
    // The sizes run 1, 10, 37, 118, 361, 1090 and so on, first smaller and then larger than an AAC
    // frame; min() trims the last piece.
    for (std::size_t size = 1; done < frames; size = size * 3 + 7) {
        std::size_t const n = std::min(size, frames - done);
        ASSERT_TRUE(writer.Write(samples.data() + 2 * done, n));
        done += n;
    }
    EXPECT_EQ(writer.WrittenFrames(), frames);
    ASSERT_TRUE(writer.Finish()) << writer.ErrorText();
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(Entries(mDir), std::vector<fs::path>{"take.m4a"}) << "no temporary file is left";

    std::ifstream file(path, std::ios::binary);
    char head[12] = {};
    file.read(head, sizeof head);
    // The first four bytes are the size of the box, so its type and the brand start at offset 4.
    EXPECT_EQ(std::string(head + 4, 8), "ftypM4A ");

    Decoded d;
    ASSERT_TRUE(Decode(path, d));
    EXPECT_EQ(d.codec, "aac");
    EXPECT_EQ(d.sampleRate, 44100);
    EXPECT_EQ(d.channels, 2);
    // The edit list removes the encoder's priming and gives the exact length;
    // the decoder leaves the padding of the last AAC frame.
    EXPECT_EQ(d.duration, static_cast<std::int64_t>(frames));
    ASSERT_GE(d.left.size(), frames);
    EXPECT_LT(d.left.size(), frames + 1024);
    // Aligned to the original: a good match on each channel, a poor one swapped.
    EXPECT_GT(Snr(d.left, samples, 0, 2048, frames - 2048), 25.0);
    // Two AAC frames are left out at each end, where the sudden start and stop of the tones would
    // lower the ratio.
    EXPECT_GT(Snr(d.right, samples, 1, 2048, frames - 2048), 25.0);
    // Against the wrong tone of equal power the error is about twice the signal, near -3 dB, so
    // the limit of 3 leaves room.
    EXPECT_LT(Snr(d.left, samples, 1, 2048, frames - 2048), 3.0);
}

// A looped sample or a recorded pad must come back with no gap at its end.
TEST_F(M4aWriterTest, ReadsBackExactlyTheFramesWritten) {
    // None of these is a multiple of 1024. For 529200, rounding up to whole AAC frames would give
    // 529408, a gap of 208 frames. A single frame is the smallest recording. The name is reused,
    // so later rounds also replace a finished file.
    for (std::size_t const frames : {std::size_t{529200}, std::size_t{1107600}, std::size_t{1}}) {
        auto const samples = TwoTones(frames);
        fs::path const path = mDir / "loop.m4a";
        M4aWriter writer;
        ASSERT_TRUE(writer.Open(path));
        ASSERT_TRUE(writer.Write(samples.data(), frames));
        ASSERT_TRUE(writer.Finish()) << writer.ErrorText();
        int status = 0;
        auto reader = platform::decoder::Reader::Open(path.c_str(), status);
        ASSERT_NE(reader, nullptr) << status;
        std::uint64_t length = 0;
        ASSERT_EQ(reader->LengthFrames(length), 0);
        EXPECT_EQ(length, frames);
    }
}

TEST_F(M4aWriterTest, BitRateIsAbout192k) {
    std::size_t const frames = 44100 * 4;
    // Noise-like content so the encoder spends its budget.
    std::vector<std::int16_t> noise(2 * frames);
    std::uint32_t x = 1;
    for (auto& s : noise) {
        // Unsigned arithmetic wraps, and the fixed seed gives the same noise in every run. The
        // next line takes the upper 16 bits, shifts them to -32768..32767 and halves them.
        x = x * 1664525u + 1013904223u;
        s = static_cast<std::int16_t>(static_cast<std::int32_t>(x >> 16) - 32768) / 2;
    }
    fs::path const path = mDir / "noise.m4a";
    M4aWriter writer;
    ASSERT_TRUE(writer.Open(path));
    ASSERT_TRUE(writer.Write(noise.data(), frames));
    ASSERT_TRUE(writer.Finish());
    // 192 kbit/s for four seconds is 96,000 bytes. The whole file is measured, container included,
    // so the bounds are loose.
    double const kbits = static_cast<double>(fs::file_size(path)) * 8.0 / 1000.0 / 4.0;
    EXPECT_GT(kbits, 150.0);
    EXPECT_LT(kbits, 230.0);
}

TEST_F(M4aWriterTest, EmptyFileIsValid) {
    fs::path const path = mDir / "empty.m4a";
    M4aWriter writer;
    ASSERT_TRUE(writer.Open(path));
    ASSERT_TRUE(writer.Finish()) << writer.ErrorText();
    // A whole container whose track holds no sample (FFmpeg then lists no stream).
    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, path.c_str(), nullptr, nullptr), 0);
    EXPECT_STREQ(format->iformat->name, "mov,mp4,m4a,3gp,3g2,mj2");
    AVPacket* packet = av_packet_alloc();
    // A negative result on the first read shows that there is no packet at all.
    EXPECT_LT(av_read_frame(format, packet), 0);
    av_packet_free(&packet);
    avformat_close_input(&format);
}

TEST_F(M4aWriterTest, OpenFailsInAMissingFolder) {
    M4aWriter writer;
    EXPECT_FALSE(writer.Open(mDir / "missing" / "take.m4a"));
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(writer.Status(), AVERROR(ENOENT));
    EXPECT_NE(writer.ErrorText().find("take.m4a"), std::string::npos);
    std::int16_t frame[2] = {};
    // On a writer that is not open, both calls must report failure and do nothing else.
    EXPECT_FALSE(writer.Write(frame, 1));
    EXPECT_FALSE(writer.Finish());
}

TEST_F(M4aWriterTest, AbandonKeepsAnExistingFile) {
    fs::path const path = mDir / "keep.m4a";
    std::ofstream(path) << "old";
    {
        M4aWriter writer;
        // Opening must not truncate the older file: the new data stays elsewhere until Finish puts
        // it in place.
        ASSERT_TRUE(writer.Open(path));
        auto const samples = TwoTones(4410);
        ASSERT_TRUE(writer.Write(samples.data(), 4410));
        // Destroyed unfinished: abandoned.
    }
    EXPECT_EQ(Entries(mDir), std::vector<fs::path>{"keep.m4a"});
    EXPECT_EQ(fs::file_size(path), 3u);
}

TEST_F(M4aWriterTest, FullDiskIsAFailure) {
    fs::path const path = mDir / "full.m4a";
    auto const samples = TwoTones(44100);
    // A file size limit stands in for a full disk: writes past it fail with EFBIG.
    struct sigaction ignore {
    }, old{};
    // The default action of SIGXFSZ ends the process; ignored, the write returns an error that the
    // writer can report.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, so the saved value can be put back without special rights.
    small.rlim_cur = 16 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);

    M4aWriter writer;
    bool opened = writer.Open(path);
    bool wrote = true;
    // Several seconds are offered because the first writes may only fill buffers and not yet reach
    // the limit.
    for (int i = 0; i < 5 && opened && wrote; ++i)
        wrote = writer.Write(samples.data(), 44100);
    bool const finished = opened && writer.Finish();

    // Limit and handler are restored before any ASSERT, which could return early and leave them in
    // force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);

    ASSERT_TRUE(opened);
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(finished);
    // The cause of the failed write must still be there after Finish.
    EXPECT_EQ(writer.Status(), AVERROR(EFBIG));
    EXPECT_TRUE(Entries(mDir).empty()) << "neither the file nor its temporary is left";
}

TEST_F(M4aWriterTest, RemovedFolderIsAFailure) {
    fs::path const folder = mDir / "recordings";
    fs::create_directory(folder);
    M4aWriter writer;
    ASSERT_TRUE(writer.Open(folder / "take.m4a"));
    auto const samples = TwoTones(44100);
    ASSERT_TRUE(writer.Write(samples.data(), 44100));
    fs::remove_all(folder);
    // The result is not checked, since an open file can still take data after its name is gone.
    // The loss must show in Finish at the latest.
    writer.Write(samples.data(), 44100);
    EXPECT_FALSE(writer.Finish());
    EXPECT_NE(writer.Status(), 0);
    // The writer must not bring back a folder that was removed.
    EXPECT_FALSE(fs::exists(folder));
}
