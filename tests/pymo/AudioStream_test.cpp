#include "pymo/AudioStream.h"

#include <gtest/gtest.h>

#include <vector>

#include "pymo/IndexSignal.h"
#include "pymo/ThreadCondition.h"
#include "support/RealtimeGuard.h"

using namespace orbel::test;
using Pymo::AudioStream;

namespace {

constexpr unsigned long long kBlock = AudioStream::kLargeBlockFrames;

struct Cache {
    explicit Cache(unsigned long long frames, bool small = false, bool noHot = false) : file(frames) {
        bound = stream.Bind(&file, &condition, small, noHot);
        condition.Wait();  // drop the initial signal: every later one is the cache's
    }

    // Reads on the render side; counts the frames that hold their own index.
    struct Result {
        bool ok;
        unsigned long long served;  // leading frames with the right values
        bool restZero;
    };
    Result Read(unsigned long long start, unsigned long long frames, bool reverse = false) {
        left.assign(frames, 7.0f);
        right.assign(frames, 7.0f);
        float* out[2] = {left.data(), right.data()};
        bool ok;
        {
            RealtimeGuard guard;
            ok = stream.Read(out, start, frames, reverse);
        }
        unsigned long long served = 0;
        while (served < frames && left[served] == IndexValue(start + served) &&
               right[served] == -IndexValue(start + served))
            ++served;
        bool zero = true;
        for (unsigned long long i = served; i < frames; ++i)
            zero = zero && left[i] == 0.0f && right[i] == 0.0f;
        return {ok, served, zero};
    }

    bool Signalled() { return condition.mSignalled.exchange(0) == 1; }

    std::vector<int> CachedBlocks() const {
        std::vector<int> blocks;
        for (auto const& b : stream.mStreamBuffers)
            blocks.push_back(b.Valid() ? b.mBlockIndex.load() : -1);
        return blocks;
    }

    IndexFile file;
    Pymo::ThreadCondition condition;
    AudioStream stream;
    bool bound = false;
    std::vector<float> left, right;
};

TEST(AudioStream, BindSizesTheCacheByItsFlags) {
    struct Geometry {
        bool small, noHot;
        int blockFrames, buffers, hotSlots;
    };
    for (Geometry g : {Geometry{false, false, 40960, 10, 5}, Geometry{true, true, 5120, 3, 0},
                       Geometry{true, false, 5120, 8, 5}, Geometry{false, true, 40960, 5, 0}}) {
        Cache c(2 * kBlock, g.small, g.noHot);
        ASSERT_TRUE(c.bound);
        EXPECT_EQ(c.stream.mBlockFrames, g.blockFrames);
        EXPECT_EQ(static_cast<int>(c.stream.mStreamBuffers.size()), g.buffers);
        EXPECT_EQ(c.stream.mHotSlotCount, g.hotSlots);
        EXPECT_EQ(c.file.maxFrames, g.blockFrames);
        EXPECT_EQ(c.stream.mWantedBlock.load(), 0);
    }
    Cache exact(2 * kBlock);
    EXPECT_EQ(exact.stream.mBlockCount, 2);
    Cache more(2 * kBlock + 1);
    EXPECT_EQ(more.stream.mBlockCount, 3);
}

TEST(AudioStream, FirstLoadServesTheFirstTwoBlocks) {
    Cache c(10 * kBlock);
    EXPECT_TRUE(c.stream.CheckLoad());
    EXPECT_EQ(c.file.starts, (std::vector<unsigned long long>{0, kBlock}));
    EXPECT_EQ(c.Read(0, kBlock).served, kBlock);
    EXPECT_EQ(c.Read(kBlock, kBlock).served, kBlock);
    // A read straddling both blocks is whole too.
    auto r = c.Read(kBlock - 100, 200);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.served, 200u);
}

TEST(AudioStream, ReadsOfTheOpeningBlockForwardDoNotWakeTheLoader) {
    Cache c(10 * kBlock);
    c.stream.CheckLoad();
    c.Signalled();  // the loader's own first wake-up
    EXPECT_EQ(c.Read(0, 128).served, 128u);
    EXPECT_FALSE(c.Signalled());
    // Played backwards from there, it is a new want.
    c.Read(0, 128, true);
    EXPECT_TRUE(c.Signalled());
}

