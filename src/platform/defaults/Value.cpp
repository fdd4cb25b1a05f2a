#include "platform/defaults/Value.h"

#include "platform/files/AtomicWrite.h"
#include "platform/files/CLocale.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <locale.h>
#include <plist/plist.h>

namespace platform {
namespace {

// libplist formats and reads reals with the process locale; property lists
// always use a point.
using platform::ScopedCLocale;

struct PlistFree {
    void operator()(void* p) const { plist_free(static_cast<plist_t>(p)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// libplist 2.2 keeps a date as a double, but its date getter and setter take
// 32-bit seconds, which wrap after 2069 and before 1932. Its binary form
// carries the double whole, so dates pass through that.
constexpr std::size_t kDateBinBytes = 8 + 9 + 1 + 32;

plist_t newDate(double seconds) {
    std::uint8_t bin[kDateBinBytes] = {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0x33};
    std::uint64_t bits;
    std::memcpy(&bits, &seconds, sizeof bits);
    for (int i = 0; i < 8; ++i)
        bin[9 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    bin[17] = 8;  // the one object's offset
    std::uint8_t* trailer = bin + 18;
    trailer[6] = 1;    // offset size
    trailer[7] = 1;    // reference size
    trailer[15] = 1;   // one object, the top one (0)
    trailer[31] = 17;  // where the offsets are
    plist_t node = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bin), sizeof bin, &node);
    return node;
}

double dateSeconds(plist_t node) {
    char* bin = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &bin, &length);
    double seconds = 0;
    const auto* b = reinterpret_cast<const std::uint8_t*>(bin);
    if (b != nullptr && length == kDateBinBytes && std::memcmp(b, "bplist00", 8) == 0 && b[8] == 0x33) {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = (bits << 8) | b[9 + i];
        std::memcpy(&seconds, &bits, sizeof seconds);
    }
    plist_to_bin_free(bin);
    return seconds;
}

plist_t toPlist(const Value& v) {
    if (v.isBool())
        return plist_new_bool(v.toBool() ? 1 : 0);
    if (v.isInteger())
        // libplist keeps integers as 64-bit words; negative ones round-trip as
        // their two's complement.
        return plist_new_uint(static_cast<std::uint64_t>(v.toInteger()));
    if (v.isReal())
        return plist_new_real(v.toDouble());
    if (const auto* s = v.string())
        return plist_new_string(s->c_str());
    if (const auto* d = v.data())
        return plist_new_data(reinterpret_cast<const char*>(d->data()), d->size());
    if (const auto* d = v.date())
        return std::isfinite(d->seconds) ? newDate(d->seconds) : nullptr;
    if (const auto* a = v.array()) {
        plist_t node = plist_new_array();
        for (const Value& item : *a)
            if (plist_t child = toPlist(item))
                plist_array_append_item(node, child);
        return node;
    }
    if (const auto* dict = v.dictionary()) {
        plist_t node = plist_new_dict();
        for (const auto& [key, item] : *dict)
            if (plist_t child = toPlist(item))
                plist_dict_set_item(node, key.c_str(), child);
        return node;
    }
    return nullptr;
}

// libplist's parser and its freeing of a tree recurse once per level, and it
// builds every element before we see any: a list nested deeper or holding
// more elements than we read must not reach it. Counts tags as written (a
// comment holding some counts too: such a list is refused).
bool withinBounds(std::string_view xml) {
    int depth = 0;
    std::size_t elements = 0;
    std::size_t gt = 0;
    for (std::size_t i = xml.find('<'); i != std::string_view::npos; i = xml.find('<', i + 1)) {
        std::string_view tag = xml.substr(i + 1);
        if (tag.starts_with('?') || tag.starts_with('!') || tag.starts_with("plist"))
            continue;
        const bool closing = tag.starts_with('/');
        if (closing)
            tag.remove_prefix(1);
        else if (++elements > kPlistMaxValues)
            return false;
        const std::size_t nameLength = tag.starts_with("array") ? 5 : (tag.starts_with("dict") ? 4 : 0);
        if (nameLength == 0 ||
            (tag.size() > nameLength && tag[nameLength] != '>' && tag[nameLength] != '/' && tag[nameLength] != ' ' &&
             tag[nameLength] != '\t' && tag[nameLength] != '\n' && tag[nameLength] != '\r'))
            continue;
        if (closing) {
            depth -= depth > 0 ? 1 : 0;
            continue;
        }
        // The next ">" is searched once for all the tags before it.
        if (gt <= i) {
            gt = xml.find('>', i);
            if (gt == std::string_view::npos)
                return true;  // not XML; the parser refuses it
        }
        if (xml[gt - 1] == '/')
            continue;
        if (++depth > kPlistMaxDepth)
            return false;
    }
    return true;
}

// Reads a parsed tree within bounds; any value out of them fails the whole
// list, so a damaged file is refused rather than half read.
class TreeReader {
public:
    std::optional<Value> read(plist_t node, int depth) {
        if (++mValues > kPlistMaxValues)
            return std::nullopt;
        switch (plist_get_node_type(node)) {
            case PLIST_BOOLEAN: {
                std::uint8_t b = 0;
                plist_get_bool_val(node, &b);
                return Value(b != 0);
            }
            case PLIST_UINT: {
                std::uint64_t u = 0;
                plist_get_uint_val(node, &u);
                return Value(static_cast<long long>(static_cast<std::int64_t>(u)));
            }
            case PLIST_REAL: {
                double d = 0;
                plist_get_real_val(node, &d);
                // No value rather than a number nothing downstream can use.
                return std::isfinite(d) ? Value(d) : Value();
            }
            case PLIST_STRING: {
                std::uint64_t length = 0;
                const char* s = plist_get_string_ptr(node, &length);
                if (s == nullptr || length != std::strlen(s))
                    return std::nullopt;
                return Value(std::string(s, length));
            }
            case PLIST_DATA: {
                char* p = nullptr;
                std::uint64_t n = 0;
                plist_get_data_val(node, &p, &n);
                Value::Data bytes(reinterpret_cast<std::uint8_t*>(p), reinterpret_cast<std::uint8_t*>(p) + (p ? n : 0));
                std::free(p);
                return Value(std::move(bytes));
            }
            case PLIST_DATE: {
                const double seconds = dateSeconds(node);
                return std::isfinite(seconds) ? Value(Value::Date{seconds}) : Value();
            }
            case PLIST_ARRAY: {
                if (depth >= kPlistMaxDepth)
                    return std::nullopt;
                const std::uint32_t n = plist_array_get_size(node);
                if (n > kPlistMaxValues - mValues)
                    return std::nullopt;
                Value::Array items;
                items.reserve(n);
                for (std::uint32_t i = 0; i < n; ++i) {
                    std::optional<Value> item = read(plist_array_get_item(node, i), depth + 1);
                    if (!item)
                        return std::nullopt;
                    items.push_back(std::move(*item));
                }
                return Value(std::move(items));
            }
            case PLIST_DICT: return readDictionary(node, depth);
            default: return Value();
        }
    }

private:
    std::optional<Value> readDictionary(plist_t node, int depth) {
        if (depth >= kPlistMaxDepth || plist_dict_get_size(node) > (kPlistMaxValues - mValues) / 2)
            return std::nullopt;
        Value::Dictionary dict;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        bool ok = true;
        while (ok) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            if (item == nullptr) {
                std::free(key);
                break;
            }
            ++mValues;  // the key
            std::optional<Value> value = read(item, depth + 1);
            ok = value.has_value();
            if (ok && !value->isNone())
                dict[key ? key : ""] = std::move(*value);
            std::free(key);
        }
        std::free(it);
        if (!ok)
            return std::nullopt;
        return Value(std::move(dict));
    }

