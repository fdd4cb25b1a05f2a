// The sample row's elements in and out of edit mode, armed or not.
#include "SampleScreensRig.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

using library_test::SampleScreensRig;
using platform::ui::View;

namespace {

// Where one element is expected and how visible it is: alpha 1 is fully shown and 0 hidden.
struct Place {
    float dx;  // from where the layout file puts it
    float alpha;
};

// The expected look of the whole row in one state. "turned" tells whether the pre-delete button
// and its shadow stand at a quarter turn.
struct RowState {
    const char* name;
    Place fileName, duration, play, preDelete, deleteButton, exportButton;
    bool turned;
};

}  // namespace

TEST(DJSB_ListItemViewController, ElementsFollowTheEditModeAndTheArmedDelete) {
    SampleScreensRig rig;
    auto& s = rig.openOnHits();
    auto row = rig.row(0);
    ASSERT_TRUE(row);
    // The layout file's places, taken outside edit mode.
    auto x = [](View const& v) { return v.center().x; };
    // The row is read outside edit mode, where three elements are already moved aside, so their
    // shifts are undone here. If the delete button stands at 400 now, its home is 300, and the
    // shift of 100 in the first state gives 400 again.
    float const home[] = {x(*row->fileName()),           x(*row->durationLabel()),
                          x(*row->playButton()),         x(*row->preDeleteButton()) + 35,
                          x(*row->deleteButton()) - 100, x(*row->exportButton()) - 100};
    // Armed, the delete button takes the place of the export button: both stay at their home
    // position and only the alphas change over.
    RowState const states[] = {
        {"outside edit mode", {0, 1}, {0, 1}, {0, 1}, {-35, 0}, {100, 0}, {100, 0}, false},
        {"edit mode", {35, 1}, {0, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 1}, false},
        {"armed", {35, 1}, {0, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 0}, true},
    };
    auto check = [&](RowState const& st) {
        // Must keep the same order as "home", since the loop pairs the two by index. A swapped
        // line would measure one element against the home of another.
        std::pair<View*, Place> const expected[] = {
            {row->fileName().get(), st.fileName},         {row->durationLabel().get(), st.duration},
            {row->playButton().get(), st.play},           {row->preDeleteButton().get(), st.preDelete},
            {row->deleteButton().get(), st.deleteButton}, {row->exportButton().get(), st.exportButton},
        };
        for (std::size_t i = 0; i < std::size(expected); ++i) {
            auto const& [view, place] = expected[i];
            EXPECT_FLOAT_EQ(view->center().x, home[i] + place.dx) << st.name << " element " << i;
            EXPECT_FLOAT_EQ(view->alpha(), place.alpha) << st.name << " element " << i;
        }
        auto const t = row->preDeleteButton()->transform();
        // The transforms are compared for exact equality, so a check is valid only once the turn
        // has finished. The 0.3 s steps before the checks see to that.
        auto const turn = platform::ui::AffineTransform::rotation(DJSB_ListItemViewController::kQuarterTurn);
        EXPECT_EQ(t == turn, st.turned) << st.name;
        EXPECT_EQ(row->preDeleteButtonShadow()->transform() == turn, st.turned) << st.name;
    };

    check(states[0]);
    rig.tapCentre(*s.editToggle());
    rig.step(0.1);
    EXPECT_TRUE(row->fileName()->isAnimating()) << "the rows slide over 0.25 s";
    // 0.1 s and 0.2 s make 0.3 s, just past the end of the 0.25 s slide.
    rig.step(0.2);
    check(states[1]);
    rig.tapControl(*row->preDeleteButton());
    rig.step(0.3);
    check(states[2]);
    // Disarming brings the export button in from the right again.
    rig.tapControl(*row->preDeleteButton());
    rig.step(0.3);
    check(states[1]);
    // Leaving edit mode disarms every row.
    rig.tapControl(*row->preDeleteButton());
    rig.tapCentre(*s.editToggle());
    rig.step(0.3);
    EXPECT_FALSE(row->isEditing());
    check(states[0]);
}