TEST(AudioStream, StraddlingAnUncachedBlockGivesTheCachedPartAndWakesTheLoader) {
    Cache c(10 * kBlock);
    c.stream.CheckLoad();
    ASSERT_TRUE(c.Signalled() == false);
    auto r = c.Read(2 * kBlock - 100, 300);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.served, 100u);
    EXPECT_TRUE(r.restZero);
    EXPECT_EQ(c.stream.mWantedBlock.load(), 2);
    EXPECT_TRUE(c.Signalled());
    // The same want again does not wake it twice.
    c.Read(2 * kBlock - 50, 300);
    EXPECT_FALSE(c.Signalled());
    // The loader fetches it and the next read is whole.
    EXPECT_TRUE(c.stream.CheckLoad());
    EXPECT_EQ(c.Read(2 * kBlock - 100, 300).served, 300u);
}

TEST(AudioStream, FramesAfterTheFirstUncachedOneStayZero) {
    Cache c(10 * kBlock);
    c.stream.CheckLoad();  // blocks 0, 1
    c.stream.mWantedBlock = 3;
    c.stream.CheckLoad();                           // blocks 3, 4
    auto r = c.Read(2 * kBlock - 10, kBlock + 20);  // 1 cached, 2 not, 3 cached
    EXPECT_EQ(r.served, 10u);
    EXPECT_TRUE(r.restZero);
}

TEST(AudioStream, ReadsPastTheEndFailWithZerosAndNoWakeUp) {
    unsigned long long const duration = kBlock + 500;
    Cache c(duration);
    c.stream.CheckLoad();
    auto atEnd = c.Read(duration - 1000, 1000);
    EXPECT_TRUE(atEnd.ok);
    EXPECT_EQ(atEnd.served, 1000u);
    c.Signalled();
    auto past = c.Read(duration - 1000, 1001);
    EXPECT_FALSE(past.ok);
    EXPECT_EQ(past.served, 0u);
    EXPECT_TRUE(past.restZero);
    EXPECT_FALSE(c.Signalled());
    EXPECT_FALSE(c.Read(~0ull - 10, 100).ok);  // no wrap-around
}

TEST(AudioStream, ReverseLoadsTheBlockBeforeAndATurnAloneLoadsNothing) {
    Cache c(20 * kBlock);
    c.stream.CheckLoad();
    c.Read(8 * kBlock + 10, 256, true);
    c.file.starts.clear();
    EXPECT_TRUE(c.stream.CheckLoad());
    EXPECT_EQ(c.file.starts, (std::vector<unsigned long long>{8 * kBlock, 7 * kBlock}));
    c.file.starts.clear();
    c.Read(8 * kBlock + 10, 256, false);  // turn inside the block
    EXPECT_TRUE(c.Signalled());
    EXPECT_FALSE(c.stream.CheckLoad());
    EXPECT_TRUE(c.file.starts.empty());
    c.stream.PreloadFrame(9 * kBlock, false);  // next block, forward: 9 and 10
    EXPECT_TRUE(c.stream.CheckLoad());
    EXPECT_EQ(c.file.starts, (std::vector<unsigned long long>{9 * kBlock, 10 * kBlock}));
}

// Ten buffers holding blocks 0..9, no hot position.
Cache& FillTen(Cache& c) {
    for (int want = 0; want <= 8; want += 2) {
        c.stream.mWantedBlock = want;
        c.stream.CheckLoad();
    }
    return c;
}

