// The browsers' rig itself: the seeded home reaches the launched shell, and
// taps and typed text go through the window.
#include "libraries/support/LibraryRig.h"

#include "libraries/samples/DJSamplesBank.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

using library_test::LibraryRig;

TEST(LibraryRig, TheSeededBanksAreWhatTheShellLoads) {
    LibraryRig rig;
    auto& db = rig.database();
    // Asserted, since the lines below dereference the bank.
    ASSERT_TRUE(db.getBankInSlot(0));
    EXPECT_EQ(db.getBankInSlot(0)->name(), "Live Set");
    EXPECT_EQ(db.getBankInSlot(2)->name(), "My Loops");
    EXPECT_TRUE(db.isSlotFactory(1));
    EXPECT_EQ(db.getBanksGroupTypeUser(true).banks().size(), 3u);
    // The fourth pad is at index 3. Its recording must also exist on disk, so the seed covers
    // files as well as bank data.
    auto const& pad4 = db.getBankInSlot(0)->entries()[3];
    EXPECT_EQ(pad4->title(), "Rec 1");
    EXPECT_TRUE(std::filesystem::exists(pad4->fullPath()));
}

TEST(LibraryRig, TypedTextReachesTheFieldATapFocused) {
    LibraryRig rig;
    auto field = std::make_shared<platform::ui::TextField>(platform::ui::Rect{20, 100, 200, 30});
    rig.shell.main().view()->addSubview(field);
    // With no field focused the text is refused, and it must not turn up later: after the tap the
    // field holds only "Café".
    EXPECT_FALSE(rig.type("lost"));
    rig.tapCentre(*field);
    EXPECT_TRUE(rig.type("Caf\xc3\xa9"));
    EXPECT_EQ(field->text(), "Caf\xc3\xa9");
    // One press removes the whole "é", both of its bytes.
    EXPECT_TRUE(rig.key(platform::ui::keyboard::Key::Backspace));
    EXPECT_EQ(field->text(), "Caf");
}
