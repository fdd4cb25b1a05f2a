/*
 * Decodes a file through a Reader into an interleaved scratch buffer and splits that into left and
 * right arrays. Read() needs a successful Open() and a SetMaxFrames() at least as large as the
 * request; the scratch survives from one file to the next. mReadPosition remembers where the
 * decoder stands, so consecutive reads go on without seeking.
 */
#include "pymo/AudioFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/decoder/Reader.h"
#include "pymo/Status.h"

namespace Pymo {

AudioFile::AudioFile() = default;

AudioFile::~AudioFile() { Close(); }

bool AudioFile::Open(char const* path) {
    Close();
    // The unset position makes the first Read() seek, even when it starts at frame 0.
    mReadPosition = kUnsetPosition;
    mDuration = 0;

    int status = 0;
    mFileRef = platform::decoder::Reader::Open(path, status);
    if (mFileRef == nullptr) {
        std::printf("Unable to initialize with audio file %s\n", path);
        if (char const* why = platform::decoder::Reader::Describe(status))
            std::printf("%s\n", why);
        return false;
    }

    std::uint64_t length = 0;
    status = mFileRef->LengthFrames(length);
    // An unknown length is not fatal: the file stays open with a duration of 0.
    if (status != 0)
        std::printf("Unable to get file length. (%d) %s\n", status, StatusText(status).c_str());
    else
        mDuration = length;

    mPreroll = 0;

    status = mFileRef->SetOutputFormat();
    if (status != 0) {
        std::printf("Couldn't set file's client data format. (%d) %s", status, StatusText(status).c_str());
        Close();
        return false;
    }
    return true;
}

void AudioFile::Close() {
    mFileRef.reset();
    mPreroll = 0;
    mDuration = 0;
}

void AudioFile::SetMaxFrames(int frames) {
    if (frames <= 0 || static_cast<unsigned int>(frames) <= mScratchFrames)
        return;
    // Two floats per frame: 512 frames take 1024. After a failure the capacity is 0, so Read()
    // refuses any request for frames.
    if (!mpScratch.Allocate(static_cast<std::size_t>(frames) * 2)) {
        mScratchFrames = 0;
        return;
    }
    mScratchFrames = static_cast<unsigned int>(frames);
}

bool AudioFile::Read(float** out, unsigned long long start, unsigned long long frames, bool /*reverse*/) {
    // A read the scratch cannot hold fails rather than overrun it.
    if (mFileRef == nullptr || frames > mScratchFrames)
        return false;

    if (start != mReadPosition) {
        int status = mFileRef->Seek(start);
        if (status != 0) {
            std::printf("Unable to seek audio file. (%d) %s\n", status, StatusText(status).c_str());
            // Where the decoder stands is unknown after a failure, so the next read must seek.
            mReadPosition = kUnsetPosition;
            return false;
        }
        mReadPosition = start;
    }

    std::uint32_t delivered = 0;
    if (mFileRef->Read(mpScratch.mpBuffer, static_cast<std::uint32_t>(frames), delivered) != 0) {
        mReadPosition = kUnsetPosition;
        return false;
    }
    float const* src = mpScratch.mpBuffer;
    float* left = out[0];
    float* right = out[1];
    for (std::uint32_t i = 0; i < delivered; ++i) {
        left[i] = src[2 * i];
        right[i] = src[2 * i + 1];
    }
    // A short decode is filled with silence: 200 frames delivered of 512 leave 312 zeros per
    // channel.
    std::size_t const rest = static_cast<std::size_t>(frames - delivered);
    std::memset(left + delivered, 0, rest * sizeof(float));
    std::memset(right + delivered, 0, rest * sizeof(float));
    // Advances by the frames asked for, so a following read at start + frames needs no seek, even
    // after a short one.
    mReadPosition += frames;
    return true;
}

unsigned long long AudioFile::DurationFrames() { return mDuration; }

int AudioFile::NumChannels() { return 2; }

}  // namespace Pymo
