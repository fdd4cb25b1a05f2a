#include "platform/encoder/M4aWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>

namespace platform::encoder {

namespace {

constexpr int kIoBufferBytes = 64 * 1024;

std::string StatusText(int status) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(status, text, sizeof text);
    return text;
}

// Every byte goes through write(2) on our own descriptor, so a full disk is
// seen at the call that hit it rather than at some later close.
int WritePacket(void* opaque, std::uint8_t* data, int size) {
    int const fd = *static_cast<int*>(opaque);
    int done = 0;
    while (done < size) {
        ssize_t const n = ::write(fd, data + done, static_cast<std::size_t>(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return AVERROR(errno);
        }
        if (n == 0)
            return AVERROR(ENOSPC);
        done += static_cast<int>(n);
    }
    return size;
}

std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    int const fd = *static_cast<int*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return AVERROR(errno);
        return st.st_size;
    }
    off_t const pos = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
    return pos < 0 ? AVERROR(errno) : pos;
}

}  // namespace

struct M4aWriter::Impl {
    std::filesystem::path path;
    std::filesystem::path tempPath;
    int fd = -1;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int frameFill = 0;  // samples already in `frame`
    std::int64_t nextPts = 0;
    std::uint64_t writtenFrames = 0;
    int status = 0;
    std::string errorText;

    ~Impl() { Release(); }

    bool Fail(int s, std::string const& what) {
        if (status == 0) {
            status = s < 0 ? s : AVERROR_UNKNOWN;
            errorText = what + ": " + StatusText(status);
        }
        return false;
    }

