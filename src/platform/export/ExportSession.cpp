#include "platform/export/ExportSession.h"

#include <random>
#include <system_error>

#include "platform/export/FileUrl.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace platform::exporting {
namespace {

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct OutputCloser {
    void operator()(AVFormatContext* context) const {
        if (context->pb != nullptr) {
            avio_closep(&context->pb);
        }
        avformat_free_context(context);
    }
};
struct PacketCloser {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;
using Packet = std::unique_ptr<AVPacket, PacketCloser>;

char const* muxerFor(FileType type) {
    switch (type) {
        case FileType::AppleM4A: return "ipod";
        case FileType::WAVE: return "wav";
        case FileType::AIFC: return "aiff";
        case FileType::QuickTimeMovie: return "mov";
        case FileType::FLAC: return "flac";
        case FileType::Ogg: return "ogg";
        case FileType::Opus: return "opus";
    }
    return nullptr;
}

// Opens the file and finds its audio stream; index < 0 when there is none.
Input openAudio(std::filesystem::path const& path, int& index) {
    index = -1;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        return Input();
    }
    Input input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        return Input();
    }
    index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    return input;
}

bool isEncryptedTag(std::uint32_t tag) {
    return tag == MKTAG('d', 'r', 'm', 's') || tag == MKTAG('d', 'r', 'm', 'i') || tag == MKTAG('e', 'n', 'c', 'a');
}

// Encryption shows in the sample entry's tag (store purchases), in the
// stream's key information or in each packet's (common encryption).
bool isProtected(AVFormatContext* input, int index) {
    AVStream* stream = input->streams[index];
    if (isEncryptedTag(stream->codecpar->codec_tag) ||
        av_stream_get_side_data(stream, AV_PKT_DATA_ENCRYPTION_INIT_INFO, nullptr) != nullptr) {
        return true;
    }
    Packet packet(av_packet_alloc());
    while (av_read_frame(input, packet.get()) >= 0) {
        bool const ours = packet->stream_index == index;
        bool const encrypted =
            ours && av_packet_get_side_data(packet.get(), AV_PKT_DATA_ENCRYPTION_INFO, nullptr) != nullptr;
        av_packet_unref(packet.get());
        if (ours) {
            return encrypted;
        }
    }
    return false;
}

std::filesystem::path partialPathFor(std::filesystem::path const& output) {
    std::random_device random;
    // Hidden, and ending in the output's extension so the muxer sees the type.
    // Appended piece by piece: GCC 12 sees a false overlap in "." + string.
    std::string name(1, '.');
    name += output.stem().string();
    name += '.';
    name += std::to_string(random());
    name += ".part";
    name += output.extension().string();
    return output.parent_path() / name;
}

}  // namespace

Asset::Asset(std::string url, std::filesystem::path path, bool isProtected)
    : mUrl(std::move(url)), mPath(std::move(path)), mProtected(isProtected) {}

std::shared_ptr<Asset> Asset::URLAssetWithURL(std::string const& url) {
    auto const path = pathFromFileUrl(url);
    std::error_code error;
    if (!path || !std::filesystem::is_regular_file(*path, error)) {
        return nullptr;
    }
    int index = -1;
    Input input = openAudio(*path, index);
    if (!input || index < 0) {
        return nullptr;
    }
    return std::make_shared<Asset>(url, *path, isProtected(input.get(), index));
}

ExportSession::ExportSession(std::shared_ptr<Asset> asset) : mAsset(std::move(asset)) {}

std::shared_ptr<ExportSession> ExportSession::create(std::shared_ptr<Asset> asset, std::string const& preset) {
    if (!asset || preset != kExportPresetPassthrough) {
        return nullptr;
    }
    return std::make_shared<ExportSession>(std::move(asset));
}

ExportSession::~ExportSession() {
    if (mThread.joinable()) {
        // The worker holds the last reference while it finishes its handler.
        if (mThread.get_id() == std::this_thread::get_id()) {
            mThread.detach();
        } else {
            mThread.join();
        }
    }
}

void ExportSession::setOutputURL(std::filesystem::path const& path) {
    std::lock_guard lock(mMutex);
    mOutput = path;
}

