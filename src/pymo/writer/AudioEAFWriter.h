#pragma once
// Writer of WAVE (".wav") or AAC-in-MPEG-4 (".m4a") files, chosen by the
// path's extension in any case: 16-bit stereo at 44100 Hz, AAC at 192 kbit/s.

#include <cstdint>
#include <memory>
#include <string>

#include "pymo/writer/AudioFileWriter.h"

namespace platform::encoder {
class M4aWriter;
}

namespace Pymo {

class WavFile;

class AudioEAFWriter : public AudioFileWriter {
public:
    static constexpr std::uint32_t kFileTypeWAVE = 0x57415645;  // 'WAVE'
    static constexpr std::uint32_t kFileTypeM4A = 0x6d346166;   // 'm4af'

    AudioEAFWriter();
    ~AudioEAFWriter() override;

    bool Open(const char* path) override;
    // Finishes the file; false when it could not be written whole (an M4A
    // file is then not left at its path).
    bool Close() override;
    void SetMaxFrames(int frames) override;
    bool Write(float** channels, unsigned long long frames) override;
    unsigned long long GetWrittenFrames() const override;

    std::uint32_t FileType() const { return mFileType; }

private:
    std::uint64_t mWrittenFrames = 0;
    std::unique_ptr<WavFile> mpWaveFile;  // the open file, one of these two
    std::unique_ptr<platform::encoder::M4aWriter> mpM4aFile;
    std::unique_ptr<std::int16_t[]> mpSamples;
    unsigned int mSampleFrames = 0;
    std::uint32_t mFileType = 0;
    std::string mPath;
};

}  // namespace Pymo
