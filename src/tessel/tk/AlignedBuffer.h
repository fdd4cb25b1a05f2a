/*
 * Owns one block of raw memory and releases it on destruction, reallocation or move assignment.
 * Elements are created by zeroing bytes, and no constructors or destructors run for them, so T
 * must be a type for which that is enough.
 */
#pragma once
// An owned, 16-byte-aligned, zero-initialised array: the engine's block buffers.

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace Orbel::Tessel::TK {

template <typename T>
class AlignedBuffer {
public:
    static constexpr std::size_t kAlignment = 16;

    AlignedBuffer() = default;
    explicit AlignedBuffer(std::size_t count) { Allocate(count); }
    ~AlignedBuffer() { Free(); }

    AlignedBuffer(AlignedBuffer const&) = delete;
    AlignedBuffer& operator=(AlignedBuffer const&) = delete;
    // The source is left empty, so its destructor has nothing to release.
    AlignedBuffer(AlignedBuffer&& other) noexcept
        : mpBuffer(std::exchange(other.mpBuffer, nullptr)), mSize(std::exchange(other.mSize, 0)) {}
    AlignedBuffer& operator=(AlignedBuffer&& other) noexcept {
        // Without this test, moving a buffer onto itself would free its own contents.
        if (this != &other) {
            Free();
            mpBuffer = std::exchange(other.mpBuffer, nullptr);
            mSize = std::exchange(other.mSize, 0);
        }
        return *this;
    }

    // Replaces any old storage; returns false (and holds nothing) when memory runs out.
    bool Allocate(std::size_t count) {
        Free();
        if (count == 0)
            return true;
        // aligned_alloc expects a multiple of the alignment: 10 floats are 40 bytes and become 48.
        // mSize still records 10.
        std::size_t bytes = (count * sizeof(T) + kAlignment - 1) / kAlignment * kAlignment;
        void* p = std::aligned_alloc(kAlignment, bytes);
        if (p == nullptr)
            return false;
        std::memset(p, 0, bytes);
        mpBuffer = static_cast<T*>(p);
        mSize = count;
        return true;
    }

    void Free() {
        // free accepts null, so repeated calls are harmless.
        std::free(mpBuffer);
        mpBuffer = nullptr;
        mSize = 0;
    }

    void Clear() {
        if (mpBuffer != nullptr)
            std::memset(static_cast<void*>(mpBuffer), 0, mSize * sizeof(T));
    }

    T* Data() { return mpBuffer; }
    T const* Data() const { return mpBuffer; }
    std::size_t Size() const { return mSize; }
    // Indices are not checked; i must be below Size().
    T& operator[](std::size_t i) { return mpBuffer[i]; }
    T const& operator[](std::size_t i) const { return mpBuffer[i]; }

    T* mpBuffer = nullptr;

private:
    std::size_t mSize = 0;
};

}  // namespace Orbel::Tessel::TK
