/*
 * Copies a file slice by slice on a timer: copyFromTo opens both files and starts it,
 * timedCopyChunk moves one slice per tick, and the last tick renames the partial file over the
 * destination. A source_ of 0 or more marks a running copy, and a non-empty partialPath_ marks a
 * partial file still to be deleted. Success, failure and abort all close down through
 * terminateFileCopy.
 */
#include "foundation/utilities/NXAsyncFileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files/AtomicWrite.h"

namespace fs = std::filesystem;

namespace {

// Reads up to want bytes, going on after interrupted or partial reads;
// fewer only at the end of the file or on an error.
std::int64_t readUpTo(int fd, std::uint8_t* out, std::int64_t want) {
    std::int64_t got = 0;
    while (got < want) {
        ssize_t n = ::read(fd, out + got, static_cast<std::size_t>(want - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}

}  // namespace

NXAsyncFileCopy::~NXAsyncFileCopy() {
    terminateFileCopy();
    dropPartial();
}

// A running copy is dropped first, with no word to its delegate, even when the new one is then
// refused.
bool NXAsyncFileCopy::copyFromTo(const fs::path& source, const fs::path& destination) {
    terminateFileCopy();
    dropPartial();
    std::error_code ec;
    // Replacing the source by its own copy would first empty it.
    if (fs::exists(destination, ec) && fs::equivalent(source, destination, ec))
        return false;
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    // Checked on the open descriptor, so type and size belong to the very file that will be read.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    std::string partial;
    int out = platform::files::OpenTemporaryBeside(destination, partial, ec);
    if (out < 0) {
        ::close(in);
        return false;
    }
    source_ = in;
    destination_ = out;
    partialPath_ = partial;
    total_ = st.st_size;
    destinationPath_ = destination;
    copied_ = 0;
    // shared_from_this needs a shared_ptr to own this object already.
    ScheduleTimerOnMainApplication::toggleTimerRepeatSelector(shared_from_this(), true, &timer_, kSliceSeconds,
                                                              &NXAsyncFileCopy::timedCopyChunk);
    return true;
}

void NXAsyncFileCopy::timedCopyChunk() {
    if (source_ < 0)
        return;
    // Keeps us alive when the last timer reference goes in terminateFileCopy.
    auto self = shared_from_this();
    // A file of 250000 bytes goes in slices of 102400, 102400 and 45200. An empty one wants 0
    // bytes and completes on the first tick, without progress. A source that has shrunk since the
    // start gives a short read and fails.
    std::int64_t want = std::min(kSliceBytes, total_ - copied_);
    std::vector<std::uint8_t> slice(static_cast<std::size_t>(want));
    std::int64_t got = readUpTo(source_, slice.data(), want);
    if (got != want)
        return fail();
    if (!platform::files::WriteAll(destination_, std::span(slice.data(), slice.size())))
        return fail();
    copied_ += got;
    auto delegate = delegate_.lock();
    if (total_ > 0 && delegate && delegate->answersAsyncFileCopyProgress())
        delegate->asyncFileCopyProgress(static_cast<float>(static_cast<double>(copied_) / static_cast<double>(total_)));
    if (copied_ < total_)
        return;
    std::error_code ec;
    // Synced before the rename, so the destination's name does not pass to data still unwritten.
    bool whole = ::fsync(destination_) == 0;
    if (whole)
        fs::rename(partialPath_, destinationPath_, ec);
    if (!whole || ec)
        return fail();
    partialPath_.clear();
    // Closed down before the delegate hears of it, so it may start another copy from the callback.
    // The delegate is fetched again because the progress call may have changed it.
    terminateFileCopy();
    if ((delegate = delegate_.lock()))
        delegate->asyncFileCopyDone();
}

void NXAsyncFileCopy::fail() {
    terminateFileCopy();
    dropPartial();
    if (auto delegate = delegate_.lock())
        delegate->asyncFileCopyFailed();
}

// May be called at any time: descriptors return to -1 and the slot is emptied, so a second call
// finds nothing to do.
void NXAsyncFileCopy::terminateFileCopy() {
    ScheduleTimerOnMainApplication::toggleTimerOff(&timer_);
    if (source_ >= 0)
        ::close(source_);
    source_ = -1;
    // The partial file is removed before its descriptor closes, while ours.
    if (destination_ >= 0 && !partialPath_.empty())
        dropPartial();
    if (destination_ >= 0)
        ::close(destination_);
    destination_ = -1;
}

void NXAsyncFileCopy::abort() {
    terminateFileCopy();
    dropPartial();
}

void NXAsyncFileCopy::dropPartial() {
    if (partialPath_.empty())
        return;
    std::error_code ec;
    fs::remove(partialPath_, ec);
    partialPath_.clear();
}