TEST(AudioStream, VictimIsTheFarthestBlockWithThoseBehindWeightedTenfold) {
    Cache forward(30 * kBlock);
    FillTen(forward);
    ASSERT_EQ(forward.CachedBlocks(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    forward.stream.PreloadFrame(9 * kBlock, false);
    forward.stream.CheckLoad();
    EXPECT_EQ(forward.CachedBlocks(), (std::vector<int>{10, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    Cache reverse(30 * kBlock);
    FillTen(reverse);
    reverse.stream.PreloadFrame(1 * kBlock, true);
    reverse.stream.CheckLoad();  // blocks 1 and 0 are there: nothing read
    reverse.stream.SetHotPosition(20 * kBlock, 0);
    reverse.stream.CheckLoad();
    EXPECT_EQ(reverse.CachedBlocks(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 20}));
}

// Three buffers planted with chosen blocks, then one more block wanted: the
// cases where the tenfold weight of the blocks behind decides, both ways, and
// the ties at exactly ten, where the first buffer found stays the victim.
TEST(AudioStream, WeightOfTheBlocksBehindDecidesTheVictim) {
    struct Case {
        char const* why;
        bool reverse;
        int current;
        std::vector<int> planted;
        std::vector<int> after;
    };
    Case const cases[] = {
        {"forward: 2 behind outweighs 7 ahead", false, 10, {8, 17, 10}, {30, 17, 10}},
        {"reverse: 2 behind outweighs 7 ahead", true, 10, {12, 3, 10}, {30, 3, 10}},
        {"forward: 15 ahead outweighs 1 behind", false, 10, {9, 25, 10}, {9, 30, 10}},
        {"reverse: 15 ahead outweighs 1 behind", true, 20, {21, 5, 20}, {21, 30, 20}},
        {"forward tie, ahead first", false, 10, {20, 9, 10}, {30, 9, 10}},
        {"forward tie, behind first", false, 10, {9, 20, 10}, {30, 20, 10}},
        {"reverse tie, ahead first", true, 20, {10, 21, 20}, {30, 21, 20}},
        {"reverse tie, behind first", true, 20, {21, 10, 20}, {30, 10, 20}},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.why);
        Cache c(40 * AudioStream::kSmallBlockFrames, true, true);
        for (int block : k.planted)
            ASSERT_TRUE(c.stream.HadToReadBlock(block));  // empty buffers first, in order
        ASSERT_EQ(c.CachedBlocks(), k.planted);
        c.stream.mCurrentBlock = k.current;
        c.stream.mCurrentReverse = k.reverse;
        EXPECT_TRUE(c.stream.HadToReadBlock(30));
        EXPECT_EQ(c.CachedBlocks(), k.after);
    }
}

TEST(AudioStream, HotBlocksLoadAtTheNextWakeUpAndAreNeverVictims) {
    Cache c(30 * kBlock);
    c.stream.CheckLoad();
    c.file.starts.clear();
    c.stream.SetHotPosition(20 * kBlock + 5, 0);
    EXPECT_TRUE(c.file.starts.empty());
    EXPECT_FALSE(c.Signalled());  // setting does not wake the loader
    c.stream.CheckLoad();
    EXPECT_EQ(c.file.starts, (std::vector<unsigned long long>{20 * kBlock}));
    // Play on through many blocks: the pinned one survives.
    for (int want = 2; want < 19; ++want) {
        c.stream.mWantedBlock = want;
        c.stream.CheckLoad();
    }
    EXPECT_EQ(c.Read(20 * kBlock, 1000).served, 1000u);
    // Unpinned, its data stays valid until a victim choice takes it.
    c.stream.UnsetHotPosition(0);
    c.stream.CheckLoad();
    int held = 0;
    for (auto const& b : c.stream.mStreamBuffers)
        if (b.mBlockIndex == 20) {
            EXPECT_FALSE(b.mHot);
            EXPECT_TRUE(b.Valid());
            ++held;
        }
    EXPECT_EQ(held, 1);
}

TEST(AudioStream, LastBlockLoadsNothingBeyondTheFile) {
    Cache c(2 * kBlock);
    c.stream.CheckLoad();
    c.file.starts.clear();
    c.stream.mWantedBlock = 1;
    EXPECT_FALSE(c.stream.CheckLoad());  // block 1 is there, block 2 does not exist
    EXPECT_TRUE(c.file.starts.empty());
}

TEST(AudioStream, FailedBlockReadsAsSilenceUntilWantedAgain) {
    Cache c(10 * kBlock);
    c.file.failingStart = kBlock;
    c.stream.CheckLoad();
    auto r = c.Read(kBlock - 10, 20);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.served, 10u);
    EXPECT_TRUE(r.restZero);
    c.stream.CheckLoad();  // block 1 is now the wanted one: tried once more
    c.file.starts.clear();
    c.Read(kBlock - 10, 20);
    c.stream.CheckLoad();  // still the same want: no further try
    EXPECT_TRUE(c.file.starts.empty());
}

TEST(AudioStream, FileWithMoreBlocksThanAnIntFailsToBind) {
    IndexFile file(static_cast<unsigned long long>(kBlock) * 0x80000000ull);
    Pymo::ThreadCondition condition;
    AudioStream stream;
    EXPECT_FALSE(stream.Bind(&file, &condition, false, false));
    float l[4], r[4];
    float* out[2] = {l, r};
    EXPECT_FALSE(stream.Read(out, 0, 4, false));
}

}  // namespace
