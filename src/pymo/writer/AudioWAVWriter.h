#pragma once
// Plain RIFF/WAVE writer of 16-bit stereo PCM at 44100 Hz (the recordings).

#include <cstdint>
#include <memory>
#include <string>

#include "pymo/writer/AudioFileWriter.h"
#include "pymo/writer/WavFile.h"

namespace Pymo {

class AudioWAVWriter : public AudioFileWriter {
public:
    // frameLimit: where a recording stops; the largest size the format can
    // describe unless a test asks for less.
    explicit AudioWAVWriter(std::uint64_t frameLimit = WavFile::kMaxFrames);
    ~AudioWAVWriter() override;

    bool Open(const char* path) override;
    bool Close() override;
    void SetMaxFrames(int frames) override;
    // False on a write error, a removed file, or frames past the size limit;
    // the frames that fitted are written and counted.
    bool Write(float** channels, unsigned long long frames) override;
    unsigned long long GetWrittenFrames() const override;

private:
    void ReportFailure();

    std::uint64_t mWrittenFrames = ~std::uint64_t{0};
    std::unique_ptr<std::int16_t[]> mpSamples;
    unsigned int mSampleFrames = 0;
    WavFile mOutFile;
    std::string mPath;
};

}  // namespace Pymo
