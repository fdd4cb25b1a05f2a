/*
 * Exercises a file copy that works in slices, one per tick of the run loop, and tells a delegate
 * about progress and then about success or failure. The fixture supplies a temporary folder, a
 * test clock and a listener, and tick() moves the clock by one slice. The tests compare what the
 * listener heard with the files left in the folder, because the destination name may only ever
 * show a whole copy and no partial file may stay behind.
 */
#include "foundation/utilities/NXAsyncFileCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/FileText.h"
#include "support/TempFolder.h"

using platform::runloop::RunLoop;
using platform::runloop::TestClock;
namespace fs = std::filesystem;

namespace {

struct Listener : NXAsyncFileCopyDelegate {
    std::vector<float> progress;
    int done = 0, failed = 0;
    bool answersAsyncFileCopyProgress() const override { return true; }
    void asyncFileCopyProgress(float p) override { progress.push_back(p); }
    void asyncFileCopyDone() override { ++done; }
    void asyncFileCopyFailed() override { ++failed; }
};

struct NXAsyncFileCopyTest : ::testing::Test {
    // Members are destroyed in reverse order, so the fixture lets go of the copy and the listener
    // before the folder and the loop go.
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    RunLoop loop{clock};
    orbel::test::TempFolder folder{"copy"};
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<NXAsyncFileCopy> copy = std::make_shared<NXAsyncFileCopy>();

    NXAsyncFileCopyTest() { copy->setDelegate(listener); }

    fs::path write(const std::string& leaf, std::size_t size, char fill = 'x') {
        fs::path p = folder / leaf;
        // The unnamed stream is closed at the end of the statement, so the file has its full size
        // when the path is returned.
        std::ofstream(p, std::ios::binary) << std::string(size, fill);
        return p;
    }
    void tick() { clock->advance(NXAsyncFileCopy::kSliceSeconds); }
    // Only the named files, no partial file.
    std::vector<std::string> leaves() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(folder.path()))
            out.push_back(e.path().filename());
        // A directory is listed in no fixed order; sorting makes the result comparable.
        std::sort(out.begin(), out.end());
        return out;
    }
};

}  // namespace

TEST_F(NXAsyncFileCopyTest, SlicesOf102400BytesWithProgressThenDone) {
    fs::path source = write("song.wav", 250000);
    fs::path destination = folder / "copy.wav";
    ASSERT_TRUE(copy->copyFromTo(source, destination));
    EXPECT_EQ(copy->total(), 250000);
    EXPECT_FALSE(fs::exists(destination)) << "only whole copies take the name";
    tick();
    tick();
    EXPECT_EQ(listener->done, 0);
    tick();
    ASSERT_EQ(listener->progress.size(), 3u);
    // The 250000 bytes go in slices of 102400, 102400 and 45200, so progress is 102400 / 250000 =
    // 0.4096, then 0.8192, then 1.
    EXPECT_FLOAT_EQ(listener->progress[0], 0.4096f);
    EXPECT_FLOAT_EQ(listener->progress[1], 0.8192f);
    EXPECT_FLOAT_EQ(listener->progress[2], 1.0f);
    EXPECT_EQ(listener->done, 1);
    EXPECT_FALSE(copy->isCopying());
    EXPECT_EQ(orbel::test::readAll(destination), orbel::test::readAll(source));
    EXPECT_EQ(leaves(), (std::vector<std::string>{"copy.wav", "song.wav"}));
    // One tick more shows that the finished copy no longer runs and does not report done twice.
    tick();
    EXPECT_EQ(listener->done, 1);
}

TEST_F(NXAsyncFileCopyTest, EmptySourceEndsDoneWithoutProgress) {
    ASSERT_TRUE(copy->copyFromTo(write("empty", 0), folder / "out"));
    tick();
    // With a total of zero there is no fraction to report, so the first tick goes straight to
    // done.
    EXPECT_TRUE(listener->progress.empty());
    EXPECT_EQ(listener->done, 1);
    EXPECT_EQ(fs::file_size(folder / "out"), 0u);
}

TEST_F(NXAsyncFileCopyTest, ShrinkingSourceFailsAndKeepsTheEarlierDestination) {
    fs::path source = write("song", 250000);
    fs::path destination = write("out", 10, 'o');
    ASSERT_TRUE(copy->copyFromTo(source, destination));
    tick();
    // The first slice has taken 102400 bytes, so 47600 are left for a second one that needs
    // 102400. The short read counts as failure, not as an early end.
    fs::resize_file(source, 150000);
    tick();
    EXPECT_EQ(listener->failed, 1);
    EXPECT_EQ(listener->done, 0);
    EXPECT_EQ(orbel::test::readAll(destination), std::string(10, 'o'));
    EXPECT_EQ(leaves(), (std::vector<std::string>{"out", "song"}));

    // Without an earlier destination nothing is left at all.
    fs::remove(destination);
    write("song", 250000);
    ASSERT_TRUE(copy->copyFromTo(source, destination));
    // Cut before the first tick, so this time the very first slice comes up short. The same object
    // is used again after its failure.
    fs::resize_file(source, 50000);
    tick();
    EXPECT_EQ(listener->failed, 2);
    EXPECT_EQ(leaves(), (std::vector<std::string>{"song"}));
}

TEST_F(NXAsyncFileCopyTest, AbortLeavesNoPartialAndStopsTicking) {
    fs::path destination = write("out", 3, 'o');
    ASSERT_TRUE(copy->copyFromTo(write("song", 300000), destination));
    tick();
    // Abort is silent: the listener gets neither done nor failed, and the one progress value from
    // before stays the last.
    copy->abort();
    tick();
    tick();
    EXPECT_EQ(listener->progress.size(), 1u);
    EXPECT_EQ(listener->done + listener->failed, 0);
    EXPECT_EQ(orbel::test::readAll(destination), "ooo");
    EXPECT_EQ(leaves(), (std::vector<std::string>{"out", "song"}));
}

TEST_F(NXAsyncFileCopyTest, RefusesWhatCannotBeCopied) {
    fs::path source = write("song", 1000);
    EXPECT_FALSE(copy->copyFromTo(folder / "missing", folder / "out"));
    EXPECT_FALSE(copy->copyFromTo(source, source)) << "the source would be emptied";
    // The same file spelled differently, so comparing the two paths as text would not be enough to
    // refuse it.
    EXPECT_FALSE(copy->copyFromTo(source, folder / "." / "song"));
    EXPECT_FALSE(copy->copyFromTo(source, folder / "no-folder" / "out"));
    EXPECT_FALSE(copy->copyFromTo(folder.path(), folder / "out"));
    EXPECT_EQ(fs::file_size(source), 1000u);
    // A refusal is told by the return value alone; the tick shows that no copy was started and the
    // delegate hears nothing later.
    tick();
    EXPECT_EQ(listener->done + listener->failed, 0);
    EXPECT_EQ(leaves(), (std::vector<std::string>{"song"}));
}

TEST_F(NXAsyncFileCopyTest, TheTimerHoldsTheCopyUntilItEnds) {
    std::weak_ptr<NXAsyncFileCopy> watch = copy;
    // 1000 bytes fit in one slice, so a single tick both finishes the copy and releases the last
    // pointer to it.
    ASSERT_TRUE(copy->copyFromTo(write("song", 1000), folder / "out"));
    copy.reset();
    EXPECT_FALSE(watch.expired());
    tick();
    EXPECT_EQ(listener->done, 1);
    EXPECT_TRUE(watch.expired());
}