    std::size_t mValues = 0;
};

}  // namespace

bool Value::toBool() const { return toDouble() != 0; }

std::int64_t Value::toInteger() const {
    if (const auto* b = std::get_if<bool>(&mValue))
        return *b ? 1 : 0;
    if (const auto* i = std::get_if<std::int64_t>(&mValue))
        return *i;
    if (const auto* d = std::get_if<double>(&mValue)) {
        if (!(std::fabs(*d) < 9.2e18))
            return std::isnan(*d)
                       ? 0
                       : (*d < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max());
        return static_cast<std::int64_t>(*d);
    }
    return 0;
}

double Value::toDouble() const {
    if (const auto* b = std::get_if<bool>(&mValue))
        return *b ? 1 : 0;
    if (const auto* i = std::get_if<std::int64_t>(&mValue))
        return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&mValue))
        return *d;
    return 0;
}

const Value* Value::find(const std::string& key) const {
    const auto* d = dictionary();
    if (d == nullptr)
        return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

std::string ToPlistXml(const Value& value) {
    PlistPtr node(toPlist(value));
    if (!node)
        return {};
    char* xml = nullptr;
    std::uint32_t length = 0;
    ScopedCLocale c;
    plist_to_xml(node.get(), &xml, &length);
    std::string out(xml ? xml : "", xml ? length : 0);
    plist_to_xml_free(xml);
    return out;
}

std::optional<Value> FromPlist(std::string_view bytes) {
    // We write XML lists only, and well-formed XML holds no NUL byte; either
    // would reach libplist paths that stop the process.
    if (bytes.empty() || bytes.size() > kPlistMaxBytes || bytes.starts_with("bplist") ||
        bytes.find('\0') != std::string_view::npos || !withinBounds(bytes))
        return std::nullopt;
    plist_t node = nullptr;
    ScopedCLocale c;
    plist_from_xml(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &node);
    if (node == nullptr)
        return std::nullopt;
    PlistPtr owner(node);
    return TreeReader().read(node, 0);
}

std::optional<Value> ReadPlistFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    char piece[65536];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        bytes.append(piece, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kPlistMaxBytes)
            return std::nullopt;
    }
    if (in.bad())
        return std::nullopt;
    return FromPlist(bytes);
}

bool WritePlistFile(const std::filesystem::path& path, const Value& value) {
    const std::string xml = ToPlistXml(value);
    if (xml.empty())
        return false;
    return files::WriteFileAtomically(path, xml);
}

}  // namespace platform
