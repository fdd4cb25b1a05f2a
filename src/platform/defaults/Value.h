#pragma once
// One value type for property lists and dictionaries, read and written as
// XML property lists through libplist.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class Value {
public:
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value>;
    using Data = std::vector<std::uint8_t>;
    // Seconds since 2001-01-01 00:00:00 UTC, the property-list epoch, any
    // year; XML property lists keep whole seconds.
    struct Date {
        double seconds = 0;
        bool operator==(const Date&) const = default;
    };

    Value() = default;  // none
    Value(bool v) : mValue(v) {}
    Value(int v) : mValue(std::int64_t{v}) {}
    Value(long v) : mValue(std::int64_t{v}) {}
    Value(long long v) : mValue(std::int64_t{v}) {}
    Value(double v) : mValue(v) {}
    Value(float v) : mValue(double{v}) {}
    Value(const char* v) : mValue(std::string(v)) {}
    Value(std::string v) : mValue(std::move(v)) {}
    Value(std::string_view v) : mValue(std::string(v)) {}
    Value(Data v) : mValue(std::move(v)) {}
    Value(Date v) : mValue(v) {}
    Value(Array v) : mValue(std::move(v)) {}
    Value(Dictionary v) : mValue(std::move(v)) {}

    bool isNone() const { return std::holds_alternative<std::monostate>(mValue); }
    bool isBool() const { return std::holds_alternative<bool>(mValue); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(mValue); }
    bool isReal() const { return std::holds_alternative<double>(mValue); }
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return std::holds_alternative<std::string>(mValue); }
    bool isData() const { return std::holds_alternative<Data>(mValue); }
    bool isDate() const { return std::holds_alternative<Date>(mValue); }
    bool isArray() const { return std::holds_alternative<Array>(mValue); }
    bool isDictionary() const { return std::holds_alternative<Dictionary>(mValue); }

    // Numbers convert among themselves (true is 1); other kinds give 0 or false.
    bool toBool() const;
    std::int64_t toInteger() const;
    double toDouble() const;
    // Null when the value is not of that kind.
    const std::string* string() const { return std::get_if<std::string>(&mValue); }
    const Data* data() const { return std::get_if<Data>(&mValue); }
    const Date* date() const { return std::get_if<Date>(&mValue); }
    const Array* array() const { return std::get_if<Array>(&mValue); }
    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&mValue); }
    Array* array() { return std::get_if<Array>(&mValue); }
    Dictionary* dictionary() { return std::get_if<Dictionary>(&mValue); }

    // Dictionary member, or null when absent or not a dictionary.
    const Value* find(const std::string& key) const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Data, Date, Array, Dictionary> mValue;
};

// Bounds of what the reader takes: containers nested deeper, more elements
// (values and keys) or more bytes refuse the whole list.
inline constexpr int kPlistMaxDepth = 200;
inline constexpr std::size_t kPlistMaxValues = std::size_t{1} << 20;
inline constexpr std::size_t kPlistMaxBytes = std::size_t{64} << 20;

// XML property list text of the value; a none value gives an empty text.
std::string ToPlistXml(const Value& value);
// Parses an XML property list (the only kind written); nullopt when it is not
// one, is binary, or goes past the bounds above. A real that is not finite
// reads as no value: absent from its dictionary, none in its array.
std::optional<Value> FromPlist(std::string_view bytes);

// Reads a property-list file; nullopt when missing or unreadable.
std::optional<Value> ReadPlistFile(const std::filesystem::path& path);
// Writes the value as an XML property list, atomically.
bool WritePlistFile(const std::filesystem::path& path, const Value& value);

}  // namespace platform
