/*
 * Writes test audio through FFmpeg, generates the signal to put in it, and adds a gapless tag to a
 * finished MPEG-4 file. EncodeAudio gives one Writer the whole job: open muxer and encoder, write
 * the header, feed frames, drain the encoder, write the trailer. That order is fixed, since the
 * header needs the opened encoder's parameters and the trailer needs every packet written.
 * Failures come back as text, with an empty string for success. AddGaplessTag then works on the
 * file's bytes alone, without FFmpeg.
 */
#include "platform/decoder/AudioEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace orbel::test {

namespace {

// Muxer and encoder are FFmpeg's own names. A bitRate of 0 leaves the encoder's setting alone;
// Mp3Vbr gets a quality in Run instead.
struct Codec {
    char const* muxer;
    char const* encoder;
    int bitRate;
};

Codec CodecOf(AudioFormat f) {
    switch (f) {
        case AudioFormat::WavS16: return {"wav", "pcm_s16le", 0};
        case AudioFormat::WavF32: return {"wav", "pcm_f32le", 0};
        case AudioFormat::Aiff: return {"aiff", "pcm_s16be", 0};
        case AudioFormat::Mp3: return {"mp3", "libmp3lame", 192000};
        case AudioFormat::Mp3Vbr: return {"mp3", "libmp3lame", 0};
        case AudioFormat::M4a: return {"ipod", "aac", 192000};
        case AudioFormat::Flac: return {"flac", "flac", 0};
        case AudioFormat::Ogg: return {"ogg", "libvorbis", 192000};
        case AudioFormat::Opus: return {"ogg", "libopus", 128000};
    }
    return {"wav", "pcm_s16le", 0};
}

std::string Error(char const* what, int status) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(status, text, sizeof text);
    return std::string(what) + ": " + text;
}

// One sample from float into the encoder's format.
void Store(AVFrame* f, int channel, int i, float v) {
    // Planar formats keep one plane per channel, packed ones interleave all channels in plane 0.
    // In stereo, channel 1 of frame 3 is plane 1 index 3 when planar, and plane 0 index 7 when
    // packed.
    auto fmt = static_cast<AVSampleFormat>(f->format);
    int ch = f->ch_layout.nb_channels;
    bool planar = av_sample_fmt_is_planar(fmt);
    int plane = planar ? channel : 0;
    int idx = planar ? i : i * ch + channel;
    float c = std::clamp(v, -1.0f, 1.0f);
    switch (av_get_packed_sample_fmt(fmt)) {
        // Float takes the unclamped value, so a float WAV holds the source samples bit for bit.
        case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(f->extended_data[plane])[idx] = v; break;
        case AV_SAMPLE_FMT_S16:
            // The second clamp is for full scale: 1.0 gives 32768, one more than 16 bits hold, and
            // is stored as 32767, while -1.0 fits as -32768.
            reinterpret_cast<std::int16_t*>(f->extended_data[plane])[idx] =
                static_cast<std::int16_t>(std::lrint(std::clamp(c * 32768.0f, -32768.0f, 32767.0f)));
            break;
        case AV_SAMPLE_FMT_S32:
            // Scaled in double because a float can't hold 2147483647 and would round it up past
            // the range.
            reinterpret_cast<std::int32_t*>(f->extended_data[plane])[idx] =
                static_cast<std::int32_t>(std::lrint(static_cast<double>(c) * 2147483647.0));
            break;
        default: throw std::runtime_error("sample format");
    }
}

// Serves one Run: the members are allocated there without freeing earlier ones. The stream belongs
// to mOut and is freed with it.
class Writer {
public:
    // Run may return at any step, so members can still be null here, which FFmpeg's free functions
    // accept. The file is closed before mOut is freed because its handle lives in mOut.
    ~Writer() {
        av_frame_free(&mFrame);
        av_packet_free(&mPacket);
        avcodec_free_context(&mCtx);
        if (mOut != nullptr && !(mOut->oformat->flags & AVFMT_NOFILE))
            avio_closep(&mOut->pb);
        avformat_free_context(mOut);
    }

