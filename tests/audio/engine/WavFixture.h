#pragma once
// Sample files for the engine tests, written directly.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace engine_test {

// A 32-bit float stereo WAV of a constant value; "" or what went wrong.
inline std::string WriteConstantWav(std::filesystem::path const& path, int frames, float value) {
    std::string bytes;
    auto put = [&bytes](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::uint32_t const data = static_cast<std::uint32_t>(frames) * 8;
    bytes += "RIFF";
    put(36 + data, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(3, 2);  // IEEE float
    put(2, 2);
    put(44100, 4);
    put(44100 * 8, 4);
    put(8, 2);
    put(32, 2);
    bytes += "data";
    put(data, 4);
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 2 * frames; ++i)
        put(bits, 4);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.flush() ? "" : "cannot write " + path.string();
}

}  // namespace engine_test
