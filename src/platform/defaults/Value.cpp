#include "platform/defaults/Value.h"

#include "platform/files/AtomicWrite.h"
#include "platform/files/CLocale.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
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
    if (const auto* d = v.date()) {
        double whole = std::floor(d->seconds);
        return plist_new_date(static_cast<std::int32_t>(whole),
                              static_cast<std::int32_t>(std::lround((d->seconds - whole) * 1e6)));
    }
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

Value fromPlist(plist_t node) {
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
        return Value(d);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        char* s = nullptr;
        plist_get_string_val(node, &s);
        Value out(std::string(s ? s : ""));
        std::free(s);
        return out;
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
        std::int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return Value(Value::Date{sec + usec / 1e6});
    }
    case PLIST_ARRAY: {
        Value::Array items;
        const std::uint32_t n = plist_array_get_size(node);
        for (std::uint32_t i = 0; i < n; ++i)
            items.push_back(fromPlist(plist_array_get_item(node, i)));
        return Value(std::move(items));
    }
    case PLIST_DICT: {
        Value::Dictionary dict;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            if (item == nullptr) {
                std::free(key);
                break;
            }
            dict[key ? key : ""] = fromPlist(item);
            std::free(key);
        }
        std::free(it);
        return Value(std::move(dict));
    }
    default:
        return Value();
    }
}

}  // namespace

bool Value::toBool() const { return toDouble() != 0; }

std::int64_t Value::toInteger() const {
    if (const auto* b = std::get_if<bool>(&mValue))
        return *b ? 1 : 0;
    if (const auto* i = std::get_if<std::int64_t>(&mValue))
        return *i;
    if (const auto* d = std::get_if<double>(&mValue)) {
        if (!(std::fabs(*d) < 9.2e18))
            return std::isnan(*d) ? 0 : (*d < 0 ? std::numeric_limits<std::int64_t>::min()
                                                 : std::numeric_limits<std::int64_t>::max());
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
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    plist_t node = nullptr;
    ScopedCLocale c;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &node);
    if (node == nullptr)
        return std::nullopt;
    PlistPtr owner(node);
    return fromPlist(node);
}

std::optional<Value> ReadPlistFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
