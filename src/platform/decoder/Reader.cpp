#include "platform/decoder/Reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace platform::decoder {

namespace {

// Decoders need a few packets of history (bit reservoir, overlap, synthesis
// filters) before their output matches a decode from the start.
constexpr int kPrerollPackets = 4;
// Output frames a fresh resampler needs before its filter history is full.
constexpr std::uint64_t kResamplerSettleFrames = 4096;
// Rates a song can have; a header outside them is damaged or lying.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
// FFmpeg's names of the demuxers of WAV, AIFF, MP3, AAC, MPEG-4/QuickTime,
// FLAC and Ogg (Vorbis, Opus).
constexpr char const* kSongFormats = "wav,aiff,mp3,aac,mov,flac,ogg";
// Lost packets leave silence in their place, up to this long.
constexpr int kMaxGapSeconds = 1;

struct Packet {
    std::int64_t pts;  // stream time base, as the sequential scan saw it
    std::int64_t pos;  // byte offset, -1 when unknown
};

}  // namespace

struct Reader::Impl {
    std::string path;
    AVFormatContext* fmt = nullptr;
    AVCodecContext* dec = nullptr;
    AVPacket* pkt = nullptr;
    AVFrame* frame = nullptr;
    SwrContext* swr = nullptr;
    AVChannelLayout swrLayout{};  // the input the converter is set up for
    AVSampleFormat swrFormat = AV_SAMPLE_FMT_NONE;
    int swrRate = 0;
    int stream = -1;
    AVRational timeBase{1, 1};
    int rate = 0;
    int channels = 0;
    int outChannels = 0;
    int maxPacket = 0;

    std::vector<Packet> index;
    std::int64_t packetsEnd = AV_NOPTS_VALUE;  // latest pts + duration the scan saw
    bool posIdentifies = false;                // byte offsets strictly increase: they name packets
    std::int64_t originTicks = 0;              // time of the first sample delivered
    std::int64_t tolerance = 0;                // samples a time stamp may be off by rounding
    std::uint64_t srcLength = 0;
    std::uint64_t outLength = 0;
    bool lengthKnown = false;
    bool resampling = false;
    std::int64_t periodIn = 1, periodOut = 1;

    // Demux and decode stage, in source samples.
    std::size_t nextPacket = 0;  // ordinal of the next packet the demuxer gives
    bool heldPacket = false;     // pkt holds packet nextPacket - 1, not yet decoded
    bool demuxDone = false;
    bool decoderFlushed = false;
    bool sourceDone = false;
    bool decPosKnown = false;
    bool framePending = false;  // frame is pulled, not yet handed on
    std::int64_t frameBegin = 0;
    std::int64_t decPos = 0;  // where the next decoded frame should start
    std::int64_t srcPos = 0;  // next source sample handed to the converter

    // Conversion stage, in output frames.
    bool finished = false;
    std::uint64_t nextOut = 0;  // index of the next frame the converter makes
    std::uint64_t wantOut = 0;  // frames before this one are dropped
    std::vector<float> out;     // interleaved stereo ready to read
    std::size_t outHead = 0;
    std::vector<float> convert;

    ~Impl() {
        CloseDemuxer();
        swr_free(&swr);
        av_channel_layout_uninit(&swrLayout);
        av_packet_free(&pkt);
        av_frame_free(&frame);
    }

    void CloseDemuxer() {
        avcodec_free_context(&dec);
        avformat_close_input(&fmt);
    }

