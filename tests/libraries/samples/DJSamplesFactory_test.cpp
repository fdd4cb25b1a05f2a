/*
 * Loads the sample database over a folder of empty files and checks what it makes of their names
 * alone, since title, bank, pad, category, loop mark and tempo are all read from there. One load
 * serves the whole name rule: accepted files are looked up both as a sample in a factory category
 * and as a pad in a bank, and rejected ones must appear in no category. The static list helpers
 * are tested apart, without a home or a load.
 */
#include "libraries/samples/DJSamplesDatabase.h"

#include "libraries/samples/SamplesTestSupport.h"

#include <gtest/gtest.h>

using namespace orbel::test;

namespace {

// Where a file should land: the bank's name and the index from zero, so "Pad3" in a file name is
// pad 2 here.
struct Pad {
    std::string bank;
    int pad;
};

// Searches the factory categories only, so a hit also proves that the sample was not filed as a
// user one. Returns null when no category has the file.
std::shared_ptr<DJSamplesEntry> factorySample(DJSamplesDatabase& db, const std::string& fileName) {
    for (const auto& category : db.getCategoriesGroupTypeUser(false).categories())
        if (auto entry = category->findEntryForFileName(fileName))
            return entry;
    return nullptr;
}

}  // namespace

// One resources folder, every case of the name rule at once.
TEST(DJSamplesFactory, NameRule) {
    // The parts are separated by underscores: title, bank, pad, category, then optionally a loop
    // mark and a tempo. "Riser_Electro FX_Pad3_FX_L_128.m4a" gives Riser on index 2 of Electro FX,
    // in category FX, looped at 128.
    SamplesHome home({
        "Riser_Electro FX_Pad3_FX_L_128.m4a",
        "Kick_Electro FX_Pad5_Drums.m4a",
        "Odd_Electro FX_Pad6_Drums_X_96.m4a",
        "Far_Synths 1_Pad12_Synths.m4a",
        "Zero_Synths 1_Pad0_Synths.m4a",
        "Short_Synths 1_Pa1_Synths.m4a",
        "Bare_Synths 1_Pad_Synths.m4a",
        "Upper_Synths 1_Pad2_Synths.M4A",
        "Wave_Synths 1_Pad3_Synths.wav",
        "Three_Synths 1_Pad4.m4a",
        "Stranger_Techno_Pad1_FX.m4a",
        "First_Hoovers_Pad1_Hoovers.m4a",
        "Second_Hoovers_Pad1_Hoovers.m4a",
        "Cut_Hoovers_Pad2_Hoovers_L_140.5.m4a",
    });
    // Comes after the home, because loading lists the resources folder that the home has just
    // filled.
    DJSamplesDatabase db;
    db.load();

    struct Used {
        const char* file;
        Pad pad;
        const char* title;
        const char* category;
        bool looped;
        float bpm;
    };
    // The odd rows pin down the parsing: "Pad12" counts as pad 1, so index 0; an X in place of L
    // means no loop, yet the 96 after it is still read; and "140.5" gives a tempo of 140.
    for (const Used& u : {
             Used{"Riser_Electro FX_Pad3_FX_L_128.m4a", {"Electro FX", 2}, "Riser", "FX", true, 128.0f},
             Used{"Kick_Electro FX_Pad5_Drums.m4a", {"Electro FX", 4}, "Kick", "Drums", false, 0.0f},
             Used{"Odd_Electro FX_Pad6_Drums_X_96.m4a", {"Electro FX", 5}, "Odd", "Drums", false, 96.0f},
             Used{"Far_Synths 1_Pad12_Synths.m4a", {"Synths 1", 0}, "Far", "Synths", false, 0.0f},
             Used{"Second_Hoovers_Pad1_Hoovers.m4a", {"Hoovers", 0}, "Second", "Hoovers", false, 0.0f},
             Used{"Cut_Hoovers_Pad2_Hoovers_L_140.5.m4a", {"Hoovers", 1}, "Cut", "Hoovers", true, 140.0f},
         }) {
        SCOPED_TRACE(u.file);
        auto sample = factorySample(db, u.file);
        ASSERT_TRUE(sample);
        EXPECT_EQ(sample->title(), u.title);
        EXPECT_EQ(sample->categoryName(), u.category);
        EXPECT_EQ(sample->looped(), u.looped);
        EXPECT_FLOAT_EQ(sample->bpm(), u.bpm);
        EXPECT_FALSE(sample->userGroup());
        auto bank = db.findBankNamed(u.pad.bank);
        ASSERT_TRUE(bank);
        const auto& pad = *bank->entries()[u.pad.pad];
        EXPECT_EQ(pad.fileName(), u.file);
        EXPECT_EQ(pad.title(), u.title);
        EXPECT_EQ(pad.looped(), u.looped);
        EXPECT_FLOAT_EQ(pad.bpm(), u.bpm);
        EXPECT_FLOAT_EQ(pad.volume(), 0.5f);
        EXPECT_EQ(pad.fullPath(), (home.resources() / u.file).string());
    }
    // In turn: pad number zero, a misspelt pad part, no pad digit, an upper-case extension,
    // another extension, no category part, and an unknown bank.
    for (const char* unused :
         {"Zero_Synths 1_Pad0_Synths.m4a", "Short_Synths 1_Pa1_Synths.m4a", "Bare_Synths 1_Pad_Synths.m4a",
          "Upper_Synths 1_Pad2_Synths.M4A", "Wave_Synths 1_Pad3_Synths.wav", "Three_Synths 1_Pad4.m4a",
          "Stranger_Techno_Pad1_FX.m4a"})
        EXPECT_EQ(db.findEntryInAllCategoriesNamed(unused), nullptr) << unused;

    // The later of two files for one pad is on it; both stay samples.
    EXPECT_TRUE(factorySample(db, "First_Hoovers_Pad1_Hoovers.m4a"));
    // Only index 0 is filled, by the "Pad12" file. The rejected files for pads 2, 3 and 4 would
    // have shown up at indexes 1 to 3.
    auto synths = db.findBankNamed("Synths 1");
    for (int pad = 1; pad < 9; ++pad)
        EXPECT_TRUE(synths->entries()[pad]->isEmpty()) << pad;
    EXPECT_EQ(db.findBankNamed("Techno"), nullptr);
    EXPECT_FLOAT_EQ(synths->volume(), 0.45f);

    // Banks no file names do not exist: Classic FX, slot 3's default.
    EXPECT_EQ(db.findBankNamed("Classic FX"), nullptr);
    EXPECT_EQ(db.getBankInSlot(3), nullptr);

    // Sorted by name; the samples of a category in listing order.
    std::vector<std::string> categories, drums;
    for (const auto& c : db.getCategoriesGroupTypeUser(false).categories())
        categories.push_back(c->name());
    EXPECT_EQ(categories, (std::vector<std::string>{"Drums", "FX", "Hoovers", "Synths"}));
    // This list takes the Hoovers titles. The listing runs by file name, Cut, First, Second, which
    // is also why Second ends up on the pad it shares with First.
    for (const auto& e : db.getCategoriesGroupTypeUser(false).findNamed("Hoovers")->samples())
        drums.push_back(e->title());
    EXPECT_EQ(drums, (std::vector<std::string>{"Cut", "First", "Second"}));
}

TEST(DJSamplesFactory, NameListHelpers) {
    // The match is case sensitive and looks at the last extension, so "c.wav.m4a" passes and
    // "d.m4a.wav" does not. A bare "m4a" has no dot before it and is left out.
    const std::vector<std::string> names = {"a.m4a", "b.M4A", "c.wav.m4a", "d.m4a.wav", "m4a", "e."};
    EXPECT_EQ(DJSamplesDatabase::filterNamesListWithExtension(names, "m4a"),
              (std::vector<std::string>{"a.m4a", "c.wav.m4a"}));
    EXPECT_TRUE(DJSamplesDatabase::hasNameInList("Stabs 2", DJSamplesDatabase::factoryBankNames()));
    // Bank names are compared with their case, so a lower-case s is enough to miss.
    EXPECT_FALSE(DJSamplesDatabase::hasNameInList("stabs 2", DJSamplesDatabase::factoryBankNames()));
    EXPECT_EQ(DJSamplesDatabase::factoryBankNames().size(), 15u);
}
