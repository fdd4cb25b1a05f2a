#pragma once
// The foundation's byte-string value class: building text from numbers and
// other texts, cutting it into lines, items and words, four-character codes.
//
// Line, item, word and similar-item operations, number conversions,
// GetAsSignature and IsEqual(const char*) read the zero-terminated form (up
// to the first zero byte); the others work on the full length. Numbers are
// formatted and read in the C locale. Formatting never overflows: results
// longer than the classic 32- and 256-byte buffers are kept whole.

#include <cstddef>
#include <string>

namespace CXText {

class Text : public std::string {
public:
    Text() = default;
    Text(const char* s) : std::string(s ? s : "") {}
    Text(const char* s, std::size_t n) : std::string(s, n) {}
    Text(std::string s) : std::string(std::move(s)) {}
    virtual ~Text() = default;
    Text(const Text&) = default;
    Text(Text&&) = default;
    Text& operator=(const Text&) = default;
    Text& operator=(Text&&) = default;

    virtual Text& Set(const char* s);
    virtual Text& Set(short v);
    virtual Text& Set(long v);
    virtual Text& Set(float v);
    virtual Text& Set(const Text& other);
    virtual Text& Set(const Text* other);
    virtual Text& Set(const std::string& s);
    virtual Text& Add(const Text& other);
    virtual Text& Add(const Text* other);
    virtual Text& Add(const char* s);
    virtual Text& AddShort(short v);
    virtual Text& AddLong(long v);
    virtual Text& AddFloat(float v, const char* format);
    virtual Text& CatText(Text other);
    virtual Text& AddFmt(const char* format, const Text& arg);
    virtual Text& AddFmt(const char* format, const Text* arg);
    virtual Text& AddFmt(const char* format, const char* arg);
    virtual Text& AddFmtShort(const char* format, short v);
    virtual Text& AddFmtLong(const char* format, long v);
    virtual Text& AddFmtFloat(const char* format, float v);
    virtual Text& SetAsSignature(unsigned long code, bool unused = true);
    virtual Text& AddAsSignature(unsigned long code, bool unused = true);
    virtual unsigned long GetAsSignature(bool unused = true) const;
    virtual Text& SetRaw(long count, const char* bytes);
    virtual Text& AddRaw(long count, const char* bytes);
    virtual Text& SetChar(char c);
    virtual Text& AddChar(char c);
    virtual Text& FillChar(char c, long count);
    virtual Text& StripChars(char c);
    virtual Text& Truncate(long length);
    virtual Text& AddCRLF();
    virtual Text& BinaryToHex(const unsigned char* bytes, unsigned long count);
    virtual Text Left(long n) const;
    virtual Text Right(long n) const;
    virtual Text Middle(long start, long count) const;
    virtual signed char LastChar() const;
    virtual long Length() const;
    virtual Text& StripLast();
    virtual Text Lines(long start, long count) const;
    virtual Text Line(long n) const;
    virtual bool IsEqual(const Text& other) const;
    virtual bool IsEqual(const char* s) const;
    virtual bool FindSimilarItem(const char* list, long& index) const;
    virtual bool FindSimilarItem(const Text& list, long& index) const;
    virtual void Substitute(char from, char to);
    virtual long LinesCount() const;
    virtual void Line(long n, Text& out) const;
    virtual void Lines(long start, long count, Text& out) const;
    virtual long ItemsCount(char separator) const;
    virtual Text Items(long start, long count, char separator) const;
    virtual Text Item(long n, char separator) const;
    virtual void Items(long start, long count, char separator, Text& out) const;
    virtual long ToLong() const;
    virtual short ToShort() const;
    virtual float ToFloat() const;
    // Copies at most size - 1 bytes and a terminating zero into a buffer of
    // size bytes (256 when size is 0); a negative size writes nothing.
    virtual void ToString(char* buffer, long size) const;
    virtual void GrowText(long);
    virtual long WordsCount() const;
    virtual Text Words(long start, long count) const;
    // The n-th space-separated word; the separator argument is not used.
    virtual Text Word(long n, char unused = ' ') const;
    virtual Text& SetEmpty();
    virtual Text& Comma();
    virtual bool IsEmpty() const;
    virtual unsigned long ToSignature() const;
    virtual Text& FromSignature(unsigned long code);

    // Plain int and double arguments would match several of the number
    // overloads above; these pick one.
    Text& Set(int v) { return Set(static_cast<long>(v)); }
    Text& Set(double v) { return Set(static_cast<float>(v)); }

    Text& SetStdFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

}  // namespace CXText
