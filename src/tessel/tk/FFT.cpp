/*
 * Transforms a block of real samples through FFTW. The constructor makes the buffers and the plan,
 * and if a step fails setupReal stays null, which turns Forward into a no-op. Plans are made and
 * destroyed under one shared mutex, while Forward runs without it.
 */
#include "tessel/tk/FFT.h"

#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <mutex>

namespace Orbel::Tessel::TK::FFT {

namespace {
// FFTW's planner is not thread-safe; executing a finished plan is.
std::mutex& PlannerMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

OneShot::OneShot(unsigned long length) {
    // A power of two has one set bit, so 8 & 7 is 0 while 6 & 5 is 4.
    if (length < 2 || (length & (length - 1)) != 0 || length > (1ul << 30))
        return;
    n = static_cast<std::uint32_t>(length);
    log2n = static_cast<std::uint32_t>(std::log(static_cast<double>(length)) / std::log(2.0));
    nOver2 = n / 2;
    vScale = 1.0f / (2.0f * static_cast<float>(n));
    if (!mIn.Allocate(n))
        return;
    mOut = reinterpret_cast<std::complex<float>*>(fftwf_alloc_complex(nOver2 + 1));
    if (mOut == nullptr)
        return;
    std::lock_guard<std::mutex> lock(PlannerMutex());
    setupReal =
        fftwf_plan_dft_r2c_1d(static_cast<int>(n), mIn.Data(), reinterpret_cast<fftwf_complex*>(mOut), FFTW_ESTIMATE);
}

OneShot::~OneShot() {
    if (setupReal != nullptr) {
        std::lock_guard<std::mutex> lock(PlannerMutex());
        fftwf_destroy_plan(static_cast<fftwf_plan>(setupReal));
    }
    fftwf_free(mOut);
}

void OneShot::Forward(float* data) {
    if (setupReal == nullptr)
        return;
    std::memcpy(mIn.Data(), data, n * sizeof(float));
    fftwf_execute(static_cast<fftwf_plan>(setupReal));
    // FFTW sums with e^(-i...); the engine's layout wants e^(+i...), so imaginary parts flip.
    data[0] = mOut[0].real();
    // Both end bins of a real signal have no imaginary part, which lets n/2 + 1 bins fit n floats.
    data[1] = mOut[nOver2].real();
    for (std::uint32_t k = 1; k < nOver2; ++k) {
        data[2 * k] = mOut[k].real();
        data[2 * k + 1] = -mOut[k].imag();
    }
}

}  // namespace Orbel::Tessel::TK::FFT
