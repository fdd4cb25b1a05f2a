#pragma once
// AAC in MPEG-4 (.m4a) file writer: 44100 Hz stereo at 192 kbit/s, fed
// interleaved signed 16-bit frames (the client format of the recorders).
//
// The file is written under a hidden temporary name in the destination's
// folder and takes its own name only when Finish() has written it whole, so
// a failed write never leaves an unplayable file nor replaces one.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace platform::encoder {

class M4aWriter {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr std::int64_t kBitRate = 192000;

    M4aWriter();
    ~M4aWriter();  // abandons an unfinished file
    M4aWriter(M4aWriter const&) = delete;
    M4aWriter& operator=(M4aWriter const&) = delete;

    // Sets up the encoder and creates the temporary file; abandons a file
    // still open. False on failure, with Status() and ErrorText() set.
    bool Open(std::filesystem::path const& path);

    // Encodes `frames` frames of left/right samples. False once anything has
    // failed (the failure is sticky: nothing more is written).
    bool Write(std::int16_t const* interleaved, std::size_t frames);

    // Encodes what is left, writes the index, syncs the file and renames it to
    // the path given to Open. False when anything failed since Open; the
    // temporary file is then removed and the path left as it was.
    bool Finish();

    // Removes the unfinished file. Nothing when none is open.
    void Abandon();

    bool IsOpen() const;
    // Frames accepted by Write since Open.
    std::uint64_t WrittenFrames() const;
    // The first failure since Open: a negative FFmpeg status (AVERROR of an
    // errno value for file errors), 0 when none.
    int Status() const;
    std::string const& ErrorText() const;

private:
    struct Impl;
    std::unique_ptr<Impl> mpImpl;
};

}  // namespace platform::encoder
