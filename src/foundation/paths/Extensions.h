#pragma once
// Small helpers the whole system leans on: bounds-safe array access, string
// emptiness, the device's interface file name, hexadecimal and Base64.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace safeObjectAtIndex {

inline constexpr unsigned kNotFound = 2147483647u;

// The element, or null when the index is at or beyond the count.
template <class T>
const T* safeObjectAtIndex(const std::vector<T>& array, unsigned index) {
    return index < array.size() ? &array[index] : nullptr;
}

template <class T>
unsigned safeIndexOfObject(const std::vector<T>& array, const std::optional<T>& object) {
    if (!object)
        return kNotFound;
    for (std::size_t i = 0; i < array.size(); ++i)
        if (array[i] == *object)
            return static_cast<unsigned>(i);
    return kNotFound;
}

// The first element that is the very same object, not merely an equal one.
template <class T>
unsigned safeIndexOfObjectByMatchingAddress(const std::vector<std::shared_ptr<T>>& array, const T* object) {
    if (object == nullptr)
        return kNotFound;
    for (std::size_t i = 0; i < array.size(); ++i)
        if (array[i].get() == object)
            return static_cast<unsigned>(i);
    return kNotFound;
}

}  // namespace safeObjectAtIndex

namespace EncodeExtension {

inline bool isNotEmpty(const std::optional<std::string>& s) { return s && !s->empty(); }
inline bool isNullOrEmpty(const std::optional<std::string>& s) { return !isNotEmpty(s); }
inline bool isEmpty(std::string_view s) { return s.empty(); }
inline bool isNonEmpty(std::string_view s) { return !s.empty(); }

// The interface file made for the device: the desktop window is phone-sized.
std::string stringForPlatformNibName(std::string_view name);
std::string lastItemWithSeparator(std::string_view text, std::string_view separator);

std::string encodeHexString(std::string_view text);
std::string encodeHexData(std::span<const std::uint8_t> data);
std::string encodeString(std::string_view text);
std::string encodeData(std::span<const std::uint8_t> data);
std::string encode(const std::uint8_t* bytes, std::size_t length);

}  // namespace EncodeExtension
