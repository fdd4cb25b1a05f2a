/*
 * Writes stereo float audio to a WAV or M4A file chosen by the path's extension. Open creates one
 * of the two writers, Write turns the floats into interleaved 16-bit samples in a scratch buffer
 * and passes them on piece by piece, and Close finishes the file. At most one writer is held at a
 * time, and Write fails without one.
 */
#include "pymo/writer/AudioEAFWriter.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/encoder/M4aWriter.h"
#include "pymo/writer/SampleConversion.h"
#include "pymo/Status.h"
#include "pymo/writer/WavFile.h"

namespace Pymo {

namespace {

std::string LowerExtension(const char* path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // Drops the dot: "Take.WAV" gives "wav", and a path without an extension gives an empty
    // string.
    if (!ext.empty())
        ext.erase(0, 1);
    // The unsigned char parameter matters, as tolower is undefined for negative values other than
    // EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// WAVE statuses are errno values; report them the way the platform's are.
int WaveStatus(int err) { return err == 0 ? -1 : -err; }

}  // namespace

AudioEAFWriter::AudioEAFWriter() = default;

AudioEAFWriter::~AudioEAFWriter() { Close(); }

bool AudioEAFWriter::Open(const char* path) {
    // Finishes a file still open from before, so one object can write several in turn.
    Close();
    mWrittenFrames = 0;
    mFileType = 0;
    mPath = path;
    std::string const ext = LowerExtension(path);
    if (ext == "wav")
        mFileType = kFileTypeWAVE;
    if (ext == "m4a")
        mFileType = kFileTypeM4A;
    if (mFileType == 0) {
        std::printf("File extension not supported for %s\n", path);
        return false;
    }

    int status = 0;
    if (mFileType == kFileTypeWAVE) {
        auto file = std::make_unique<WavFile>();
        if (file->Open(path))
            mpWaveFile = std::move(file);
        else
            status = WaveStatus(file->Status());
    } else {
        auto file = std::make_unique<platform::encoder::M4aWriter>();
        if (file->Open(path))
            mpM4aFile = std::move(file);
        else
            status = file->Status();
    }
    // WaveStatus turns an errno of 0 into -1, so a failed WAV open cannot pass for success here.
    if (status != 0) {
        std::printf("Unable to initialize write stream with audio file %s. (%d) %s\n", path, status,
                    StatusText(status).c_str());
        return false;
    }
    std::printf("Audio file opened for write at %s.\n", path);
    return true;
}

void AudioEAFWriter::SetMaxFrames(int frames) {
    // The scratch buffer only grows.
    if (frames <= 0 || static_cast<unsigned>(frames) <= mSampleFrames)
        return;
    // Two samples per frame, left uninitialised because each piece is converted into it before it
    // is written.
    mpSamples = std::make_unique_for_overwrite<std::int16_t[]>(2 * static_cast<std::size_t>(frames));
    mSampleFrames = static_cast<unsigned>(frames);
}

bool AudioEAFWriter::Write(float** channels, unsigned long long frames) {
    if (!mpWaveFile && !mpM4aFile)
        return false;
    // Without an earlier SetMaxFrames the first write sets the size, at most 1048576 frames;
    // longer writes go in pieces.
    if (mSampleFrames == 0)
        SetMaxFrames(static_cast<int>(std::min<unsigned long long>(frames, 1 << 20)));
    // Copies of the pointers move on, leaving the caller's array as it was.
    float* rest[2] = {channels[0], channels[1]};
    while (frames > 0) {
        // With room for 512 frames, a write of 1000 goes out as 512 and 488.
        unsigned long long const n = std::min<unsigned long long>(frames, mSampleFrames);
        ConvertInterleaved16(rest, n, mpSamples.get());
        bool ok;
        int status = 0;
        if (mpWaveFile) {
            ok = mpWaveFile->Write(mpSamples.get(), n);
            // Taken before the result is checked, so the count is current after a failed write
            // too.
            mWrittenFrames = mpWaveFile->Frames();
            if (!ok)
                status = WaveStatus(mpWaveFile->Status());
        } else {
            ok = mpM4aFile->Write(mpSamples.get(), n);
            mWrittenFrames = mpM4aFile->WrittenFrames();
            if (!ok)
                status = mpM4aFile->Status();
        }
        if (!ok) {
            std::printf("Unable to write audio file. (%d) %s\n", status, StatusText(status).c_str());
            return false;
        }
        rest[0] += n;
        rest[1] += n;
        frames -= n;
    }
    return true;
}

bool AudioEAFWriter::Close() {
    bool ok = true;
    int status = 0;
    if (mpWaveFile) {
        ok = mpWaveFile->Close();
        // The status has to be read before the writer is destroyed below.
        if (!ok)
            status = WaveStatus(mpWaveFile->Status());
    } else if (mpM4aFile) {
        ok = mpM4aFile->Finish();
        if (!ok)
            status = mpM4aFile->Status();
    }
    if (!ok)
        std::printf("Unable to finish audio file %s. (%d) %s\n", mPath.c_str(), status, StatusText(status).c_str());
    // Released even when finishing failed. With no file open, Close just returns true.
    mpWaveFile.reset();
    mpM4aFile.reset();
    // The count must be fetched before Close, which clears it.
    mWrittenFrames = 0;
    return ok;
}

unsigned long long AudioEAFWriter::GetWrittenFrames() const { return mWrittenFrames; }

}  // namespace Pymo
