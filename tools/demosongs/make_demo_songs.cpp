// Synthesises our two demo songs, about 90 s of drums and bass each at a
// steady tempo, encodes them as MP3 (libmp3lame), analyses each with the
// project's own AnalyzeFile into its ready-made waveform (".w") and beat
// (".b") files, and draws the demo songs' artwork as a PNG. Every sound and
// pixel comes from fixed arithmetic, so each build makes the same files.
//
//   make_demo_songs <output folder>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "audio/analysis/AnalyzeFile.h"

namespace {

// Builds each song in memory as interleaved stereo floats, encodes it under a partial name,
// renames it and then analyses the renamed file. The picture is drawn and encoded last, once both
// songs have succeeded. The steps share only the paths and buffers handed between them, and a
// false result from one makes main exit with 1. Both encoders open the codec, send frames, send
// null and collect packets in that order, inside a lambda, so that one block of cleanup serves
// every way out.
constexpr int kRate = 44100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The name doubles as the file name in the output folder; tempo and root set the timing and the
// bass pitch in synthesise.
struct Song {
    const char* name;
    double bpm;
    double seconds;
    double rootHz;  // the bass line's root
};

// Kick on every beat, snare on 2 and 4, closed hat on the off-beats, and a
// bass line of root, fifth and octave in eighths.
std::vector<float> synthesise(Song const& song) {
    // At 90 s this is 3,969,000 frames. Frame i sits at 2i (left) and 2i + 1 (right).
    auto const frames = static_cast<std::size_t>(song.seconds * kRate);
    std::vector<float> out(frames * 2, 0.0f);
    // 120 bpm gives a beat of 0.5 s and 128 bpm one of 0.46875 s. Positions come from the time in
    // seconds, not from a count of whole frames per beat, so rounding does not build up over the
    // song.
    double const beat = 60.0 / song.bpm;
    std::uint32_t noise = 0x12345678u;
    for (std::size_t i = 0; i < frames; ++i) {
        double const t = static_cast<double>(i) / kRate;
        double const inBeat = std::fmod(t, beat);
        auto const beatIndex = static_cast<long>(t / beat);
        double kick = 0.0;
        if (inBeat < 0.25) {
            // The pitch falls from 140 Hz towards 50 Hz. The envelope is down to about 5 % (e to
            // the -3) when the 0.25 s gate shuts, which keeps the cut small.
            double const f = 50.0 + 90.0 * std::exp(-inBeat * 30.0);
            kick = std::sin(kTwoPi * f * inBeat) * std::exp(-inBeat * 12.0);
        }
        // The generator steps once per frame whether or not a drum sounds, and its unsigned
        // arithmetic wraps by definition. The top 24 bits over 2^23, less 1, give noise in [-1,
        // 1).
        noise = noise * 1664525u + 1013904223u;
        double const white = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
        double snare = 0.0;
        // beatIndex counts from 0, so the odd values are beats 2 and 4.
        if (beatIndex % 2 == 1 && inBeat < 0.2)
            snare = (0.6 * white + 0.4 * std::sin(kTwoPi * 190.0 * inBeat)) * std::exp(-inBeat * 20.0);
        double hat = 0.0;
        // The shift by half a beat puts zero midway between beats: at 120 bpm, t = 0.25 s gives
        // 0.5 modulo 0.5, and the hat starts there.
        double const offBeat = std::fmod(t + beat / 2.0, beat);
        if (offBeat < 0.05)
            hat = white * std::exp(-offBeat * 90.0) * 0.5;
        static constexpr double kSteps[] = {1.0, 1.0, 1.5, 1.0, 2.0, 1.5, 1.0, 1.5};
        // Eight eighths, or four beats, make one pass of kSteps. On a root of 55 Hz the factors
        // 1.0, 1.5 and 2.0 sound 55, 82.5 and 110 Hz.
        auto const eighth = static_cast<long>(t / (beat / 2.0));
        double const inEighth = std::fmod(t, beat / 2.0);
        double const bassHz = song.rootHz * kSteps[eighth % 8];
        double const bass = std::sin(kTwoPi * bassHz * t) * std::exp(-inEighth * 6.0) * 0.5;
        double const mid = 0.55 * kick + 0.3 * snare + 0.35 * bass;
        // The hat goes in with opposite signs, so it spreads to the sides and cancels when the
        // channels are summed; the rest sits in the middle.
        out[i * 2] = static_cast<float>(mid + 0.12 * hat);
        out[i * 2 + 1] = static_cast<float>(mid - 0.12 * hat);
    }
    return out;
}

// Always returns false, so a caller can report and give up in one statement. A status of 0 stands
// for no FFmpeg error code and leaves the second text empty.
bool fail(char const* what, int status = 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (status != 0)
        av_strerror(status, text, sizeof text);
    std::fprintf(stderr, "make_demo_songs: %s %s\n", what, text);
    return false;
}

// Sends one frame (null flushes) and writes what the encoder gives back.
bool drain(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVFrame* frame, AVPacket* packet) {
    if (int const r = avcodec_send_frame(codec, frame); r < 0)
        return fail("encode", r);
    int r = 0;
    while ((r = avcodec_receive_packet(codec, packet)) == 0) {
        // Packets carry times in the codec's time base, and avformat_write_header may have given
        // the stream another one.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves the packet blank, ready for the next
        // receive.
        if ((r = av_interleaved_write_frame(format, packet)) < 0)
            return fail("write", r);
    }
    // EAGAIN means the encoder wants another frame, EOF that a flush has delivered everything;
    // other codes are failures.
    return r == AVERROR(EAGAIN) || r == AVERROR_EOF;
}

bool writeMp3(std::filesystem::path const& path, std::vector<float> const& stereo) {
    AVCodec const* encoder = avcodec_find_encoder_by_name("libmp3lame");
    if (encoder == nullptr)
        return fail("no libmp3lame encoder");
    AVFormatContext* format = nullptr;
    if (int const r = avformat_alloc_output_context2(&format, nullptr, "mp3", path.c_str()); r < 0)
        return fail("muxer", r);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = false;
    // An early return leaves only the lambda, so the cleanup below it runs on success and failure
    // alike. ok stays false unless the trailer was written.
    [&] {
        AVStream* stream = avformat_new_stream(format, nullptr);
        codec->sample_rate = kRate;
        av_channel_layout_default(&codec->ch_layout, 2);
        codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec->bit_rate = 192000;
        codec->time_base = AVRational{1, kRate};
        if (int const r = avcodec_open2(codec, encoder, nullptr); r < 0)
            return void(fail("encoder", r));
        // The codec has to be open by now, because opening fills in values that the stream's
        // parameters copy.
        avcodec_parameters_from_context(stream->codecpar, codec);
        stream->time_base = codec->time_base;
        if (int const r = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE); r < 0)
            return void(fail("file", r));
        if (int const r = avformat_write_header(format, nullptr); r < 0)
            return void(fail("header", r));
        long const total = static_cast<long>(stereo.size() / 2);
        int const chunk = codec->frame_size > 0 ? codec->frame_size : 1152;
        for (long at = 0; at < total; at += chunk) {
            // The encoder may still hold the last buffer, so each round lets go of it and asks for
            // a new one. Unref also resets the fields, which is why they are set again.
            av_frame_unref(frame);
            frame->nb_samples = chunk;
            frame->format = codec->sample_fmt;
            frame->sample_rate = kRate;
            av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
            if (int const r = av_frame_get_buffer(frame, 0); r < 0)
                return void(fail("frame", r));
            for (int c = 0; c < 2; ++c) {
                auto* plane = reinterpret_cast<float*>(frame->extended_data[c]);
                // Planar format: one plane per channel. Past the end of the song the chunk is
                // filled with silence; with chunks of 1152, a 90 s song needs 3446 of them, the
                // last with 360 real frames and 792 of zeros.
                for (int i = 0; i < chunk; ++i)
                    plane[i] = at + i < total ? stereo[static_cast<std::size_t>((at + i) * 2 + c)] : 0.0f;
            }
            // In a time base of 1/44100 s the timestamp is the index of the chunk's first frame.
            frame->pts = at;
            if (!drain(codec, format, stream, frame, packet))
                return;
        }
        if (!drain(codec, format, stream, nullptr, packet))
            return;
        if (int const r = av_write_trailer(format); r < 0)
            return void(fail("trailer", r));
        ok = true;
    }();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    // avformat_free_context does not close pb, so an opened file is closed first.
    if (format->pb != nullptr)
        avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

// Turns the analyser's callbacks into a value to poll: 0 while running, 1 when done, -1 on error.
// It is atomic, so the callbacks may come from another thread.
class Waiter : public AnalyzeFileDelegate {
public:
    void OnAnalyzeFileDone() override { mDone = 1; }
    void OnAnalyzeFileError() override { mDone = -1; }
    std::atomic<int> mDone{0};
};

bool analyse(std::filesystem::path const& song) {
    std::string const path = song.string();
    std::string const waveform = path + ".w";
    std::string const beats = path + ".b";
    // Declared before the analysis that points to it, so it is destroyed after it.
    Waiter waiter;
    AnalyzeFile analysis;
    analysis.SetDelegate(&waiter);
    analysis.Open(path.c_str(), waveform.c_str(), beats.c_str());
    while (waiter.mDone == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waiter.mDone < 0)
        return false;
    // A reported success counts only if both output files are there.
    return std::filesystem::exists(waveform) && std::filesystem::exists(beats);
}

// A 512 x 512 label: concentric rings in two colours over a dark disc.
bool writeArtwork(std::filesystem::path const& path) {
    constexpr int kSide = 512;
    AVCodec const* encoder = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (encoder == nullptr)
        return fail("no png encoder");
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = false;
    [&] {
        codec->width = kSide;
        codec->height = kSide;
        codec->pix_fmt = AV_PIX_FMT_RGB24;
        codec->time_base = AVRational{1, 1};
        if (int const r = avcodec_open2(codec, encoder, nullptr); r < 0)
            return void(fail("png encoder", r));
        frame->width = kSide;
        frame->height = kSide;
        frame->format = AV_PIX_FMT_RGB24;
        if (int const r = av_frame_get_buffer(frame, 0); r < 0)
            return void(fail("picture", r));
        for (int y = 0; y < kSide; ++y) {
            // Rows may be padded beyond 512 * 3 bytes, so they are found through linesize.
            std::uint8_t* row = frame->data[0] + y * frame->linesize[0];
            for (int x = 0; x < kSide; ++x) {
                // The extra 0.5 measures from pixel centres: x runs from -255.5 to 255.5, which
                // keeps the rings symmetric.
                double const dx = x - kSide / 2.0 + 0.5, dy = y - kSide / 2.0 + 0.5;
                double const r = std::sqrt(dx * dx + dy * dy) / (kSide / 2.0);
                // r is 1 at the middle of an edge, so twelve bands fit in the disc and the even
                // ones are coloured. In the corners r reaches about 1.41, where glow is held at 0;
                // without that the colours could fall below 0.
                bool const ring = static_cast<int>(r * 12.0) % 2 == 0;
                double const glow = std::max(0.0, 1.0 - r);
                row[x * 3 + 0] = static_cast<std::uint8_t>(ring ? 40 + 200 * glow : 20);
                row[x * 3 + 1] = static_cast<std::uint8_t>(ring ? 90 + 120 * glow : 24);
                row[x * 3 + 2] = static_cast<std::uint8_t>(ring ? 200 : 40 + 40 * glow);
            }
        }
        frame->pts = 0;
        if (int const r = avcodec_send_frame(codec, frame); r < 0)
            return void(fail("png", r));
        // Null ends the input, so the encoder hands over the picture's packet even if it was
        // holding it back.
        avcodec_send_frame(codec, nullptr);
        if (int const r = avcodec_receive_packet(codec, packet); r < 0)
            return void(fail("png packet", r));
        std::filesystem::path const partial = path.string() + ".partial";
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<char const*>(packet->data), packet->size);
            if (!out)
                return void(fail("cannot write the artwork"));
        }
        // The inner block has closed the stream by now, so its buffer has gone to the partial file
        // before the rename.
        std::filesystem::rename(partial, path);
        ok = true;
    }();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_songs <output folder>\n");
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    std::filesystem::path const folder = argv[1];
    std::filesystem::create_directories(folder);
    static constexpr Song kSongs[] = {{"Fool.mp3", 120.0, 90.0, 55.0}, {"Everybody.mp3", 128.0, 90.0, 61.74}};
    for (Song const& song : kSongs) {
        std::filesystem::path const path = folder / song.name;
        // The song takes its name only once whole, so a broken run leaves none.
        std::filesystem::path const partial = folder / (std::string("partial-") + song.name);
        if (!writeMp3(partial, synthesise(song)))
            return 1;
        // Renamed before the analysis, because analyse builds its output names from the path:
        // Fool.mp3 gives Fool.mp3.w and Fool.mp3.b.
        std::filesystem::rename(partial, path);
        if (!analyse(path)) {
            std::fprintf(stderr, "make_demo_songs: cannot analyse %s\n", path.c_str());
            return 1;
        }
    }
    return writeArtwork(folder / "FactorySongsArtwork.png") ? 0 : 1;
}
