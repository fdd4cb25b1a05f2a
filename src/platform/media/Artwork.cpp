/*
 * Extracts the embedded cover picture from an audio file as encoded bytes. The item's URL becomes
 * a path, TagLib opens it, and the concrete file type found by dynamic_cast decides which kind of
 * tag is searched. ID3v2, FLAC and Xiph pictures all pass through one selection routine, while MP4
 * covers are taken in order. Failure at any stage, from a URL without a path to an unhandled
 * format, ends in an empty vector.
 */
#include "platform/media/Artwork.h"

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include "platform/export/FileUrl.h"

namespace platform::media {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the bytes out, so the result stays valid after the TagLib file object is gone.
Bytes bytesOf(TagLib::ByteVector const& data) {
    return Bytes(reinterpret_cast<std::uint8_t const*>(data.data()),
                 reinterpret_cast<std::uint8_t const*>(data.data()) + data.size());
}

// The front cover when there is one, else the first picture with bytes.
template <class List, class Data, class IsFront>
Bytes frontOrFirst(List const& pictures, Data data, IsFront isFront) {
    Bytes first;
    for (auto const* picture : pictures) {
        // Null entries are expected: fromId3v2 pushes one for a frame that fails its cast.
        // Pictures without data are passed over too, even when marked as front cover.
        if (picture == nullptr || data(*picture).isEmpty()) {
            continue;
        }
        if (isFront(*picture)) {
            return bytesOf(data(*picture));
        }
        // Only remembered, not returned, because a front cover may still follow later in the list.
        if (first.empty()) {
            first = bytesOf(data(*picture));
        }
    }
    return first;
}

Bytes fromId3v2(TagLib::ID3v2::Tag const* tag) {
    // Callers pass on whatever TagLib gives them, so a file without this tag ends here.
    if (tag == nullptr) {
        return {};
    }
    using Frame = TagLib::ID3v2::AttachedPictureFrame;
    std::vector<Frame const*> frames;
    for (auto const* frame : tag->frameList("APIC")) {
        // A frame listed under APIC may be of another class, which the cast turns into null.
        frames.push_back(dynamic_cast<Frame const*>(frame));
    }
    return frontOrFirst(
        frames, [](Frame const& f) { return f.picture(); },
        [](Frame const& f) { return f.type() == Frame::FrontCover; });
}

Bytes fromPictures(TagLib::List<TagLib::FLAC::Picture*> const& pictures) {
    using Picture = TagLib::FLAC::Picture;
    return frontOrFirst(
        pictures, [](Picture const& p) { return p.data(); },
        [](Picture const& p) { return p.type() == Picture::FrontCover; });
}

Bytes fromXiph(TagLib::Ogg::XiphComment* comment) {
    return comment != nullptr ? fromPictures(comment->pictureList()) : Bytes();
}

}  // namespace

std::vector<std::uint8_t> artworkOfItem(MediaItem const& item) {
    auto const path = exporting::pathFromFileUrl(item.assetURL);
    if (!path) {
        return {};
    }
    // The false turns off reading of audio properties such as duration, which are not needed for a
    // picture.
    TagLib::FileRef ref(path->c_str(), false);
    TagLib::File* file = ref.file();
    if (file == nullptr || !file->isValid()) {
        return {};
    }
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
        return fromId3v2(mpeg->ID3v2Tag());
    }
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
        if (mp4->tag() == nullptr || !mp4->tag()->contains("covr")) {
            return {};
        }
        // The first cover with data wins, as no front-cover mark is consulted for this format.
        for (auto const& art : mp4->tag()->item("covr").toCoverArtList()) {
            if (!art.data().isEmpty()) {
                return bytesOf(art.data());
            }
        }
        return {};
    }
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        // The native picture blocks come first; an ID3v2 tag in the same file is searched only
        // when they give no bytes.
        Bytes bytes = fromPictures(flac->pictureList());
        return bytes.empty() ? fromId3v2(flac->ID3v2Tag()) : bytes;
    }
    if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(file)) {
        return fromXiph(vorbis->tag());
    }
    if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*>(file)) {
        return fromXiph(opus->tag());
    }
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) {
        return fromId3v2(wav->ID3v2Tag());
    }
    if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) {
        return fromId3v2(aiff->tag());
    }
    return {};
}

}  // namespace platform::media