std::filesystem::path ExportSession::outputURL() const {
    std::lock_guard lock(mMutex);
    return mOutput;
}

void ExportSession::setOutputFileType(std::optional<FileType> type) {
    std::lock_guard lock(mMutex);
    mFileType = type;
}

std::string ExportSession::error() const {
    std::lock_guard lock(mMutex);
    return mError;
}

void ExportSession::exportAsynchronouslyWithCompletionHandler(std::function<void()> handler) {
    std::lock_guard lock(mMutex);
    if (mStarted) {
        return;
    }
    mStarted = true;
    mHandler = std::move(handler);
    mStatus = ExportStatus::Waiting;
    mThread = std::thread([self = shared_from_this()] { self->run(); });
}

void ExportSession::cancelExport() { mCancel = true; }

void ExportSession::run() {
    mStatus = copy();
    std::function<void()> handler;
    {
        std::lock_guard lock(mMutex);
        handler = std::move(mHandler);
    }
    if (handler) {
        handler();
    }
}

ExportStatus ExportSession::copy() {
    std::filesystem::path output;
    std::optional<FileType> type;
    {
        std::lock_guard lock(mMutex);
        output = mOutput;
        type = mFileType;
    }
    auto fail = [this](std::string text) {
        std::lock_guard lock(mMutex);
        mError = std::move(text);
        return ExportStatus::Failed;
    };
    if (mCancel) {
        return ExportStatus::Cancelled;
    }
    if (output.empty() || !type) {
        return fail("no output file or file type");
    }
    if (mAsset->hasProtectedContent()) {
        return fail("protected content");
    }
    mStatus = ExportStatus::Exporting;

    int index = -1;
    Input input = openAudio(mAsset->path(), index);
    if (!input || index < 0) {
        return fail("cannot read the song");
    }
    AVStream* source = input->streams[index];
    std::filesystem::path const partial = partialPathFor(output);
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, muxerFor(*type), partial.c_str()) < 0) {
        return fail("no muxer");
    }
    Output out(raw);
    if (avformat_query_codec(out->oformat, source->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1) {
        return fail("the container cannot carry this audio without re-encoding");
    }
    AVStream* target = avformat_new_stream(out.get(), nullptr);
    if (target == nullptr || avcodec_parameters_copy(target->codecpar, source->codecpar) < 0) {
        return fail("cannot set up the output stream");
    }
    target->codecpar->codec_tag = 0;
    target->time_base = source->time_base;
    av_dict_copy(&out->metadata, input->metadata, 0);
    av_dict_copy(&target->metadata, source->metadata, 0);

    std::error_code ignored;
    auto discard = [&] {
        out.reset();
        std::filesystem::remove(partial, ignored);
    };
    if (avio_open(&out->pb, partial.c_str(), AVIO_FLAG_WRITE) < 0) {
        return fail("cannot create the output file");
    }
    if (avformat_write_header(out.get(), nullptr) < 0) {
        discard();
        return fail("cannot write the container header");
    }
    Packet packet(av_packet_alloc());
    for (;;) {
        if (mCancel) {
            discard();
            return ExportStatus::Cancelled;
        }
        int const rc = av_read_frame(input.get(), packet.get());
        if (rc == AVERROR_EOF) {
            break;
        }
        if (rc < 0) {
            discard();
            return fail("read error");
        }
        if (packet->stream_index != index) {
            av_packet_unref(packet.get());
            continue;
        }
        av_packet_rescale_ts(packet.get(), source->time_base, target->time_base);
        packet->stream_index = target->index;
        packet->pos = -1;
        int const written = av_interleaved_write_frame(out.get(), packet.get());
        av_packet_unref(packet.get());
        if (written < 0) {
            discard();
            return fail("write error");
        }
    }
    if (av_write_trailer(out.get()) < 0 || avio_closep(&out->pb) < 0) {
        discard();
        return fail("cannot finish the output file");
    }
    out.reset();
    std::filesystem::rename(partial, output, ignored);
    if (ignored) {
        std::filesystem::remove(partial, ignored);
        return fail("cannot move the output file into place");
    }
    return ExportStatus::Completed;
}

}  // namespace platform::exporting
