#pragma once
// Flushes denormal floats to zero on the calling thread for the guard's lifetime.
// Decaying tails (reverb, delay feedback, filter state) otherwise fall into the
// denormal range and cost a hundred times more per sample.

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace Orbel::Tessel::TK {

class ScopedFlushDenormals {
public:
    ScopedFlushDenormals() {
#if defined(__x86_64__) || defined(__i386__)
        mSaved = _mm_getcsr();
        _mm_setcsr(mSaved | kFlushToZero | kDenormalsAreZero);
#elif defined(__aarch64__)
        unsigned long fpcr;
        __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
        mSaved = fpcr;
        fpcr |= (1ul << 24);
        __asm__ volatile("msr fpcr, %0" : : "r"(fpcr));
#endif
    }
    ~ScopedFlushDenormals() {
#if defined(__x86_64__) || defined(__i386__)
        _mm_setcsr(mSaved);
#elif defined(__aarch64__)
        __asm__ volatile("msr fpcr, %0" : : "r"(mSaved));
#endif
    }
    ScopedFlushDenormals(ScopedFlushDenormals const&) = delete;
    ScopedFlushDenormals& operator=(ScopedFlushDenormals const&) = delete;

private:
#if defined(__x86_64__) || defined(__i386__)
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned mSaved = 0;
#else
    unsigned long mSaved = 0;
#endif
};

}  // namespace Orbel::Tessel::TK
