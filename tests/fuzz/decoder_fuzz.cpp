// The converting song reader, on whatever a song file may hold.
#include <cstdint>
#include <vector>

#include "FuzzFiles.h"
#include "platform/decoder/Reader.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    fuzz::InputFile song(data, size);
    if (!song.ok())
        return 0;
    int status = 0;
    auto reader = platform::decoder::Reader::Open(song.path(), status);
    if (!reader)
        return 0;
    std::uint64_t frames = 0;
    reader->LengthFrames(frames);
    reader->MaxPacketSize();
    if (reader->SetOutputFormat() != 0)
        return 0;
    // A few reads from the start and from the middle; the length may be a lie.
    constexpr std::uint32_t kPiece = 4096;
    std::vector<float> out(2 * kPiece);
    std::uint32_t delivered = 0;
    for (int i = 0; i < 8; ++i)
        if (reader->Read(out.data(), kPiece, delivered) != 0 || delivered == 0)
            break;
    if (reader->Seek(frames / 2) == 0)
        reader->Read(out.data(), kPiece, delivered);
    return 0;
}
