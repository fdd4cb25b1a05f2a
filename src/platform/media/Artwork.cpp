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

Bytes bytesOf(TagLib::ByteVector const& data)
{
    return Bytes(reinterpret_cast<std::uint8_t const*>(data.data()),
                 reinterpret_cast<std::uint8_t const*>(data.data()) + data.size());
}

Bytes fromId3v2(TagLib::ID3v2::Tag const* tag)
{
    if (tag == nullptr) {
        return {};
    }
    Bytes first;
    for (auto const* frame : tag->frameList("APIC")) {
        auto const* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame const*>(frame);
        if (picture == nullptr || picture->picture().isEmpty()) {
            continue;
        }
        if (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover) {
            return bytesOf(picture->picture());
        }
        if (first.empty()) {
            first = bytesOf(picture->picture());
        }
    }
    return first;
}

Bytes fromPictures(TagLib::List<TagLib::FLAC::Picture*> const& pictures)
{
    Bytes first;
    for (auto const* picture : pictures) {
        if (picture->data().isEmpty()) {
            continue;
        }
        if (picture->type() == TagLib::FLAC::Picture::FrontCover) {
            return bytesOf(picture->data());
        }
        if (first.empty()) {
            first = bytesOf(picture->data());
        }
    }
    return first;
}

Bytes fromXiph(TagLib::Ogg::XiphComment* comment)
{
    return comment != nullptr ? fromPictures(comment->pictureList()) : Bytes();
}

}  // namespace

std::vector<std::uint8_t> artworkOfItem(MediaItem const& item)
{
    auto const path = exporting::pathFromFileUrl(item.assetURL);
    if (!path) {
        return {};
    }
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
        for (auto const& art : mp4->tag()->item("covr").toCoverArtList()) {
            if (!art.data().isEmpty()) {
                return bytesOf(art.data());
            }
        }
        return {};
    }
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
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
