/*
 * Writes a stereo 16-bit WAVE file whose header can be trusted during and after recording. Open
 * puts down an empty header, Write appends data and now and then patches the two size fields in
 * place, and Close rewrites the header and trims the file to whole frames. The first error is kept
 * in mStatus and makes later Writes refuse, while Close still tries to finish the file.
 */
#include "pymo/writer/WavFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace Pymo {

namespace {

void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Lowest byte first, as RIFF wants: 44100 becomes 44 AC 00 00 in hex.
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The array of 5 accepts only four-character literals; the terminating zero is not copied.
void PutTag(std::uint8_t* p, char const (&tag)[5]) { std::copy(tag, tag + 4, p); }

// A short write need not set errno, so callers clear it beforehand and supply a fallback;
// otherwise a failure could be stored as 0, meaning none.
int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

}  // namespace

std::array<std::uint8_t, WavFile::kHeaderBytes> WavFile::Header(std::uint64_t frames) {
    auto const data = static_cast<std::uint32_t>(std::min(frames, kMaxFrames) * kBytesPerFrame);
    std::array<std::uint8_t, kHeaderBytes> h{};
    PutTag(&h[0], "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 1000 frames give 4000 bytes of data and 4036
    // here.
    Put32(&h[4], 36 + data);
    PutTag(&h[8], "WAVE");
    PutTag(&h[12], "fmt ");
    Put32(&h[16], 16);
    Put16(&h[20], 1);
    Put16(&h[22], 2);
    Put32(&h[24], 44100);
    Put32(&h[28], 44100 * kBytesPerFrame);
    Put16(&h[32], kBytesPerFrame);
    Put16(&h[34], 16);
    PutTag(&h[36], "data");
    Put32(&h[40], data);
    return h;
}

WavFile::WavFile(std::uint64_t frameLimit) : mFrameLimit(std::min(frameLimit, kMaxFrames)) {}

WavFile::~WavFile() { Close(); }

bool WavFile::Fail(int status) {
    // Later errors are often consequences of the first, so the first one stays.
    if (mStatus == 0)
        mStatus = status;
    return false;
}

bool WavFile::Open(const char* path) {
    Close();
    mFrames = 0;
    mFramesInHeader = 0;
    mStatus = 0;
    errno = 0;
    mpOutFile = std::fopen(path, "wb");
    if (mpOutFile == nullptr)
        return Fail(ErrnoOr(EIO));
    // Unbuffered, so a failing write is seen at the Write that made it and
    // the count of bytes in the file is exact.
    std::setvbuf(mpOutFile, nullptr, _IONBF, 0);
    auto const header = Header(0);
    errno = 0;
    if (std::fwrite(header.data(), 1, 36, mpOutFile) != 36 ||
        std::fwrite(header.data() + 36, 1, kHeaderBytes - 36, mpOutFile) != kHeaderBytes - 36) {
        // Taken before fclose and remove, which may change errno.
        Fail(ErrnoOr(EIO));
        std::fclose(mpOutFile);
        mpOutFile = nullptr;
        std::remove(path);
        return false;
    }
    return true;
}

bool WavFile::Write(std::int16_t const* interleaved, std::uint64_t frames) {
    if (mpOutFile == nullptr || mStatus != 0)
        return false;
    // Cannot wrap below zero, as mFrames never passes the limit. With a limit of 1000 and 900
    // written, 300 more frames store 100 and then fail with EFBIG.
    std::uint64_t const take = std::min(frames, mFrameLimit - mFrames);
    if (take > 0) {
        std::size_t const bytes = static_cast<std::size_t>(take * kBytesPerFrame);
        errno = 0;
        std::size_t const written = std::fwrite(interleaved, 1, bytes, mpOutFile);
        // Rounds down to whole frames: 10 bytes count as 2, and Close cuts off the other 2 bytes.
        mFrames += written / kBytesPerFrame;
        if (written != bytes)
            return Fail(ErrnoOr(EIO));
        // A file whose folder was removed takes writes without complaint.
        struct stat st {};
        if (::fstat(::fileno(mpOutFile), &st) != 0)
            return Fail(ErrnoOr(EIO));
        if (st.st_nlink == 0)
            return Fail(ENOENT);
        if (mFrames >= mFramesInHeader + kHeaderRefreshFrames && !WriteHeaderSizes())
            return false;
    }
    if (take < frames)
        return Fail(EFBIG);
    return true;
}

bool WavFile::WriteHeaderSizes() {
    auto const header = Header(mFrames);
    int const fd = ::fileno(mpOutFile);
    // pwrite leaves the stream's position at the end of the data.
    errno = 0;
    if (::pwrite(fd, &header[4], 4, 4) != 4 || ::pwrite(fd, &header[40], 4, 40) != 4) {
        // A pipe cannot go back to its header; only Close can try.
        if (errno != ESPIPE)
            return Fail(ErrnoOr(EIO));
        // Puts the next refresh beyond any count the file can reach, so the header is not tried
        // again at each Write.
        mFramesInHeader = mFrameLimit;
        return true;
    }
    mFramesInHeader = mFrames;
    return true;
}

bool WavFile::Close() {
    if (mpOutFile == nullptr)
        return true;
    // Each step below runs even if an earlier one failed, so a recording that hit an error still
    // gets the best header and length possible.
    auto const header = Header(mFrames);
    off_t const end = static_cast<off_t>(kHeaderBytes + mFrames * kBytesPerFrame);
    int const fd = ::fileno(mpOutFile);
    errno = 0;
    if (std::fseek(mpOutFile, 0, SEEK_SET) != 0 ||
        std::fwrite(header.data(), 1, kHeaderBytes, mpOutFile) != kHeaderBytes)
        Fail(ErrnoOr(EIO));
    // Drops the bytes of a frame that was only partly written.
    if (::ftruncate(fd, end) != 0)
        Fail(ErrnoOr(EIO));
    if (::fseeko(mpOutFile, end, SEEK_SET) != 0)
        Fail(ErrnoOr(EIO));
    if (::fsync(fd) != 0)
        Fail(ErrnoOr(EIO));
    // Checked again because the file may have been removed since the last Write.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_nlink == 0)
        Fail(ENOENT);
    if (std::fclose(mpOutFile) != 0)
        Fail(ErrnoOr(EIO));
    mpOutFile = nullptr;
    return mStatus == 0;
}

}  // namespace Pymo