    std::string Run(std::filesystem::path const& path, AudioFormat format, std::vector<float> const& samples,
                    int channels, int rate, char const* muxerOptions) {
        Codec c = CodecOf(format);
        int r = avformat_alloc_output_context2(&mOut, nullptr, c.muxer, path.c_str());
        if (r < 0)
            return Error("muxer", r);
        AVCodec const* codec = avcodec_find_encoder_by_name(c.encoder);
        if (codec == nullptr)
            return std::string("no encoder ") + c.encoder;
        mStream = avformat_new_stream(mOut, nullptr);
        mCtx = avcodec_alloc_context3(codec);
        mCtx->sample_rate = rate;
        av_channel_layout_default(&mCtx->ch_layout, channels);
        // Takes the first format the encoder lists. Store must know it: float, 16-bit and 32-bit
        // are handled, planar or packed, and others throw.
        mCtx->sample_fmt = codec->sample_fmts[0];
        if (c.bitRate > 0)
            mCtx->bit_rate = c.bitRate;
        if (format == AudioFormat::Mp3Vbr) {  // variable bit rate: the container's seek points are estimates
            mCtx->flags |= AV_CODEC_FLAG_QSCALE;
            // The field counts in lambda units, hence the factor; the quality asked for is 2,
            // where a lower number is better.
            mCtx->global_quality = FF_QP2LAMBDA * 2;
        }
        // One tick is one sample, so a frame's position in the source can serve directly as its
        // timestamp.
        mCtx->time_base = AVRational{1, rate};
        // Some containers, MPEG-4 among them, keep the codec's setup in the header and not in the
        // packets. The encoder must be told before it is opened.
        if (mOut->oformat->flags & AVFMT_GLOBALHEADER)
            mCtx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        // Noise substitution makes the decoder draw random numbers, so its output
        // would depend on where decoding began.
        if (format == AudioFormat::M4a)
            av_dict_set(&options, "aac_pns", "0", 0);
        r = avcodec_open2(mCtx, codec, &options);
        av_dict_free(&options);
        if (r < 0)
            return Error("encoder", r);
        // Copied only after opening, because that is when the encoder fills in its setup data.
        avcodec_parameters_from_context(mStream->codecpar, mCtx);
        mStream->time_base = mCtx->time_base;
        r = avio_open(&mOut->pb, path.c_str(), AVIO_FLAG_WRITE);
        if (r < 0)
            return Error("file", r);
        AVDictionary* muxer = nullptr;
        if (muxerOptions != nullptr)
            av_dict_parse_string(&muxer, muxerOptions, "=", ":", 0);
        r = avformat_write_header(mOut, &muxer);
        av_dict_free(&muxer);
        if (r < 0)
            return Error("header", r);

        mFrame = av_frame_alloc();
        mPacket = av_packet_alloc();
        bool variable = codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
        bool smallLast = codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
        // Encoders with a fixed frame size must get exactly that many samples. PCM has no such
        // size, so 4096 is just a convenient block.
        int chunk = mCtx->frame_size > 0 && !variable ? mCtx->frame_size : 4096;
        long total = static_cast<long>(samples.size()) / channels;
        for (long at = 0; at < total; at += chunk) {
            int n = static_cast<int>(std::min<long>(chunk, total - at));
            // A short last frame is filled up only for encoders that can't take one. With a chunk
            // of 1024 and 2500 samples the last frame has 452; such an encoder gets 1024, the
            // other 572 being silence.
            int frameSamples = (n < chunk && !smallLast && !variable) ? chunk : n;
            // The encoder may still hold the previous frame's buffer, so only this reference is
            // dropped and a new buffer is allocated. Unreferencing also resets the fields, so all
            // are set again.
            av_frame_unref(mFrame);
            mFrame->nb_samples = frameSamples;
            mFrame->format = mCtx->sample_fmt;
            mFrame->sample_rate = rate;
            av_channel_layout_copy(&mFrame->ch_layout, &mCtx->ch_layout);
            r = av_frame_get_buffer(mFrame, 0);
            if (r < 0)
                return Error("frame", r);
            for (int i = 0; i < frameSamples; ++i)
                for (int ch = 0; ch < channels; ++ch)
                    Store(mFrame, ch, i, i < n ? samples[static_cast<std::size_t>((at + i) * channels + ch)] : 0.0f);
            mFrame->pts = at;
            r = Send(mFrame);
            if (!mError.empty())
                return mError;
        }
        // A null frame tells the encoder that the input is over, which releases the packets it was
        // holding back. Without it the end of the audio would be lost.
        Send(nullptr);
        if (!mError.empty())
            return mError;
        r = av_write_trailer(mOut);
        if (r < 0)
            return Error("trailer", r);
        return "";
    }

private:
    // Hands one frame to the encoder and writes whatever packets are ready, which may be none or
    // several. Run looks at mError to see a failure.
    int Send(AVFrame* f) {
        int r = avcodec_send_frame(mCtx, f);
        if (r < 0) {
            mError = Error("encode", r);
            return r;
        }
        // Stops normally when the encoder wants more input or, after the null frame, has been
        // emptied.
        while ((r = avcodec_receive_packet(mCtx, mPacket)) == 0) {
            // Writing the header may have changed the stream's time base. If it became 1/1000, the
            // timestamp 44100 at 44100 Hz turns into 1000.
            av_packet_rescale_ts(mPacket, mCtx->time_base, mStream->time_base);
            mPacket->stream_index = mStream->index;
            // This call takes over the packet's data and leaves mPacket blank for the next round.
            r = av_interleaved_write_frame(mOut, mPacket);
            if (r < 0) {
                mError = Error("write", r);
                return r;
            }
        }
        return 0;
    }

