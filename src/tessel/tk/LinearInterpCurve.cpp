/*
 * Builds and clears the breakpoint tables of two piecewise-linear curves, storing with each point
 * the slope to the next, so that evaluation needs no division. Each Initialize first calls
 * Deinitialize, so a rejected call also discards the earlier curve. mInitialized is set last, once
 * the table is complete.
 */
#include "tessel/tk/LinearInterpCurve.h"

namespace Orbel::Tessel::TK {

void LinearInterpCurve::Initialize(float const* values, unsigned int n, float xMin, float xMax, float minDeriv,
                                   float maxDeriv) {
    Deinitialize();
    // The negated comparison rejects a NaN bound too.
    if (values == nullptr || n < 2 || !(xMax > xMin))
        return;
    mNumPoints = static_cast<int>(n);
    mNumPointsMinus1 = mNumPoints - 1;
    mXMin = xMin;
    mXMax = xMax;
    mMinDeriv = minDeriv;
    mMaxDeriv = maxDeriv;
    mXRangeInv = static_cast<float>(mNumPointsMinus1) / (xMax - xMin);
    mpBins = std::make_unique<Bin[]>(n);
    for (int i = 0; i < mNumPoints; ++i) {
        // Computed from i in double, so rounding does not build up along the table.
        double const x = xMin + static_cast<double>(i) / mNumPointsMinus1 * (static_cast<double>(xMax) - xMin);
        mpBins[i] = {static_cast<float>(x), values[i], 0.0f};
    }
    // The last bin keeps slope 0, having no successor.
    for (int i = 0; i < mNumPointsMinus1; ++i)
        mpBins[i].slope = (mpBins[i + 1].y - mpBins[i].y) / (mpBins[i + 1].x - mpBins[i].x);
    mInitialized = true;
}

void LinearInterpCurve::Deinitialize() {
    mpBins.reset();
    mInitialized = false;
    mNumPoints = mNumPointsMinus1 = 0;
    mXRangeInv = mXMin = mXMax = mMinDeriv = mMaxDeriv = 0.0f;
}

void LinearInterpCurveNotUniform::Initialize(float const (*points)[2], unsigned int n, float minDeriv, float maxDeriv) {
    Deinitialize();
    if (points == nullptr || n < 1)
        return;
    mNumPoints = static_cast<int>(n);
    mNumPointsMinus1 = mNumPoints - 1;
    mpBins = std::make_unique<Bin[]>(n);
    for (int i = 0; i < mNumPoints; ++i)
        mpBins[i] = {points[i][0], points[i][1], 0.0f, points[i][0]};
    for (int i = 0; i < mNumPointsMinus1; ++i) {
        float const dx = mpBins[i + 1].x - mpBins[i].x;
        // Points sharing an x make a step; slope 0 avoids dividing by zero.
        mpBins[i].slope = dx > 0.0f ? (mpBins[i + 1].y - mpBins[i].y) / dx : 0.0f;
    }
    mFirstX = mpBins[0].x;
    mLastX = mpBins[mNumPointsMinus1].x;
    // A single point has no span, hence 0.
    mXRangeInv = mLastX > mFirstX ? 1.0f / (mLastX - mFirstX) : 0.0f;
    mMinDeriv = minDeriv;
    mMaxDeriv = maxDeriv;
    mInitialized = true;
}

void LinearInterpCurveNotUniform::Deinitialize() {
    mpBins.reset();
    mInitialized = false;
    mNumPoints = mNumPointsMinus1 = 0;
    mXRangeInv = mFirstX = mLastX = mMinDeriv = mMaxDeriv = 0.0f;
}

}  // namespace Orbel::Tessel::TK