    void Release() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (io != nullptr) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (format != nullptr) {
            format->pb = nullptr;
            avformat_free_context(format);
            format = nullptr;
        }
        stream = nullptr;
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }

    bool CreateTemp() {
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 16; ++attempt) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, ".%016llx.part", static_cast<unsigned long long>(random()));
            std::string leaf = path.filename().string();
            leaf.insert(leaf.begin(), '.');
            leaf.append(suffix);
            tempPath = path.parent_path() / leaf;
            fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0)
                return true;
            if (errno != EEXIST)
                break;
        }
        int const err = errno;
        tempPath.clear();
        return Fail(AVERROR(err), "cannot create " + path.string());
    }

    bool Setup() {
        AVCodec const* encoder = avcodec_find_encoder_by_name("aac");
        if (encoder == nullptr)
            return Fail(AVERROR_ENCODER_NOT_FOUND, "no aac encoder");
        int ret = avformat_alloc_output_context2(&format, nullptr, "ipod", path.c_str());
        if (ret < 0 || format == nullptr)
            return Fail(ret, "no ipod muxer");

        codec = avcodec_alloc_context3(encoder);
        if (codec == nullptr)
            return Fail(AVERROR(ENOMEM), "encoder context");
        codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec->sample_rate = kSampleRate;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&codec->ch_layout, &stereo);
        codec->bit_rate = kBitRate;
        codec->time_base = AVRational{1, kSampleRate};
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((ret = avcodec_open2(codec, encoder, nullptr)) < 0)
            return Fail(ret, "cannot open the aac encoder");

        stream = avformat_new_stream(format, nullptr);
        if (stream == nullptr)
            return Fail(AVERROR(ENOMEM), "stream");
        stream->time_base = codec->time_base;
        if ((ret = avcodec_parameters_from_context(stream->codecpar, codec)) < 0)
            return Fail(ret, "stream parameters");

        if (!CreateTemp())
            return false;
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
        if (buffer == nullptr)
            return Fail(AVERROR(ENOMEM), "io buffer");
        io = avio_alloc_context(buffer, kIoBufferBytes, 1, &fd, nullptr, WritePacket, Seek);
        if (io == nullptr) {
            av_free(buffer);
            return Fail(AVERROR(ENOMEM), "io context");
        }
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        // The edit list states the length without the encoder's priming and
        // padding; in the sample rate's own units it states it to the frame.
        AVDictionary* options = nullptr;
        av_dict_set_int(&options, "movie_timescale", kSampleRate, 0);
        ret = avformat_write_header(format, &options);
        av_dict_free(&options);
        if (ret < 0)
            return Fail(ret, "cannot write " + path.string());
        if (io->error < 0)
            return Fail(io->error, "cannot write " + path.string());

        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (frame == nullptr || packet == nullptr)
            return Fail(AVERROR(ENOMEM), "frame");
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = kSampleRate;
        av_channel_layout_copy(&frame->ch_layout, &stereo);
        frame->nb_samples = codec->frame_size > 0 ? codec->frame_size : 1024;
        if ((ret = av_frame_get_buffer(frame, 0)) < 0)
            return Fail(ret, "frame buffer");
        return true;
    }

    // Sends one frame (or the end-of-stream when null) and writes every packet
    // the encoder has ready.
    bool Encode(AVFrame* input) {
        int ret = avcodec_send_frame(codec, input);
        if (ret < 0)
            return Fail(ret, "encoding failed");
        for (;;) {
            ret = avcodec_receive_packet(codec, packet);
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
                break;
            if (ret < 0)
                return Fail(ret, "encoding failed");
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            ret = av_write_frame(format, packet);
            av_packet_unref(packet);
            if (ret < 0)
                return Fail(ret, "cannot write " + path.string());
            if (io->error < 0)
                return Fail(io->error, "cannot write " + path.string());
        }
        return true;
    }

    bool SendFrame(int samples) {
        int const full = frame->nb_samples;
        frame->nb_samples = samples;
        frame->pts = nextPts;
        nextPts += samples;
        bool const ok = Encode(frame);
        frame->nb_samples = full;
        frameFill = 0;
        return ok;
    }

    bool Write(std::int16_t const* in, std::size_t frames) {
        while (frames > 0) {
            // The encoder may still hold references to the last frame's data.
            int ret = av_frame_make_writable(frame);
            if (ret < 0)
                return Fail(ret, "frame buffer");
            int const take = static_cast<int>(std::min<std::size_t>(frames, frame->nb_samples - frameFill));
            auto* left = reinterpret_cast<float*>(frame->data[0]) + frameFill;
            auto* right = reinterpret_cast<float*>(frame->data[1]) + frameFill;
            for (int i = 0; i < take; ++i) {
                left[i] = static_cast<float>(in[2 * i]) * (1.0f / 32768.0f);
                right[i] = static_cast<float>(in[2 * i + 1]) * (1.0f / 32768.0f);
            }
            frameFill += take;
            in += 2 * static_cast<std::size_t>(take);
            frames -= static_cast<std::size_t>(take);
            writtenFrames += static_cast<std::uint64_t>(take);
            if (frameFill == frame->nb_samples && !SendFrame(frameFill))
                return false;
        }
        return true;
    }

    bool Finish() {
        if (frameFill > 0) {
            if (!(codec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
                int ret = av_frame_make_writable(frame);
                if (ret < 0)
                    return Fail(ret, "frame buffer");
                for (int ch = 0; ch < kChannels; ++ch)
                    std::fill_n(reinterpret_cast<float*>(frame->data[ch]) + frameFill, frame->nb_samples - frameFill,
                                0.0f);
                frameFill = frame->nb_samples;
            }
            if (!SendFrame(frameFill))
                return false;
        }
        if (!Encode(nullptr))
            return false;
        int ret = av_write_trailer(format);
        if (ret < 0)
            return Fail(ret, "cannot finish " + path.string());
        avio_flush(io);
        if (io->error < 0)
            return Fail(io->error, "cannot finish " + path.string());
        if (::fsync(fd) != 0)
            return Fail(AVERROR(errno), "cannot finish " + path.string());
        int const closing = fd;
        fd = -1;
        if (::close(closing) != 0)
            return Fail(AVERROR(errno), "cannot finish " + path.string());
        if (::rename(tempPath.c_str(), path.c_str()) != 0)
            return Fail(AVERROR(errno), "cannot move the file to " + path.string());
        tempPath.clear();
        return true;
    }

    void RemoveTemp() {
        if (!tempPath.empty()) {
            ::unlink(tempPath.c_str());
            tempPath.clear();
        }
    }
};

M4aWriter::M4aWriter() = default;

M4aWriter::~M4aWriter() { Abandon(); }

bool M4aWriter::Open(std::filesystem::path const& path) {
    Abandon();
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    bool const ok = impl->Setup();
    if (!ok) {
        impl->Release();
        impl->RemoveTemp();
    }
    mpImpl = std::move(impl);
    return ok;
}

bool M4aWriter::Write(std::int16_t const* interleaved, std::size_t frames) {
    if (!IsOpen())
        return false;
    if (mpImpl->status != 0)
        return false;
    return mpImpl->Write(interleaved, frames);
}

bool M4aWriter::Finish() {
    if (!IsOpen())
        return false;
    bool const ok = mpImpl->status == 0 && mpImpl->Finish();
    mpImpl->Release();
    mpImpl->RemoveTemp();
    return ok;
}

void M4aWriter::Abandon() {
    if (!mpImpl)
        return;
    mpImpl->Release();
    mpImpl->RemoveTemp();
}

bool M4aWriter::IsOpen() const { return mpImpl && mpImpl->format != nullptr && mpImpl->fd >= 0; }

std::uint64_t M4aWriter::WrittenFrames() const { return mpImpl ? mpImpl->writtenFrames : 0; }

int M4aWriter::Status() const { return mpImpl ? mpImpl->status : 0; }

std::string const& M4aWriter::ErrorText() const {
    static std::string const none;
    return mpImpl ? mpImpl->errorText : none;
}

}  // namespace platform::encoder
