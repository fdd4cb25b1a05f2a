// The data atom copied out of a pass-through export's movie.
#include <cstdint>
#include <filesystem>

#include "FuzzFiles.h"
#include "audio/import/ExtractQuicktimeMovie.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    fuzz::InputFile movie(data, size);
    if (!movie.ok())
        return 0;
    std::filesystem::path const out = fuzz::ScratchFolder() / "song.mp3";
    ExtractQuicktimeMovie(movie.path(), out);
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    return 0;
}
