#pragma once
// The recording WAV file: 16-bit stereo PCM at 44100 Hz behind a 44-byte
// header that is written empty at open and with the final sizes at close.
// While recording, its sizes are brought up to date every few seconds of
// frames, so a recording killed before Close still reads as a whole file up
// to then. Written from the writer thread only, never the render thread.
// Shared by AudioWAVWriter and the WAVE files of AudioEAFWriter.

#include <array>
#include <cstdint>
#include <cstdio>

namespace Pymo {

class WavFile {
public:
    static constexpr unsigned kHeaderBytes = 44;
    static constexpr unsigned kBytesPerFrame = 4;
    // Whole frames of data below 2^32 - 44 bytes, so both 32-bit sizes hold.
    static constexpr std::uint64_t kMaxFrames = ((std::uint64_t{1} << 32) - kHeaderBytes - 1) / kBytesPerFrame;
    // How many frames may be written past the sizes the header holds.
    static constexpr std::uint64_t kHeaderRefreshFrames = 2 * 44100;

    static std::array<std::uint8_t, kHeaderBytes> Header(std::uint64_t frames);

    // frameLimit: the most frames the file takes (kMaxFrames unless a test
    // needs a small one).
    explicit WavFile(std::uint64_t frameLimit = kMaxFrames);
    ~WavFile();
    WavFile(WavFile const&) = delete;
    WavFile& operator=(WavFile const&) = delete;

    // Creates the file (erasing an existing one) and writes the empty header.
    // False with Status() set; no file is left then.
    bool Open(const char* path);
    // Appends interleaved frames. False on a write error, a removed file, or
    // frames beyond the limit (those are dropped); Frames() then counts only
    // whole frames in the file, and nothing more is written.
    bool Write(std::int16_t const* interleaved, std::uint64_t frames);
    // Rewrites the header for Frames(), cuts off a partly written frame and
    // closes. False when any write since Open failed.
    bool Close();

    bool IsOpen() const { return mpOutFile != nullptr; }
    std::uint64_t Frames() const { return mFrames; }
    bool Full() const { return mFrames >= mFrameLimit; }
    // errno of the first failure since Open (EFBIG for the size limit), 0 when none.
    int Status() const { return mStatus; }

private:
    bool Fail(int status);
    bool WriteHeaderSizes();

    std::uint64_t mFrameLimit;
    std::uint64_t mFrames = 0;
    std::uint64_t mFramesInHeader = 0;
    std::FILE* mpOutFile = nullptr;
    int mStatus = 0;
};

}  // namespace Pymo