    int OpenDemuxer() {
        CloseDemuxer();
        // A song is one local file: no protocol but the file's own, and only the
        // audio containers the application reads, so no playlist or reference
        // inside a song can make the demuxer open another file.
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        av_dict_set(&options, "format_whitelist", kSongFormats, 0);
        int r = avformat_open_input(&fmt, path.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (r < 0)
            return r;
        r = avformat_find_stream_info(fmt, nullptr);
        if (r < 0)
            return r;
        AVCodec const* codec = nullptr;
        r = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (r < 0)
            return r;
        if (stream >= 0 && r != stream)
            return AVERROR_STREAM_NOT_FOUND;
        stream = r;
        int const headerRate = fmt->streams[stream]->codecpar->sample_rate;
        if (headerRate < kMinRate || headerRate > kMaxRate)
            return Reader::kRateOutOfRange;
        if (codec == nullptr)
            return AVERROR_DECODER_NOT_FOUND;
        dec = avcodec_alloc_context3(codec);
        if (dec == nullptr)
            return AVERROR(ENOMEM);
        r = avcodec_parameters_to_context(dec, fmt->streams[stream]->codecpar);
        if (r < 0)
            return r;
        dec->thread_count = 1;  // frame threads would delay output and break exact positions
        dec->pkt_timebase = fmt->streams[stream]->time_base;
        r = avcodec_open2(dec, codec, nullptr);
        if (r < 0)
            return r;
        for (unsigned i = 0; i < fmt->nb_streams; ++i)
            if (static_cast<int>(i) != stream)
                fmt->streams[i]->discard = AVDISCARD_ALL;
        timeBase = fmt->streams[stream]->time_base;
        nextPacket = 0;
        heldPacket = false;
        demuxDone = false;
        decoderFlushed = false;
        sourceDone = false;
        decPosKnown = framePending = false;
        return 0;
    }

    int ReadPacket() {
        for (;;) {
            int r = av_read_frame(fmt, pkt);
            if (r < 0)
                return r;
            if (pkt->stream_index == stream)
                return 0;
            av_packet_unref(pkt);
        }
    }

    // Ordinal of the packet just read, or -1 when it cannot be told. Only
    // byte offsets name packets: time stamps after a seek may be estimates, and
    // some containers give one offset to all the packets of a page.
    std::int64_t Locate(std::size_t hint) const {
        if (!posIdentifies || pkt->pos < 0)
            return -1;
        if (hint < index.size() && index[hint].pos == pkt->pos)
            return static_cast<std::int64_t>(hint);
        auto it = std::lower_bound(index.begin(), index.end(), pkt->pos,
                                   [](Packet const& p, std::int64_t pos) { return p.pos < pos; });
        if (it != index.end() && it->pos == pkt->pos)
            return it - index.begin();
        return -1;
    }

    int Scan() {
        std::int64_t lastPts = AV_NOPTS_VALUE, lastDuration = 0, shift = 0, saneDuration = 0;
        std::int64_t const maxGap = av_rescale_q(kMaxGapSeconds, AVRational{1, 1}, timeBase);
        while (ReadPacket() >= 0) {
            std::int64_t pts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
            if (pts == AV_NOPTS_VALUE)
                pts = lastPts == AV_NOPTS_VALUE ? 0 : lastPts + lastDuration;
            else
                pts -= shift;
            // A jump of more than a second between packets is a lying time stamp
            // or duration, not lost audio: the song goes on with the frames its
            // packets hold.
            if (lastPts != AV_NOPTS_VALUE && saneDuration > 0 && pts - lastPts > saneDuration + maxGap) {
                shift += pts - (lastPts + saneDuration);
                pts = lastPts + saneDuration;
            }
            if (pkt->duration > 0 && pkt->duration <= maxGap)
                saneDuration = pkt->duration;
            index.push_back({pts, pkt->pos});
            maxPacket = std::max(maxPacket, pkt->size);
            lastPts = pts;
            lastDuration = pkt->duration;
            if (pkt->duration > 0)
                packetsEnd = std::max(packetsEnd == AV_NOPTS_VALUE ? pts : packetsEnd, pts + pkt->duration);
            av_packet_unref(pkt);
        }
        posIdentifies = !index.empty();
        for (std::size_t i = 0; i < index.size(); ++i)
            if (index[i].pos < 0 || (i > 0 && index[i].pos <= index[i - 1].pos))
                posIdentifies = false;
        return 0;
    }

    std::int64_t SamplesOf(std::int64_t ticks) const {
        return av_rescale_q_rnd(ticks - originTicks, timeBase, AVRational{1, rate},
                                static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    }

    // Puts the demuxer at packet j, its packet held for the decoder.
    int DemuxTo(std::size_t j) {
        if (dec == nullptr) {  // an earlier reopen failed
            int r = OpenDemuxer();
            if (r < 0)
                return r;
        }
        avcodec_flush_buffers(dec);
        demuxDone = decoderFlushed = sourceDone = heldPacket = false;
        decPosKnown = framePending = false;
        if (j > 0 && posIdentifies) {
            std::size_t from = j;
            for (int attempt = 0; attempt < 4; ++attempt) {
                if (av_seek_frame(fmt, stream, index[from].pts, AVSEEK_FLAG_BACKWARD) < 0)
                    break;
                bool overshot = false;
                for (int guard = 0;; ++guard) {
                    if (ReadPacket() < 0) {
                        overshot = true;
                        break;
                    }
                    std::int64_t k = Locate(index.size());
                    if (k < 0 || k < static_cast<std::int64_t>(j)) {
                        av_packet_unref(pkt);
                        if (k < 0 && guard > 64) {
                            overshot = true;
                            break;
                        }
                        continue;
                    }
                    if (k == static_cast<std::int64_t>(j)) {
                        nextPacket = j + 1;
                        heldPacket = true;
                        return 0;
                    }
                    av_packet_unref(pkt);
                    overshot = true;  // the container's seek point was a late estimate
                    break;
                }
                if (!overshot || from == 0)
                    break;
                from = from > (std::size_t{16} << (attempt * 2)) ? from - (std::size_t{16} << (attempt * 2)) : 0;
            }
        }
        // From the start: the one way that is always exact.
        int r = OpenDemuxer();
        if (r < 0)
            return r;
        while (nextPacket < j) {
            if (ReadPacket() < 0)
                break;
            av_packet_unref(pkt);
            ++nextPacket;
        }
        return 0;
    }

    // Next decoded frame: 0, AVERROR_EOF at the end.
    int PullFrame() {
        if (dec == nullptr)
            return AVERROR_EOF;
        for (int stalls = 0; stalls < 64;) {
            int r = avcodec_receive_frame(dec, frame);
            if (r == 0)
                return 0;
            if (r == AVERROR_EOF)
                return AVERROR_EOF;
            // Other errors: a damaged packet was dropped; decoding goes on with the next.
            if (demuxDone) {
                if (decoderFlushed)
                    return AVERROR_EOF;
                avcodec_send_packet(dec, nullptr);
                decoderFlushed = true;
                continue;
            }
            if (!heldPacket) {
                if (ReadPacket() < 0) {
                    demuxDone = true;
                    continue;
                }
                std::int64_t k = Locate(nextPacket);
                if (k >= 0)
                    nextPacket = static_cast<std::size_t>(k) + 1;
                else
                    ++nextPacket;
                if (k >= 0) {
                    // The scan's time stamps are the truth; a seek may have left estimates.
                    pkt->pts = index[static_cast<std::size_t>(k)].pts;
                    pkt->dts = pkt->pts;
                }
            } else if (nextPacket > 0 && nextPacket - 1 < index.size()) {
                pkt->pts = pkt->dts = index[nextPacket - 1].pts;
            }
            heldPacket = false;
            if (avcodec_send_packet(dec, pkt) == AVERROR(EAGAIN)) {
                heldPacket = true;  // output is waiting: send it again after the next receive
                ++stalls;           // neither side moves: bounded, so a broken decoder cannot hang the loader
                continue;
            }
            stalls = 0;
            av_packet_unref(pkt);  // other errors: the packet is dropped
        }
        return AVERROR_EOF;
    }

    // Where the frame just pulled starts, in source samples.
    std::int64_t FramePosition() {
        std::int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        std::int64_t pos = decPos;
        if (ts != AV_NOPTS_VALUE) {
            std::int64_t p = SamplesOf(ts);
            bool const trusted = !decPosKnown || p - decPos <= std::int64_t{kMaxGapSeconds} * rate;
            if (trusted && (!decPosKnown || std::llabs(p - decPos) > tolerance))
                pos = p;
        } else if (!decPosKnown) {
            pos = srcPos;
        }
        decPos = pos + frame->nb_samples;
        decPosKnown = true;
        return pos;
    }

    void Emit(float const* samples, int frames) {
        for (int i = 0; i < frames; ++i, ++nextOut) {
            if (nextOut < wantOut || (lengthKnown && nextOut >= outLength))
                continue;
            float l = samples[i * outChannels];
            float r = outChannels == 2 ? samples[i * outChannels + 1] : l;  // mono at unity on both sides
            out.push_back(l);
            out.push_back(r);
        }
    }

    void Drain(std::uint8_t const** in, int count) {
        int cap = swr_get_out_samples(swr, count);
        if (cap <= 0)
            cap = 0;
        convert.resize(static_cast<std::size_t>(cap + 16) * static_cast<std::size_t>(outChannels));
        auto* dst = reinterpret_cast<std::uint8_t*>(convert.data());
        int got = swr_convert(swr, &dst, cap + 16, in, count);
        if (got > 0)
            Emit(convert.data(), got);
    }

    // The converter takes its input as the frame comes: a song glued from a
    // mono and a stereo file changes layout in the middle.
    int ConfigureConverter(AVChannelLayout const& layout, AVSampleFormat format, int sampleRate) {
        AVChannelLayout in{};
        int r = layout.order != AV_CHANNEL_ORDER_UNSPEC ? av_channel_layout_copy(&in, &layout) : 0;
        if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in, layout.nb_channels);
        if (r < 0)
            return r;
        int const channelsIn = in.nb_channels;
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, channelsIn == 1 ? 1 : 2);
        swr_free(&swr);
        r = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_FLT, kOutputRate, &in, format, sampleRate, 0, nullptr);
        av_channel_layout_uninit(&outLayout);
        if (r >= 0)
            r = swr_init(swr);
        if (r < 0) {
            av_channel_layout_uninit(&in);
            swr_free(&swr);
            return r;
        }
        if (&layout != &swrLayout)
            av_channel_layout_uninit(&swrLayout);
        swrLayout = in;
        swrFormat = format;
        swrRate = sampleRate;
        outChannels = channelsIn == 1 ? 1 : 2;
        return 0;
    }

    void FlushConverter() {
        for (;;) {
            convert.resize(4096u * static_cast<std::size_t>(outChannels));
            auto* dst = reinterpret_cast<std::uint8_t*>(convert.data());
            int got = swr_convert(swr, &dst, 4096, nullptr, 0);
            if (got <= 0)
                break;
            Emit(convert.data(), got);
        }
    }

    void Feed(int skip, int count) {
        auto fmtIn = static_cast<AVSampleFormat>(frame->format);
        int const frameRate = frame->sample_rate > 0 ? frame->sample_rate : rate;
        if (frame->ch_layout.nb_channels <= 0)
            return;
        bool const sameLayout = frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC
                                    ? frame->ch_layout.nb_channels == swrLayout.nb_channels
                                    : av_channel_layout_compare(&frame->ch_layout, &swrLayout) == 0;
        if (swr == nullptr || fmtIn != swrFormat || frameRate != swrRate || !sameLayout) {
            if (resampling)
                FlushConverter();
            if (ConfigureConverter(frame->ch_layout, fmtIn, frameRate) < 0) {
                // Nothing converts this frame: silence keeps the frames after it in place.
                AVChannelLayout const before = swrLayout;
                if (ConfigureConverter(before, swrFormat, swrRate) == 0)
                    swr_inject_silence(swr, count);
                return;
            }
        }
        int bps = av_get_bytes_per_sample(fmtIn);
        bool planar = av_sample_fmt_is_planar(fmtIn);
        int ch = frame->ch_layout.nb_channels;
        std::vector<std::uint8_t const*> planes(static_cast<std::size_t>(planar ? ch : 1));
        for (std::size_t p = 0; p < planes.size(); ++p)
            planes[p] = frame->extended_data[p] + static_cast<std::ptrdiff_t>(skip) * bps * (planar ? 1 : ch);
        Drain(planes.data(), count);
    }

    // Decodes one frame's worth into the converter; false when nothing is left.
    bool Produce() {
        if (finished)
            return false;
        if (!sourceDone) {
            if (!framePending) {
                if (PullFrame() == 0) {
                    framePending = true;
                    frameBegin = FramePosition();
                }
            }
            if (framePending) {
                std::int64_t const begin = frameBegin;
                std::int64_t end = begin + frame->nb_samples;
                if (lengthKnown)
                    end = std::min<std::int64_t>(end, static_cast<std::int64_t>(srcLength));
                if (swr == nullptr)
                    return false;      // a frame no converter took, and none was left
                if (begin > srcPos) {  // a lost packet: silence in its place, a piece at a time
                    int const gap = static_cast<int>(std::min<std::int64_t>(begin - srcPos, 8192));
                    swr_inject_silence(swr, gap);
                    std::uint8_t dummy = 0;
                    std::uint8_t const* none[AV_NUM_DATA_POINTERS];
                    for (auto& n : none)
                        n = &dummy;
                    Drain(none, 0);
                    srcPos += gap;
                    return true;
                }
                framePending = false;
                if (end > srcPos) {
                    Feed(static_cast<int>(srcPos - begin), static_cast<int>(end - srcPos));
                    srcPos = end;
                }
                return true;
            }
            sourceDone = true;
            if (resampling)
                FlushConverter();
            return true;
        }
        // Pad a resampled tail to the length promised.
        if (lengthKnown && nextOut < outLength) {
            std::vector<float> zeros(static_cast<std::size_t>(std::min<std::uint64_t>(outLength - nextOut, 4096)) *
                                     static_cast<std::size_t>(outChannels));
            Emit(zeros.data(), static_cast<int>(zeros.size() / static_cast<std::size_t>(outChannels)));
            return true;
        }
        finished = true;
        return false;
    }

    int PositionSource(std::int64_t s) {
        std::int64_t pre = rate / 10;
        std::int64_t target = s > pre ? s - pre : 0;
        std::size_t j = 0;
        if (target > 0) {
            auto it = std::upper_bound(index.begin(), index.end(), target,
                                       [this](std::int64_t t, Packet const& p) { return t < SamplesOf(p.pts); });
            j = it == index.begin() ? 0 : static_cast<std::size_t>(it - index.begin() - 1);
            j = j > kPrerollPackets ? j - kPrerollPackets : 0;
        }
        int r = DemuxTo(j);
        srcPos = s;
        return r;
    }

    int ResetConverter() {
        out.clear();
        outHead = 0;
        finished = false;
        return swr != nullptr ? swr_init(swr) : 0;
    }

    // Decodes from near the end to learn how many samples the file delivers.
    int MeasureLength() {
        std::int64_t origin = AV_NOPTS_VALUE;
        int r = DemuxTo(0);
        if (r < 0)
            return r;
        if (PullFrame() == 0) {
            std::int64_t ts =
                frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
            origin = ts != AV_NOPTS_VALUE ? ts : index.front().pts;
        }
        if (origin == AV_NOPTS_VALUE) {
            srcLength = 0;
            return AVERROR_INVALIDDATA;
        }
        originTicks = origin;
        std::int64_t last = 0;
        for (std::int64_t back : {std::int64_t{rate}, std::int64_t{-1}}) {
            std::int64_t from = back < 0 ? 0 : std::max<std::int64_t>(0, SamplesOf(index.back().pts) - back);
            r = PositionSource(from);
            if (r < 0)
                return r;
            bool any = false;
            while (PullFrame() == 0) {
                std::int64_t begin = FramePosition();
                if (frame->nb_samples > 0)
                    any = true;
                last = std::max<std::int64_t>(last, begin + frame->nb_samples);
            }
            if (any || from == 0)
                break;
        }
        srcLength = static_cast<std::uint64_t>(std::max<std::int64_t>(last, 0));
        std::int64_t const stated = StatedLength();
        if (stated > 0)
            srcLength = std::min(srcLength, static_cast<std::uint64_t>(stated));
        sourceDone = true;
        return 0;
    }

    // The samples the file says it holds, after the encoder's priming; 0 when
    // it does not say. AAC encoders pad the last frame: the decoder would
    // deliver that padding as a gap at the end of every loop.
    std::int64_t StatedLength() const {
        // iTunes' gapless tag: " 0 priming padding count ..." in hexadecimal.
        for (AVDictionary const* d : {fmt->metadata, fmt->streams[stream]->metadata}) {
            AVDictionaryEntry const* e = av_dict_get(d, "iTunSMPB", nullptr, 0);
            unsigned zero = 0, priming = 0, padding = 0;
            unsigned long long count = 0;
            if (e != nullptr && std::sscanf(e->value, " %x %x %x %llx", &zero, &priming, &padding, &count) == 4 &&
                count > 0 && count <= static_cast<unsigned long long>(INT64_MAX))
                return static_cast<std::int64_t>(count);
        }
        // MPEG-4: the edit list trims the last packet's duration in the sample table.
        if (std::strncmp(fmt->iformat->name, "mov", 3) == 0 && packetsEnd != AV_NOPTS_VALUE)
            return SamplesOf(packetsEnd);
        return 0;
    }
};