    AVFormatContext* mOut = nullptr;
    AVStream* mStream = nullptr;
    AVCodecContext* mCtx = nullptr;
    AVFrame* mFrame = nullptr;
    AVPacket* mPacket = nullptr;
    std::string mError;
};

}  // namespace

std::vector<AudioFormatInfo> const& AllAudioFormats() {
    static std::vector<AudioFormatInfo> const all = {
        {AudioFormat::WavS16, "WavS16", ".wav", true},  {AudioFormat::WavF32, "WavF32", ".wav", true},
        {AudioFormat::Aiff, "Aiff", ".aiff", true},     {AudioFormat::Mp3, "Mp3", ".mp3", false},
        {AudioFormat::Mp3Vbr, "Mp3Vbr", ".mp3", false}, {AudioFormat::M4a, "M4a", ".m4a", false},
        {AudioFormat::Flac, "Flac", ".flac", true},     {AudioFormat::Ogg, "Ogg", ".ogg", false},
        {AudioFormat::Opus, "Opus", ".opus", false},
    };
    return all;
}

AudioFormatInfo const& InfoOf(AudioFormat format) {
    for (auto const& i : AllAudioFormats())
        if (i.format == format)
            return i;
    // A format missing from the table gets the first entry, so the reference returned is always
    // valid.
    return AllAudioFormats().front();
}

std::string EncodeAudio(std::filesystem::path const& path, AudioFormat format, std::vector<float> const& interleaved,
                        int channels, int rate, char const* muxerOptions) {
    // The level is FFmpeg's global one and stays set for the whole process after the call.
    av_log_set_level(AV_LOG_ERROR);
    Writer w;
    return w.Run(path, format, interleaved, channels, rate, muxerOptions);
}

namespace {

// Big-endian, as MPEG-4 boxes need: 0x120 is stored as 00 00 01 20. The four bytes must already
// exist.
void PutU32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
}

std::uint32_t GetU32(std::string const& s, std::size_t at) {
    std::uint32_t v = 0;
    // Without the unsigned cast a byte of 0x80 or more could be sign-extended and overwrite the
    // higher bytes already read.
    for (int i = 0; i < 4; ++i)
        v = v << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    return v;
}

// A box's size includes its own 8-byte header: the "mean" box below has 4 + 16 bytes of payload
// and states 28.
std::string Box(char const* type, std::string const& payload) {
    std::string b(8, '\0');
    PutU32(b, 0, static_cast<std::uint32_t>(8 + payload.size()));
    b.replace(4, 4, type, 4);
    return b + payload;
}

