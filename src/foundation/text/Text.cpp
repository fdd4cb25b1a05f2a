/*
 * A string type with chainable setters and adders, plus reading by line, by separated item and by
 * word. Lines, items and words are counted from 0, and a position past the end yields empty text.
 * These readers walk the characters up to the first zero byte, while the length and the plain
 * string operations cover the whole content. Numbers go through the C-locale helpers, so the
 * results do not depend on the process locale.
 */
#include "foundation/text/Text.h"

#include "foundation/text/CNumbers.h"

#include <algorithm>
#include <cstring>

namespace CXText {
namespace {

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Steps over one line end at p (CR, CR LF, or LF).
const char* stepLineEnd(const char* p) {
    // A CR in the last place is followed by the terminating zero, so p[1] can still be read.
    if (*p == '\r')
        return p[1] == '\n' ? p + 2 : p + 1;
    return p + 1;
}

// Passes over n lines; null when the text ends first.
const char* skipLines(const char* p, long n) {
    // With n of 0 or less the start comes back unchanged. If the text ends right after the nth
    // line end, the result points at the terminating zero, not null.
    for (long i = 0; i < n; ++i) {
        while (*p && !isLineEnd(*p))
            ++p;
        if (!*p)
            return nullptr;
        p = stepLineEnd(p);
    }
    return p;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

Text& Text::Set(const char* s) {
    // A null C string empties the text, whereas a null Text pointer, and null in the Add
    // functions, leaves it as it was.
    if (s == nullptr)
        return SetEmpty();
    assign(s);
    return *this;
}

Text& Text::Set(short v) { return Set(FormatC("%d", v).c_str()); }
Text& Text::Set(long v) { return Set(FormatC("%ld", v).c_str()); }
// "%f" writes six decimals: 1.5 becomes "1.500000".
Text& Text::Set(float v) { return Set(FormatC("%f", static_cast<double>(v)).c_str()); }

Text& Text::Set(const Text& other) {
    if (&other != this)
        assign(other);
    return *this;
}

Text& Text::Set(const Text* other) { return other ? Set(*other) : *this; }

Text& Text::Set(const std::string& s) {
    assign(s);
    return *this;
}

Text& Text::Add(const Text& other) {
    append(other);
    return *this;
}

Text& Text::Add(const Text* other) { return other ? Add(*other) : *this; }

Text& Text::Add(const char* s) {
    if (s)
        append(s);
    return *this;
}

Text& Text::AddShort(short v) { return Add(FormatC("%d", v).c_str()); }
Text& Text::AddLong(long v) { return Add(FormatC("%ld", v).c_str()); }

Text& Text::AddFloat(float v, const char* format) {
    append(FormatC(format, static_cast<double>(v)));
    return *this;
}

// Taken by value, so the added text is separate from this one even when a caller passes the same
// object.
Text& Text::CatText(Text other) { return Add(other); }

Text& Text::AddFmt(const char* format, const Text& arg) {
    // The format must hold a single %s. The piece is formatted completely before it is appended,
    // so the argument may be this text itself.
    append(FormatC(format, arg.c_str()));
    return *this;
}

Text& Text::AddFmt(const char* format, const Text* arg) { return arg ? AddFmt(format, *arg) : *this; }

Text& Text::AddFmt(const char* format, const char* arg) {
    if (arg)
        append(FormatC(format, arg));
    return *this;
}

Text& Text::AddFmtShort(const char* format, short v) {
    // A short is passed as an int, so the format needs %d or a like conversion; the long version
    // needs %ld.
    append(FormatC(format, v));
    return *this;
}

Text& Text::AddFmtLong(const char* format, long v) {
    append(FormatC(format, v));
    return *this;
}

Text& Text::AddFmtFloat(const char* format, float v) {
    append(FormatC(format, static_cast<double>(v)));
    return *this;
}

Text& Text::SetAsSignature(unsigned long code, bool unused) {
    clear();
    return AddAsSignature(code, unused);
}

Text& Text::AddAsSignature(unsigned long code, bool) {
    // Highest byte first, four characters in all, zero bytes included: 0x6D646174 appends "mdat".
    // Bits above the low 32 are dropped.
    for (int shift = 24; shift >= 0; shift -= 8)
        push_back(static_cast<char>((code >> shift) & 0xFF));
    return *this;
}

unsigned long Text::GetAsSignature(bool) const {
    unsigned long code = 0;
    const char* p = c_str();
    for (int i = 0; i < 4; ++i) {
        unsigned long b = 0;
        // Text shorter than four characters is filled with zeros on the right: "ab" gives
        // 0x61620000. The pointer stays on the first zero byte, so nothing after it is read.
        if (*p)
            b = static_cast<unsigned char>(*p++);
        code = (code << 8) | b;
    }
    return code;
}

Text& Text::SetRaw(long count, const char* bytes) {
    // Null leaves the old text in place, but a count of 0 with valid bytes empties it. The bytes
    // must not lie inside this text, which is cleared before they are read.
    if (bytes == nullptr)
        return *this;
    clear();
    return AddRaw(count, bytes);
}

Text& Text::AddRaw(long count, const char* bytes) {
    if (bytes && count > 0)
        append(bytes, static_cast<std::size_t>(count));
    return *this;
}

Text& Text::SetChar(char c) {
    assign(1, c);
    return *this;
}

Text& Text::AddChar(char c) {
    push_back(c);
    return *this;
}

Text& Text::FillChar(char c, long count) {
    clear();
    if (count > 0)
        append(static_cast<std::size_t>(count), c);
    return *this;
}

Text& Text::StripChars(char c) {
    // remove closes the gaps and returns the new end; erase then cuts off the leftovers.
    erase(std::remove(begin(), end(), c), end());
    return *this;
}

Text& Text::Truncate(long length) {
    // A negative length turns into a huge unsigned number, so it cuts nothing.
    if (static_cast<unsigned long>(length) < size())
        resize(static_cast<std::size_t>(length));
    return *this;
}

Text& Text::AddCRLF() {
    append("\r\n");
    return *this;
}

Text& Text::BinaryToHex(const unsigned char* bytes, unsigned long count) {
    static const char digits[] = "0123456789ABCDEF";
    clear();
    if (bytes == nullptr)
        return *this;
    reserve(count * 2);
    for (unsigned long i = 0; i < count; ++i) {
        push_back(digits[bytes[i] >> 4]);
        push_back(digits[bytes[i] & 0x0F]);
    }
    return *this;
}

Text Text::Left(long n) const {
    // A negative n, like one beyond the length, returns the whole text. Right follows the same
    // rule.
    if (n < 0 || static_cast<std::size_t>(n) >= size())
        return *this;
    return Text(substr(0, static_cast<std::size_t>(n)));
}

Text Text::Right(long n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= size())
        return *this;
    return Text(substr(size() - static_cast<std::size_t>(n)));
}

Text Text::Middle(long start, long count) const {
    // A negative start counts as 0 and a negative count means the rest of the text: "abcdef" with
    // 2 and 3 gives "cde".
    if (start < 0)
        start = 0;
    if (static_cast<std::size_t>(start) >= size())
        return Text();
    if (count < 0)
        return Text(substr(static_cast<std::size_t>(start)));
    return Text(substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

signed char Text::LastChar() const { return empty() ? 0 : static_cast<signed char>(back()); }

long Text::Length() const { return static_cast<long>(size()); }

Text& Text::StripLast() {
    if (!empty())
        pop_back();
    return *this;
}

Text Text::Lines(long start, long count) const {
    Text out;
    Lines(start, count, out);
    return out;
}

Text Text::Line(long n) const {
    Text out;
    Line(n, out);
    return out;
}

// Compares the whole content, zero bytes included; the C string version stops at the first zero
// byte.
bool Text::IsEqual(const Text& other) const { return size() == other.size() && compare(other) == 0; }

bool Text::IsEqual(const char* s) const { return s != nullptr && std::strcmp(c_str(), s) == 0; }

bool Text::FindSimilarItem(const char* list, long& index) const { return FindSimilarItem(Text(list), index); }

bool Text::FindSimilarItem(const Text& list, long& index) const {
    // Searches from the last item to the first, so among duplicates the highest index wins. On
    // failure index is 0, which is also a valid position, so callers must look at the result.
    index = list.ItemsCount(',');
    while (index > 0) {
        --index;
        const Text item = list.Item(index, ',');
        const char* a = item.c_str();
        const char* b = c_str();
        while (*a && *b && lowerAscii(*a) == lowerAscii(*b))
            ++a, ++b;
        // Both must have ended: "AB" matches "ab" but not "abc". Only ASCII letters are compared
        // without regard to case.
        if (*a == 0 && *b == 0)
            return true;
    }
    index = 0;
    return false;
}

void Text::Substitute(char from, char to) { std::replace(begin(), end(), from, to); }

long Text::LinesCount() const {
    const char* p = c_str();
    if (!*p)
        return 0;
    long count = 1;
    while (*p) {
        if (isLineEnd(*p)) {
            p = stepLineEnd(p);
            // A line end at the very end opens no new line: "a\nb\n" has 2 lines, "a\n\nb" has 3.
            if (*p)
                ++count;
        } else {
            ++p;
        }
    }
    return count;
}

void Text::Line(long n, Text& out) const {
    out.clear();
    const char* p = skipLines(c_str(), n);
    if (p == nullptr)
        return;
    const char* e = p;
    while (*e && !isLineEnd(*e))
        ++e;
    out.assign(p, e);
}

void Text::Lines(long start, long count, Text& out) const {
    const char* p = skipLines(c_str(), start);
    if (p == nullptr || count <= 0) {
        out.clear();
        return;
    }
    const char* b = p;
    for (long taken = 0;;) {
        while (*p && !isLineEnd(*p))
            ++p;
        if (++taken == count || !*p)
            break;
        p = stepLineEnd(p);
    }
    out.assign(b, p);
}

long Text::ItemsCount(char separator) const {
    const char* p = c_str();
    if (!*p)
        return 0;
    // One more than the separators, so empty items count: "a,,b" has 3 and "a," has 2. Only empty
    // text has none.
    long count = 1;
    for (; *p; ++p)
        if (*p == separator)
            ++count;
    return count;
}

Text Text::Items(long start, long count, char separator) const {
    Text out;
    Items(start, count, separator, out);
    return out;
}

Text Text::Item(long n, char separator) const { return Items(n, 1, separator); }

void Text::Items(long start, long count, char separator, Text& out) const {
    out.clear();
    const char* p = c_str();
    for (long i = 0; i < start; ++i) {
        while (*p && *p != separator)
            ++p;
        // The text ended before the wanted item, and out stays empty.
        if (!*p)
            return;
        ++p;
    }
    if (count <= 0)
        return;
    const char* b = p;
    for (long taken = 0;;) {
        while (*p && *p != separator)
            ++p;
        if (++taken == count || !*p)
            break;
        while (*p == separator)
            ++p;
    }
    // Copies one unbroken stretch, separators between the items included: two items from 1 in
    // "a,b,c" give "b,c".
    out.assign(b, p);
}

long Text::ToLong() const { return ParseLongC(c_str()); }

// Keeps the low 16 bits: "70000" gives 4464.
short Text::ToShort() const { return static_cast<short>(static_cast<int>(ParseLongC(c_str()))); }

float Text::ToFloat() const { return ParseFloatC(c_str()); }

void Text::ToString(char* buffer, long size) const {
    if (buffer == nullptr || size < 0)
        return;
    // Size 0 stands for 256, so the buffer must then hold 257 bytes.
    if (size == 0)
        size = 256;
    // The caller's buffer holds size + 1 bytes: the text's first size bytes and a zero.
    const std::size_t n = std::min(this->size(), static_cast<std::size_t>(size));
    std::memcpy(buffer, data(), n);
    buffer[n] = 0;
}

// Does nothing, as the string makes room for itself when characters are added.
void Text::GrowText(long) {}

// Words are items separated by single spaces, so two spaces in a row enclose an empty word that
// counts too.
long Text::WordsCount() const { return ItemsCount(' '); }

Text Text::Words(long start, long count) const { return Items(start, count, ' '); }

// The second argument is ignored; a space is the separator whatever is passed.
Text Text::Word(long n, char) const { return Words(n, 1); }

Text& Text::SetEmpty() {
    clear();
    return *this;
}

Text& Text::Comma() { return AddChar(','); }

bool Text::IsEmpty() const { return empty(); }

unsigned long Text::ToSignature() const { return GetAsSignature(true); }

Text& Text::FromSignature(unsigned long code) { return SetAsSignature(code, true); }

Text& Text::SetStdFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Formatted into a separate string first, so an argument may point into this text.
    std::string s = VFormatC(format, args);
    va_end(args);
    return Set(s.c_str());
}

}  // namespace CXText
