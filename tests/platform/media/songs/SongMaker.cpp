/*
 * Produces small audio files for tests: makeSong encodes a sine tone with libavcodec and wraps it
 * in a container with libavformat, and the other functions then change the finished file. Tags,
 * album artist and cover go through TagLib, while protectSong patches the bytes directly. makeSong
 * must therefore come first, as the rest need an existing file. Failures of the libraries are
 * turned into std::runtime_error, so a test stops at the step that went wrong.
 */
#include "SongMaker.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace orbel::test {
namespace {

// The muxer and the encoder are looked up by name and kept apart, since one container can hold
// several codecs: Vorbis and Opus both go into "ogg".
struct Format {
    char const* muxer;
    char const* encoder;
    int sampleRate;
};

// Opus has its own rate because libopus does not take 44100 Hz. The throw after the switch catches
// a value outside the enumeration.
Format formatOf(SongFormat format) {
    switch (format) {
        case SongFormat::Mp3: return {"mp3", "libmp3lame", 44100};
        case SongFormat::M4a: return {"ipod", "aac", 44100};
        case SongFormat::Flac: return {"flac", "flac", 44100};
        case SongFormat::Ogg: return {"ogg", "libvorbis", 44100};
        case SongFormat::Opus: return {"ogg", "libopus", 48000};
        case SongFormat::Wav: return {"wav", "pcm_s16le", 44100};
        case SongFormat::Aiff: return {"aiff", "pcm_s16be", 44100};
    }
    throw std::runtime_error("unknown song format");
}

// FFmpeg reports errors as negative numbers; zero and positive results pass.
void check(int rc, char const* what) {
    if (rc < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(rc, text, sizeof text);
        throw std::runtime_error(std::string(what) + ": " + text);
    }
}

// The file has to be closed before the context is freed, because the context holds the only
// pointer to it. That pointer is still null when makeSong fails before avio_open.
struct OutputCloser {
    void operator()(AVFormatContext* context) const {
        if (context->pb != nullptr) {
            avio_closep(&context->pb);
        }
        avformat_free_context(context);
    }
};
// FFmpeg's free functions take the address of a pointer and set it to null. Here that is the
// operator's own copy, which is enough because unique_ptr drops its pointer anyway.
struct CodecCloser {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameCloser {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketCloser {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Writes one piece of the tone at half of full scale, the same in each channel. The first argument
// is the position of the piece in the song, so the sine goes on without a jump from one piece to
// the next.
void fillTone(AVFrame* frame, std::int64_t first, int rate, double frequency, int channels) {
    auto const format = static_cast<AVSampleFormat>(frame->format);
    bool const planar = av_sample_fmt_is_planar(format) != 0;
    for (int i = 0; i < frame->nb_samples; ++i) {
        double const v = 0.5 * std::sin(2.0 * M_PI * frequency * static_cast<double>(first + i) / rate);
        for (int c = 0; c < channels; ++c) {
            // Planar formats keep one buffer per channel; packed ones interleave the channels in
            // the first buffer. In stereo, sample 3 of channel 1 is index 3 of plane 1 when
            // planar, and index 3 * 2 + 1 = 7 of plane 0 when packed.
            int const plane = planar ? c : 0;
            int const index = planar ? i : i * channels + c;
            // Mapping to the packed form lets one case serve both layouts of a sample type.
            switch (av_get_packed_sample_fmt(format)) {
                case AV_SAMPLE_FMT_S16:
                    reinterpret_cast<std::int16_t*>(frame->data[plane])[index] = static_cast<std::int16_t>(v * 32767.0);
                    break;
                case AV_SAMPLE_FMT_S32:
                    reinterpret_cast<std::int32_t*>(frame->data[plane])[index] =
                        static_cast<std::int32_t>(v * 2147483647.0);
                    break;
                case AV_SAMPLE_FMT_FLT:
                    reinterpret_cast<float*>(frame->data[plane])[index] = static_cast<float>(v);
                    break;
                default: throw std::runtime_error("unexpected encoder sample format");
            }
        }
    }
}

// Moves the packets that are ready from the encoder to the file. It is called after each frame and
// once more after the flush, since an encoder may hold frames back and give out several packets
// later.
void drain(AVCodecContext* codec, AVFormatContext* output, AVStream* stream, AVPacket* packet) {
    for (;;) {
        int const rc = avcodec_receive_packet(codec, packet);
        // Neither code is an error here: the first means that the encoder wants more input, the
        // second that it has been flushed completely.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
            return;
        }
        check(rc, "receive packet");
        // The muxer may have picked its own time base when the header was written. With 1/44100 on
        // one side and 1/1000 on the other, a timestamp of 44100 becomes 1000.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // This call takes over the packet's data and leaves the packet blank, so the same one can
        // be used in the next turn.
        check(av_interleaved_write_frame(output, packet), "write packet");
    }
}

}  // namespace

std::string extensionOf(SongFormat format) {
    switch (format) {
        case SongFormat::Mp3: return "mp3";
        case SongFormat::M4a: return "m4a";
        case SongFormat::Flac: return "flac";
        case SongFormat::Ogg: return "ogg";
        case SongFormat::Opus: return "opus";
        case SongFormat::Wav: return "wav";
        case SongFormat::Aiff: return "aif";
    }
    return "";
}

// The steps depend on each other: the encoder is opened before its parameters are copied to the
// stream, the header is written before any packet, and the trailer comes after the flush. An
// exception on the way frees the contexts but can leave a partial file behind.
void makeSong(std::filesystem::path const& path, SongShape const& shape) {
    Format const format = formatOf(shape.format);
    AVCodec const* encoder = avcodec_find_encoder_by_name(format.encoder);
    if (encoder == nullptr) {
        throw std::runtime_error(std::string("no encoder ") + format.encoder);
    }
    AVFormatContext* rawOutput = nullptr;
    check(avformat_alloc_output_context2(&rawOutput, nullptr, format.muxer, path.c_str()), "output");
    std::unique_ptr<AVFormatContext, OutputCloser> output(rawOutput);
    std::unique_ptr<AVCodecContext, CodecCloser> codec(avcodec_alloc_context3(encoder));

    codec->sample_rate = format.sampleRate;
    av_channel_layout_default(&codec->ch_layout, shape.channels);
    // Takes the first format the encoder lists, which has to be one that fillTone can write.
    codec->sample_fmt = encoder->sample_fmts != nullptr ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    codec->time_base = AVRational{1, format.sampleRate};
    if (shape.format == SongFormat::Mp3 || shape.format == SongFormat::M4a || shape.format == SongFormat::Opus) {
        codec->bit_rate = 128000;
    }
    // Some containers, such as MP4, store the codec's setup once in their header. The encoder must
    // know this before it is opened.
    if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    check(avcodec_open2(codec.get(), encoder, nullptr), "open encoder");

    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    check(avcodec_parameters_from_context(stream->codecpar, codec.get()), "parameters");
    // Only a wish: avformat_write_header may replace it, which is why drain reads the stream's
    // value for each packet.
    stream->time_base = codec->time_base;
    check(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), "open file");
    AVDictionary* options = nullptr;
    // Without the Xing frame the raw MP3 stream decodes to the same frames
    // whichever container carries it.
    av_dict_set(&options, "write_xing", "0", 0);
    // The result is kept and checked only after the dictionary is freed, since check may throw.
    // Muxers that do not know the option leave it in the dictionary, and it is ignored.
    int const rc = avformat_write_header(output.get(), &options);
    av_dict_free(&options);
    check(rc, "write header");

    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    // PCM encoders report a frame size of 0 and accept any length, so they get pieces of 1024
    // samples. Others need exactly their own frame size.
    bool const variable = (encoder->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0 || codec->frame_size == 0;
    int const piece = variable ? 1024 : codec->frame_size;
    // Counts samples per channel. Half a second at 44100 Hz is 22050, which in pieces of 1024
    // makes 21 full ones and a last one of 546.
    auto const total = static_cast<std::int64_t>(std::llround(shape.seconds * format.sampleRate));
    for (std::int64_t done = 0; done < total;) {
        int const n = static_cast<int>(std::min<std::int64_t>(piece, total - done));
        if (n < piece && !variable && (encoder->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) == 0) {
            break;  // the encoder takes whole frames only
        }
        // The encoder may still refer to the previous buffer, so each turn lets go of it and
        // allocates a new one. Unref also clears the fields, and format, sample count and layout
        // must be set again before av_frame_get_buffer can work out the size.
        av_frame_unref(frame.get());
        frame->format = codec->sample_fmt;
        frame->sample_rate = codec->sample_rate;
        frame->nb_samples = n;
        check(av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout), "layout");
        check(av_frame_get_buffer(frame.get(), 0), "frame buffer");
        fillTone(frame.get(), done, format.sampleRate, shape.frequency, shape.channels);
        // The codec's time base is one sample, so the sample position serves as the timestamp.
        frame->pts = done;
        check(avcodec_send_frame(codec.get(), frame.get()), "send frame");
        drain(codec.get(), output.get(), stream, packet.get());
        done += n;
    }
    // A null frame tells the encoder that no more input follows, and the drain after it fetches
    // what was held back. Without it the end of the song would be missing.
    check(avcodec_send_frame(codec.get(), nullptr), "flush");
    drain(codec.get(), output.get(), stream, packet.get());
    check(av_write_trailer(output.get()), "trailer");
}

// The texts are declared as UTF-8, because TagLib otherwise reads a std::string as Latin-1.
// FileRef picks the tag type that suits the file.
void tagSong(std::filesystem::path const& path, SongTags const& tags) {
    TagLib::FileRef file(path.c_str());
    if (file.isNull() || file.tag() == nullptr) {
        throw std::runtime_error("cannot tag " + path.string());
    }
    TagLib::Tag* tag = file.tag();
    tag->setTitle(TagLib::String(tags.title, TagLib::String::UTF8));
    tag->setArtist(TagLib::String(tags.artist, TagLib::String::UTF8));
    tag->setAlbum(TagLib::String(tags.album, TagLib::String::UTF8));
    tag->setGenre(TagLib::String(tags.genre, TagLib::String::UTF8));
    tag->setTrack(tags.track);
    if (!file.save()) {
        throw std::runtime_error("cannot save tags of " + path.string());
    }
}

void tagAlbumArtist(std::filesystem::path const& path, std::string const& albumArtist) {
    TagLib::FileRef ref(path.c_str());
    if (ref.isNull()) {
        throw std::runtime_error("cannot tag " + path.string());
    }
    // TagLib's common Tag interface has no album artist, so this goes through the property map.
    // The map is read, changed and written back whole, which keeps the other tags.
    TagLib::PropertyMap properties = ref.file()->properties();
    properties.replace("ALBUMARTIST", TagLib::StringList(TagLib::String(albumArtist, TagLib::String::UTF8)));
    ref.file()->setProperties(properties);
    if (!ref.save()) {
        throw std::runtime_error("cannot tag the album artist of " + path.string());
    }
}

void protectSong(std::filesystem::path const& path) {
    std::string bytes = readBytes(path);
    // The search for "mp4a" starts at the sample description box, so the same four letters earlier
    // in the file are not touched. If that box is missing, the not-found value is carried on and
    // one check covers both cases.
    auto const stsd = bytes.find("stsd");
    auto const entry = stsd == std::string::npos ? stsd : bytes.find("mp4a", stsd);
    if (entry == std::string::npos) {
        throw std::runtime_error("no AAC sample entry in " + path.string());
    }
    // The new name is as long as the old one, so the box sizes and offsets in the file remain
    // right.
    bytes.replace(entry, 4, "drms");
    writeBytes(path, bytes);
}

void writeBytes(std::filesystem::path const& path, std::string const& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// A file that cannot be opened reads as an empty string, without an exception.
std::string readBytes(std::filesystem::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace orbel::test

namespace orbel::test {

// The type of the opened file decides the branch, because the three formats store pictures in
// different ways. Other types, and files TagLib cannot open, match none of them, so saved stays
// false and the function throws.
void pictureSong(std::filesystem::path const& path, std::string const& picture) {
    TagLib::ByteVector const data(picture.data(), static_cast<unsigned>(picture.size()));
    TagLib::FileRef ref(path.c_str(), false);
    bool saved = false;
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(ref.file())) {
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame;  // the tag owns it
        frame->setMimeType("image/png");
        frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        frame->setPicture(data);
        // The argument creates an ID3v2 tag when the song has none yet.
        mpeg->ID3v2Tag(true)->addFrame(frame);
        saved = mpeg->save();
    } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(ref.file())) {
        TagLib::MP4::CoverArtList covers;
        covers.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::PNG, data));
        // Setting the item replaces covers that are already there, whereas the MP3 and FLAC
        // branches add one.
        mp4->tag()->setItem("covr", TagLib::MP4::Item(covers));
        saved = mp4->save();
    } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(ref.file())) {
        auto* art = new TagLib::FLAC::Picture;  // the file owns it
        art->setType(TagLib::FLAC::Picture::FrontCover);
        art->setMimeType("image/png");
        art->setData(data);
        flac->addPicture(art);
        saved = flac->save();
    }
    if (!saved) {
        throw std::runtime_error("cannot add a picture to " + path.string());
    }
}

}  // namespace orbel::test