// Offset of the child box `type` within [from, to), or npos.
std::size_t Child(std::string const& s, std::size_t from, std::size_t to, char const* type) {
    while (from + 8 <= to) {
        std::uint32_t const size = GetU32(s, from);
        // A size under 8 doesn't cover the header, and 0 would keep the loop in place for ever, so
        // the search ends as not found.
        if (size < 8)
            break;
        if (s.compare(from + 4, 4, type, 4) == 0)
            return from;
        from += size;
    }
    return std::string::npos;
}

}  // namespace

std::string AddGaplessTag(std::filesystem::path const& path, unsigned priming, unsigned padding,
                          unsigned long long frames) {
    std::string file;
    {
        std::ifstream in(path, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // FFmpeg's muxer ends the file with moov/udta/meta/ilst, so the tag can go at
    // the very end and no chunk offset moves.
    std::size_t const moov = Child(file, 0, file.size(), "moov");
    if (moov == std::string::npos || moov + GetU32(file, moov) != file.size())
        return "moov is not last";
    // Children start after the parent's 8-byte header.
    std::size_t const udta = Child(file, moov + 8, file.size(), "udta");
    if (udta == std::string::npos)
        return "no udta";
    std::size_t const meta = Child(file, udta + 8, udta + GetU32(file, udta), "meta");
    if (meta == std::string::npos)
        return "no meta";
    // meta has 4 bytes of version and flags after its header, so its children start at 12 and not
    // at 8.
    std::size_t const ilst = Child(file, meta + 12, meta + GetU32(file, meta), "ilst");
    // Appended bytes become part of ilst only if ilst itself ends where the file ends.
    if (ilst == std::string::npos || ilst + GetU32(file, ilst) != file.size())
        return "ilst is not last";
    char text[160];
    // The numbers are fixed-width hexadecimal: a priming of 1024 is written 00000400 and 44101
    // frames as 000000000000AC45.
    std::snprintf(text, sizeof text, " 00000000 %08X %08X %016llX 00000000 00000000 00000000 00000000", priming,
                  padding, frames);
    std::string const zero4(4, '\0');
    // The explicit length of 4 matters, since a plain literal would end at its first zero byte.
    std::string const atom = Box("----", Box("mean", zero4 + "com.apple.iTunes") + Box("name", zero4 + "iTunSMPB") +
                                             Box("data", std::string("\0\0\0\1", 4) + zero4 + text));
    // The new atom lies inside all four nested boxes, so each must grow by its full size. Their
    // offsets stay valid because nothing before the end moves.
    for (std::size_t box : {moov, udta, meta, ilst})
        PutU32(file, box, GetU32(file, box) + static_cast<std::uint32_t>(atom.size()));
    file += atom;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    return out ? "" : "cannot write";
}

std::vector<float> TestSignal(int frames, int channels, int rate) {
    std::vector<float> s(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    std::uint32_t seed = 12345;
    double const twoPi = 6.283185307179586;
    for (int i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / rate;
        for (int ch = 0; ch < channels; ++ch) {
            // A fixed seed and wrapping unsigned arithmetic give the same noise on every run. The
            // seed advances per sample, so channels differ.
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits give 0 up to just under 1, hence noise within ±0.025. With the
            // tones' 0.3, 0.15 and 0.1 the signal stays within ±0.575 and isn't clipped in integer
            // formats.
            double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.05;
            // The first tone is 220 Hz in channel 0 and 330 Hz in channel 1, so swapped channels
            // would show.
            double v = 0.3 * std::sin(twoPi * (220.0 + 110.0 * ch) * t) + 0.15 * std::sin(twoPi * 1375.0 * t + ch) +
                       0.1 * std::sin(twoPi * 5000.0 * t) * std::sin(twoPi * 2.0 * t) + noise;
            s[static_cast<std::size_t>(i * channels + ch)] = static_cast<float>(v);
        }
    }
    return s;
}

}  // namespace orbel::test
