/*
 * Takes the writer through open, write and close on real files and inspects the bytes left on
 * disk. The file extension selects WAVE or M4A, and any other name is refused without creating a
 * file. The failure tests use a missing folder and a disk limit, and check what each format leaves
 * behind.
 */
#include "pymo/writer/AudioEAFWriter.h"

#include <gtest/gtest.h>

#include "pymo/writer/SampleConversion.h"
#include "pymo/writer/WriterFixture.h"

using namespace writer_test;
using Pymo::AudioEAFWriter;

TEST(AudioEAFWriter, ExtensionChoosesTheFormat) {
    struct Case {
        char const* leaf;
        std::uint32_t type;  // 0: refused
        char const* magic;
    };
    // Case does not matter and only the last extension counts: a bare \"wav\" has none, and
    // \"f.wav.txt\" ends in another.
    Case const cases[] = {{"a.wav", AudioEAFWriter::kFileTypeWAVE, "RIFF"},
                          {"b.WAV", AudioEAFWriter::kFileTypeWAVE, "RIFF"},
                          {"c.m4a", AudioEAFWriter::kFileTypeM4A, "ftyp"},
                          {"d.M4a", AudioEAFWriter::kFileTypeM4A, "ftyp"},
                          {"e.mp3", 0, nullptr},
                          {"wav", 0, nullptr},
                          {"f.wav.txt", 0, nullptr}};
    TempFolder dir;
    Stereo signal(4410);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.leaf);
        auto const path = dir / c.leaf;
        AudioEAFWriter writer;
        writer.SetMaxFrames(4410);
        bool const opened = writer.Open(path.c_str());
        EXPECT_EQ(opened, c.type != 0);
        EXPECT_EQ(writer.FileType(), c.type);
        if (!opened) {
            EXPECT_FALSE(fs::exists(path));
            continue;
        }
        ASSERT_TRUE(writer.Write(signal.At(0), 4410));
        EXPECT_EQ(writer.GetWrittenFrames(), 4410u);
        ASSERT_TRUE(writer.Close());
        // The count goes back to 0 on Close, unlike in AudioWAVWriter, which keeps it.
        EXPECT_EQ(writer.GetWrittenFrames(), 0u);
        auto const bytes = ReadBytes(path);
        ASSERT_GE(bytes.size(), 12u);
        // A WAVE file starts with its tag, while an M4A file has the four-byte size of its first
        // box before \"ftyp\".
        std::size_t const at = c.type == AudioEAFWriter::kFileTypeWAVE ? 0 : 4;
        EXPECT_EQ(std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4),
                  c.magic);
        if (c.type == AudioEAFWriter::kFileTypeWAVE) {
            // Two 16-bit channels take 4 bytes a frame: 44 + 17640 = 17684.
            ASSERT_EQ(bytes.size(), 44u + 4410u * 4u);
            EXPECT_EQ(Le32(bytes, 40), 4410u * 4u);
            EXPECT_EQ(SampleAt(bytes, 4409, 1), Pymo::FloatToInt16(signal.right[4409]));
        }
    }
}

TEST(AudioEAFWriter, OpenFailsInAMissingFolder) {
    TempFolder dir;
    for (char const* leaf : {"x.wav", "x.m4a"}) {
        AudioEAFWriter writer;
        EXPECT_FALSE(writer.Open((dir.path() / "gone" / leaf).c_str())) << leaf;
    }
}

TEST(AudioEAFWriter, FullDiskIsReported) {
    TempFolder dir;
    Stereo signal(44100);
    for (char const* leaf : {"full.WAV", "full.m4a"}) {
        SCOPED_TRACE(leaf);
        AudioEAFWriter writer;
        writer.SetMaxFrames(44100);
        bool opened, wrote = true, closed;
        {
            SmallDisk disk(20000);
            opened = writer.Open((dir / leaf).c_str());
            // One block is 176400 bytes as WAVE, far over the limit at once; M4A gets up to four
            // blocks to reach it.
            for (int i = 0; i < 4 && opened && wrote; ++i)
                wrote = writer.Write(signal.At(0), 44100);
            closed = writer.Close();
        }
        ASSERT_TRUE(opened);
        EXPECT_FALSE(wrote);
        EXPECT_FALSE(closed);
    }
    // The WAVE file keeps what fitted under a valid header; no partial M4A is left.
    auto const wave = ReadBytes(dir / "full.WAV");
    // 20000 is already a multiple of 4, so nothing is trimmed: 44 header bytes and 19956 of data,
    // which is 4989 whole frames.
    ASSERT_EQ(wave.size(), 20000u - 20000u % 4u);
    EXPECT_EQ(Le32(wave, 40), wave.size() - 44);
    EXPECT_FALSE(fs::exists(dir / "full.m4a"));
}
