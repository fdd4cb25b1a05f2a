#include "platform/files/SafeRemove.h"

#include "platform/files/TestHome.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;
using namespace platform::files;

namespace {

// The outside folder holds the same names as the folder swapped for a link
// to it, so a removal that follows the link finds something to remove.
void fillLike(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder / "deeper", ec);
    std::ofstream(folder / "f") << "f";
    std::ofstream(folder / "deeper" / "g") << "g";
}

int filesLeft(const fs::path& outside) {
    return (fs::exists(outside / "f") ? 1 : 0) + (fs::exists(outside / "deeper" / "g") ? 1 : 0);
}

// Swaps the folder for a link to outside and back, as fast as it can.
void swapForLink(const fs::path& folder, const fs::path& outside) {
    std::error_code ec;
    const fs::path aside = folder.string() + ".real";
    fs::rename(folder, aside, ec);
    if (ec)
        return;
    fs::create_directory_symlink(outside, folder, ec);
    std::this_thread::yield();
    fs::remove(folder, ec);  // the link, or an empty folder made meanwhile
    fs::rename(aside, folder, ec);
}

}  // namespace

TEST(RemoveInside, FolderSwappedForALinkDuringRemovalIsNeverFollowed) {
    orbel::test::TestHome home;
    const fs::path root = home.path() / "app";
    const fs::path outside = home.path() / "outside";
    const fs::path victim = root / "victim";
    const std::vector<fs::path> roots{root};
    fillLike(outside);

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        for (unsigned n = 0; !stop.load(std::memory_order_relaxed); ++n)
            swapForLink(n % 2 ? victim : victim / "sub", outside);
    });

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int rounds = 0;
    for (; rounds < 50000 && std::chrono::steady_clock::now() < until; ++rounds) {
        fillLike(victim / "sub");
        // Paths through the swapped folders, and the swapped folders themselves.
        switch (rounds % 6) {
            case 0: RemoveInside(victim / "sub" / "deeper", roots); break;
            case 1: RemoveInside(victim / "sub" / "f", roots); break;
            case 2: RemoveAllInside(victim / "sub" / "deeper", roots); break;
            case 3: RemoveAllInside(victim / "sub", roots); break;
            case 4: RemoveInside(victim, roots); break;
            default: RemoveAllInside(root, roots); break;
        }
        if (filesLeft(outside) != 2)
            break;
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(filesLeft(outside), 2) << "after " << rounds << " rounds";
    EXPECT_GT(rounds, 0);
}
