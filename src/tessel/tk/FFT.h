#pragma once
// One-shot real forward FFT of a power-of-two length, in place.

#include <complex>
#include <cstdint>

#include "tessel/tk/AlignedBuffer.h"

namespace Orbel::Tessel::TK::FFT {

class OneShot {
public:
    // n must be a power of two, at least 2; otherwise IsValid() is false and Forward does nothing.
    explicit OneShot(unsigned long n);
    ~OneShot();
    OneShot(OneShot const&) = delete;
    OneShot& operator=(OneShot const&) = delete;

    bool IsValid() const { return setupReal != nullptr; }

    // Output: data[0] = DC, data[1] = term at half the rate, then for k = 1 .. n/2-1
    // data[2k], data[2k+1] = real and imaginary parts of sum x[m] e^(+2 pi i k m / n).
    // Allocates nothing.
    void Forward(float* data);

    std::uint32_t n = 0;
    std::uint32_t nOver2 = 0;
    std::uint32_t log2n = 0;
    float vScale = 0.0f;

private:
    AlignedBuffer<float> mIn;
    std::complex<float>* mOut = nullptr;  // nOver2 + 1 bins, FFTW's allocation
    void* setupReal = nullptr;            // the FFTW plan
};

}  // namespace Orbel::Tessel::TK::FFT
