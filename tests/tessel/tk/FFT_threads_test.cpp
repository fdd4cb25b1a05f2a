/*
 * Runs transforms of three sizes on eight threads at once, each building its own OneShot every
 * round, and checks an impulse result after all have joined.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tessel/tk/FFT.h"

using Orbel::Tessel::TK::FFT::OneShot;

// Analysis threads create and destroy transforms while others run theirs.
TEST(FFT, ConcurrentPlanningAndTransforms) {
    std::vector<std::thread> threads;
    std::vector<float> firstBins(8, 0.0f);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &firstBins] {
            for (int round = 0; round < 20; ++round) {
                OneShot fft(256u << (t % 3));
                std::vector<float> data(fft.n, 0.0f);
                data[0] = 1;
                fft.Forward(data.data());
                // Each thread writes only its own slot; data[2] is the real part of bin 1.
                if (round == 19)
                    firstBins[t] = data[2];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (float v : firstBins)
        EXPECT_FLOAT_EQ(v, 1.0f);
}
