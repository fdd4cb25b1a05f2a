#pragma once
// A whole file mapped read-only and private; the mapping lives as long as
// the object.

#include <cstdint>
#include <memory>
#include <string_view>

class NXMemoryMappedFile {
public:
    // Null when the file cannot be mapped (missing, unreadable, empty, or
    // larger than 4 GiB).
    static std::unique_ptr<NXMemoryMappedFile> mappedFileWithPath(std::string_view path);
    // 0 with both outputs set, else the error number; nothing stays open.
    static int mapFilePathReturnDataReturnLen(const char* path, const std::uint8_t** data, std::uint32_t* length);

    NXMemoryMappedFile() = default;
    ~NXMemoryMappedFile();
    NXMemoryMappedFile(const NXMemoryMappedFile&) = delete;
    NXMemoryMappedFile& operator=(const NXMemoryMappedFile&) = delete;

    bool openPath(std::string_view path);
    const std::uint8_t* data() const { return mData; }
    std::uint32_t length() const { return mLength; }

private:
    const std::uint8_t* mData = nullptr;
    std::uint32_t mLength = 0;
};
