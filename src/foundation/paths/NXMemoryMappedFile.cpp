/*
 * Maps a regular file for reading and ties the mapping to an object. The static mapping function
 * does the system calls and reports an errno value; openPath stores its outputs in the object, and
 * the factory turns a failure into null.
 */
#include "foundation/paths/NXMemoryMappedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<NXMemoryMappedFile> NXMemoryMappedFile::mappedFileWithPath(std::string_view path) {
    auto file = std::make_unique<NXMemoryMappedFile>();
    if (!file->openPath(path))
        return nullptr;
    return file;
}

int NXMemoryMappedFile::mapFilePathReturnDataReturnLen(const char* path, const std::uint8_t** data,
                                                       std::uint32_t* length) {
    *data = nullptr;
    *length = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first, since close may change errno.
        const int e = errno;
        ::close(fd);
        return e;
    }
    // mmap refuses a length of zero, and the length must fit the 32-bit output.
    if (!S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<unsigned long long>(st.st_size) > std::numeric_limits<std::uint32_t>::max()) {
        ::close(fd);
        return !S_ISREG(st.st_mode) ? EINVAL : (st.st_size <= 0 ? EINVAL : EFBIG);
    }
    void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // Read before close can overwrite it. The mapping itself outlives the descriptor.
    const int e = errno;
    ::close(fd);
    if (p == MAP_FAILED)
        return e;
    *data = static_cast<const std::uint8_t*>(p);
    *length = static_cast<std::uint32_t>(st.st_size);
    return 0;
}

bool NXMemoryMappedFile::openPath(std::string_view path) {
    // The old mapping goes first, so pointers taken from data() earlier become invalid even when
    // the new path then fails to open.
    if (mData != nullptr) {
        ::munmap(const_cast<std::uint8_t*>(mData), mLength);
        mData = nullptr;
        mLength = 0;
    }
    return mapFilePathReturnDataReturnLen(std::string(path).c_str(), &mData, &mLength) == 0;
}

NXMemoryMappedFile::~NXMemoryMappedFile() {
    if (mData != nullptr)
        ::munmap(const_cast<std::uint8_t*>(mData), mLength);
}