Reader::Reader(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}
Reader::~Reader() = default;

std::unique_ptr<Reader> Reader::Open(char const* path, int& status) {
    // The library reports its own errors; FFmpeg's would repeat them.
    static bool const quiet = (av_log_set_level(AV_LOG_FATAL), true);
    (void)quiet;
    auto impl = std::make_unique<Impl>();
    impl->path = path != nullptr ? path : "";
    impl->pkt = av_packet_alloc();
    impl->frame = av_frame_alloc();
    if (impl->pkt == nullptr || impl->frame == nullptr) {
        status = AVERROR(ENOMEM);
        return nullptr;
    }
    status = impl->OpenDemuxer();
    if (status < 0)
        return nullptr;
    impl->rate = impl->dec->sample_rate;
    impl->channels = impl->dec->ch_layout.nb_channels;
    if (impl->rate <= 0 || impl->channels <= 0) {
        status = AVERROR_INVALIDDATA;
        return nullptr;
    }
    AVRational tb = impl->timeBase;
    impl->tolerance = std::max<std::int64_t>(0, av_rescale(impl->rate, tb.num, tb.den) - 1);
    impl->Scan();
    impl->resampling = impl->rate != kOutputRate;
    std::int64_t g = std::gcd<std::int64_t, std::int64_t>(impl->rate, kOutputRate);
    impl->periodIn = impl->rate / g;
    impl->periodOut = kOutputRate / g;
    impl->outChannels = impl->channels == 1 ? 1 : 2;
    if (!impl->index.empty()) {
        if (impl->MeasureLength() < 0)
            impl->srcLength = 0;
    }
    impl->outLength = impl->resampling
                          ? static_cast<std::uint64_t>(av_rescale_rnd(static_cast<std::int64_t>(impl->srcLength),
                                                                      kOutputRate, impl->rate, AV_ROUND_NEAR_INF))
                          : impl->srcLength;
    if (impl->outLength > kMaxLengthFrames) {
        status = kTooLong;
        return nullptr;
    }
    impl->lengthKnown = true;
    impl->finished = true;  // a Seek comes before the first Read
    status = 0;
    return std::unique_ptr<Reader>(new Reader(std::move(impl)));
}

