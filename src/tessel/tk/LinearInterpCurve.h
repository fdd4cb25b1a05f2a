/*
 * Evaluates a curve given by breakpoints, evenly spaced in one class and at any ascending x in the
 * other. Initialize must succeed before Evaluate gives anything but 0. Inside the range Evaluate
 * finds the bin at or to the left of x and follows its slope; the uniform class computes the
 * index, the other searches for it. At or beyond an end it goes on from the end point with the
 * slope given for that side.
 */
#pragma once
// Piecewise-linear lookup curves, extended past their ends by fixed slopes.

#include <memory>

namespace Orbel::Tessel::TK {

// Breakpoints at uniform x over [xMin, xMax].
class LinearInterpCurve {
public:
    struct Bin {
        float x, y, slope;
    };

    LinearInterpCurve() = default;
    ~LinearInterpCurve() = default;
    LinearInterpCurve(LinearInterpCurve const&) = delete;
    LinearInterpCurve& operator=(LinearInterpCurve const&) = delete;

    // Needs n >= 2 and xMax > xMin; otherwise the curve stays uninitialised.
    void Initialize(float const* values, unsigned int n, float xMin, float xMax, float minDeriv, float maxDeriv);
    void Deinitialize();
    // 0 while uninitialised.
    float Evaluate(float x) const {
        if (!mInitialized)
            return 0.0f;
        if (x <= mXMin)
            return mpBins[0].y + (x - mXMin) * mMinDeriv;
        if (x >= mXMax)
            return mpBins[mNumPointsMinus1].y + (x - mXMax) * mMaxDeriv;
        // Three points over [0, 10] give mXRangeInv = 0.2, so x = 7 yields 1.4 and bin 1, which
        // starts at x = 5.
        int i = static_cast<int>((x - mXMin) * mXRangeInv);
        if (i > mNumPointsMinus1)
            i = mNumPointsMinus1;  // float rounding just below xMax
        Bin const& bin = mpBins[i];
        return bin.y + (x - bin.x) * bin.slope;
    }

    bool mInitialized = false;
    int mNumPoints = 0;
    int mNumPointsMinus1 = 0;
    float mXRangeInv = 0.0f;
    float mXMin = 0.0f;
    float mXMax = 0.0f;
    float mMinDeriv = 0.0f;
    float mMaxDeriv = 0.0f;
    std::unique_ptr<Bin[]> mpBins;
};

// Breakpoints at arbitrary ascending x.
class LinearInterpCurveNotUniform {
public:
    struct Bin {
        float x, y, slope, xAgain;
    };

    LinearInterpCurveNotUniform() = default;
    LinearInterpCurveNotUniform(LinearInterpCurveNotUniform const&) = delete;
    LinearInterpCurveNotUniform& operator=(LinearInterpCurveNotUniform const&) = delete;

    // Needs n >= 1; otherwise the curve stays uninitialised.
    void Initialize(float const (*points)[2], unsigned int n, float minDeriv, float maxDeriv);
    void Deinitialize();
    float Evaluate(float x) const {
        if (!mInitialized)
            return 0.0f;
        if (x <= mFirstX)
            return mpBins[0].y + (x - mFirstX) * mMinDeriv;
        if (x >= mLastX)
            return mpBins[mNumPointsMinus1].y + (x - mLastX) * mMaxDeriv;
        int lo = 0, hi = mNumPointsMinus1;
        // Keeps mpBins[lo].x <= x < mpBins[hi].x, so lo ends as the bin holding x.
        while (hi - lo > 1) {
            int const mid = (lo + hi) / 2;
            // Among equal x values the >= moves on to the last of them, so a step takes its later
            // value.
            if (x >= mpBins[mid].x)
                lo = mid;
            else
                hi = mid;
        }
        Bin const& bin = mpBins[lo];
        return bin.y + (x - bin.x) * bin.slope;
    }

    bool mInitialized = false;
    int mNumPoints = 0;
    int mNumPointsMinus1 = 0;
    // The reciprocal of the whole span, not intervals per unit of x as in the uniform class.
    float mXRangeInv = 0.0f;
    float mFirstX = 0.0f;
    float mLastX = 0.0f;
    float mMinDeriv = 0.0f;
    float mMaxDeriv = 0.0f;
    std::unique_ptr<Bin[]> mpBins;
};

}  // namespace Orbel::Tessel::TK
