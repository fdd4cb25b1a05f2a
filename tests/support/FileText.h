#pragma once
// Whole files as text for the tests: write one, read one back.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace orbel::test {

inline void touch(const std::filesystem::path& path, const std::string& text = {}) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace orbel::test
