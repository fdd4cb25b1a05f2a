#pragma once
// What the fuzz targets share: the input as a file (the readers take paths),
// and a scratch folder of this process, removed at exit.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// The bytes in an anonymous memory file, named by its /proc path, so no run
// touches the disk.
class InputFile {
public:
    InputFile(std::uint8_t const* data, std::size_t size) : mFd(::memfd_create("fuzz-input", MFD_CLOEXEC)) {
        for (std::size_t done = 0; mFd >= 0 && done < size;) {
            ssize_t const n = ::write(mFd, data + done, size - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        mPath = "/proc/self/fd/" + std::to_string(mFd);
    }
    ~InputFile() {
        if (mFd >= 0)
            ::close(mFd);
    }
    InputFile(InputFile const&) = delete;
    InputFile& operator=(InputFile const&) = delete;

    bool ok() const { return mFd >= 0; }
    char const* path() const { return mPath.c_str(); }

private:
    int mFd;
    std::string mPath;
};

inline std::filesystem::path const& ScratchFolder() {
    static std::filesystem::path const folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orbel-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

}  // namespace fuzz
