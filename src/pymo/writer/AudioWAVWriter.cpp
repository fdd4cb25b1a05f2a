/*
 * Turns two float channels into interleaved 16-bit samples and hands them to a WavFile, which
 * holds the file, its frame limit and the first error. Write converts block by block through one
 * reused buffer, then takes over the file's frame count. A failure is printed once, by the Write
 * or Close that first meets it.
 */
#include "pymo/writer/AudioWAVWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pymo/writer/SampleConversion.h"

namespace Pymo {

AudioWAVWriter::AudioWAVWriter(std::uint64_t frameLimit) : mOutFile(frameLimit) {}

AudioWAVWriter::~AudioWAVWriter() { Close(); }

bool AudioWAVWriter::Open(const char* path) {
    Close();
    // Reset only after Close, which stores the old file's count here and may still print the old
    // path.
    mWrittenFrames = 0;
    mPath = path;
    if (!mOutFile.Open(path)) {
        std::printf("Unable to open audio file %s for write. (%d) %s\n", path, mOutFile.Status(),
                    std::strerror(mOutFile.Status()));
        return false;
    }
    return true;
}

void AudioWAVWriter::SetMaxFrames(int frames) {
    if (frames <= 0 || static_cast<unsigned>(frames) <= mSampleFrames)
        return;
    // Two samples per frame. The old contents need no copy, as each pass of Write fills the part
    // it uses.
    mpSamples = std::make_unique_for_overwrite<std::int16_t[]>(2 * static_cast<std::size_t>(frames));
    mSampleFrames = static_cast<unsigned>(frames);
}

void AudioWAVWriter::ReportFailure() {
    if (mOutFile.Status() == EFBIG)
        std::printf("Recording %s reached the largest WAV size; it ends here.\n", mPath.c_str());
    else
        std::printf("Unable to write audio file %s. (%d) %s\n", mPath.c_str(), mOutFile.Status(),
                    std::strerror(mOutFile.Status()));
}

bool AudioWAVWriter::Write(float** channels, unsigned long long frames) {
    if (!mOutFile.IsOpen())
        return false;
    bool const wasFailed = mOutFile.Status() != 0;
    if (mSampleFrames == 0)
        SetMaxFrames(static_cast<int>(std::min<unsigned long long>(frames, 1 << 20)));
    // Copies of the pointers, so the caller's array is not advanced. With room for 4096 frames,
    // 10000 go out as 4096, 4096 and 1808.
    float* rest[2] = {channels[0], channels[1]};
    bool ok = true;
    while (frames > 0 && ok) {
        unsigned long long const n = std::min<unsigned long long>(frames, mSampleFrames);
        ConvertInterleaved16(rest, n, mpSamples.get());
        ok = mOutFile.Write(mpSamples.get(), n);
        rest[0] += n;
        rest[1] += n;
        frames -= n;
    }
    mWrittenFrames = mOutFile.Frames();
    if (!ok && !wasFailed)
        ReportFailure();
    return ok;
}

bool AudioWAVWriter::Close() {
    if (!mOutFile.IsOpen())
        return true;
    // A status set before this call was already printed by the Write that met it.
    bool const wasFailed = mOutFile.Status() != 0;
    bool const ok = mOutFile.Close();
    mWrittenFrames = mOutFile.Frames();
    if (!ok && !wasFailed)
        ReportFailure();
    return ok;
}

unsigned long long AudioWAVWriter::GetWrittenFrames() const { return mWrittenFrames; }

}  // namespace Pymo