char const* Reader::Describe(int status) {
    switch (status) {
        case kRateOutOfRange: return "Unable to play a sample rate outside 1000 to 384000 Hz";
        case kTooLong: return "Unable to play a song longer than a deck holds (13.5 hours at 44100 Hz)";
        default: return nullptr;
    }
}

int Reader::LengthFrames(std::uint64_t& frames) const {
    frames = mImpl->outLength;
    return 0;
}

int Reader::MaxPacketSize() const { return mImpl->maxPacket; }
int Reader::SourceRate() const { return mImpl->rate; }
int Reader::SourceChannels() const { return mImpl->channels; }

int Reader::SetOutputFormat() {
    Impl& d = *mImpl;
    return d.ConfigureConverter(d.dec->ch_layout, d.dec->sample_fmt, d.rate);
}

int Reader::Seek(std::uint64_t frame) {
    Impl& d = *mImpl;
    if (d.swr == nullptr)
        return AVERROR(EINVAL);
    int r = d.ResetConverter();
    if (r < 0)
        return r;
    d.wantOut = frame;
    if (frame >= d.outLength || d.index.empty()) {
        d.nextOut = frame;
        d.finished = true;
        return 0;
    }
    std::uint64_t restart = frame;
    std::int64_t source = static_cast<std::int64_t>(frame);
    if (d.resampling) {
        // A fresh resampler matches the running one only on a whole period of
        // both rates, once its filter has filled.
        std::uint64_t early = frame > kResamplerSettleFrames ? frame - kResamplerSettleFrames : 0;
        restart = early / static_cast<std::uint64_t>(d.periodOut) * static_cast<std::uint64_t>(d.periodOut);
        source = static_cast<std::int64_t>(restart / static_cast<std::uint64_t>(d.periodOut)) * d.periodIn;
    }
    d.nextOut = restart;
    return d.PositionSource(source);
}

int Reader::Read(float* interleaved, std::uint32_t frames, std::uint32_t& delivered) {
    Impl& d = *mImpl;
    delivered = 0;
    if (d.swr == nullptr)
        return AVERROR(EINVAL);
    while (delivered < frames) {
        std::size_t available = (d.out.size() - d.outHead) / 2;
        if (available > 0) {
            std::size_t n = std::min<std::size_t>(available, frames - delivered);
            std::memcpy(interleaved + static_cast<std::size_t>(delivered) * 2, d.out.data() + d.outHead,
                        n * 2 * sizeof(float));
            d.outHead += n * 2;
            delivered += static_cast<std::uint32_t>(n);
            if (d.outHead == d.out.size()) {
                d.out.clear();
                d.outHead = 0;
            }
            continue;
        }
        if (!d.Produce())
            break;
    }
    return 0;
}

}  // namespace platform::decoder
