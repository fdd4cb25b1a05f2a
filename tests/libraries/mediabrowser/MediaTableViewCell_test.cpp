// Song rows and the Close button, filled by the picker's list from a model
// list the test makes, with the tempo from a delegate the test answers.
#include "libraries/mediabrowser/MediaTableBarButton.h"
#include "libraries/mediabrowser/MediaTableView.h"
#include "libraries/mediabrowser/MediaTableViewCell.h"
#include "libraries/mediabrowser/MediaTableViewDelegate.h"
#include "model/support/CenterRig.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace platform::ui;
using platform::media::MediaItem;
using platform::media::MediaItemPtr;

namespace {

// Checks what the picker's song rows and its bar button show, by reading labels, frames and flags
// back from real views. Rows puts a list of made songs into the rig's model and reloads the table;
// each filled row then takes its title, time and mark from the song and asks TempoDelegate for the
// tempo. Changes to the songs, the tempi or the orientation are followed by another reload before
// the cells are read. Two tests need no list: one builds a bare cell, the other a bare button.
class TempoDelegate : public MediaTableViewDelegate {
public:
    float didRequestBPMForMediaItem(MediaTableView&, MediaItemPtr const& item) override {
        ++asked;
        // A title without an entry answers 0, which a row shows as no tempo, the same as a stored
        // 0. The call is counted either way.
        auto it = tempi.find(item->title);
        return it == tempi.end() ? 0 : it->second;
    }
    void didCancel(MediaTableView&) override { ++cancelled; }
    void didSelect(MediaTableView&) override { ++selected; }
    std::map<std::string, float> tempi;
    int asked = 0, cancelled = 0, selected = 0;
};

MediaItemPtr song(std::string title, double seconds, std::string album = {}, std::string artist = {},
                  bool file = true, int mediaType = platform::media::kMediaTypeMusic) {
    auto item = std::make_shared<MediaItem>();
    item->title = std::move(title);
    item->playbackDuration = seconds;
    item->albumTitle = std::move(album);
    item->artist = std::move(artist);
    // Built from item->title, since the title parameter has already been moved from. An empty URL
    // is what makes a row show "DRM".
    item->assetURL = file ? "file:///music/" + item->title : std::string();
    item->mediaType = mediaType;
    return item;
}

struct Rows {
    explicit Rows(std::vector<MediaItemPtr> songs, int orientation = Orientation::Portrait) {
        // The orientation is set before the list is filled because rows take their split from it:
        // 240 in portrait, 400 in landscape.
        center.rig.statusBar->willChangeTo(orientation);
        auto& model = *center.rig.mediaModel;
        // The songs query runs first, so that the test's own list then replaces whatever it found.
        model.getItemsForQueryWithType(MediaQueryType::Songs);
        MediaList list(songs.begin(), songs.end());
        model.setQueryItems(std::move(list));
        list_->setDelegate(&delegate);
        // Tall enough for the few rows of a test to be on screen together, because row() throws
        // when the table has no cell for an index.
        list_->view()->setFrame({0, 0, 480, 2000});
        list_->tableView()->reloadData();
    }
    // The reference is to a cell the table owns. A reload may fill the same cell with another
    // song, so read it again afterwards.
    MediaTableViewCell& row(int i) {
        auto cell = std::dynamic_pointer_cast<MediaTableViewCell>(list_->tableView()->cellForRowAtIndexPath({0, i}));
        if (!cell)
            throw std::runtime_error("no song row " + std::to_string(i));
        return *cell;
    }
    // Declared first, so the centre and its model exist before the list is made and outlive it.
    // The delegate likewise outlives the list that was given its address.
    model_test::CenterRig center;
    TempoDelegate delegate;
    std::shared_ptr<MediaTableView> list_ = std::make_shared<MediaTableView>();
};

// Frames pass through centre and bounds, so the last bit may differ.
::testing::AssertionResult near(Rect a, Rect b) {
    // The tolerance is absolute and applies to each of the four numbers. A NaN fails as well,
    // since its comparison is false.
    float const e = 1e-4f;
    if (std::abs(a.x() - b.x()) < e && std::abs(a.y() - b.y()) < e && std::abs(a.width() - b.width()) < e &&
        std::abs(a.height() - b.height()) < e)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.x() << " " << a.y() << " " << a.width() << " " << a.height()
                                         << " is not " << b.x() << " " << b.y() << " " << b.width() << " "
                                         << b.height();
}

}  // namespace

TEST(MediaTableViewCell, TimeTempoAndSecondLineOfEachSong) {
    Rows rows({song("Three", 185, "Album", "Artist"), song("Short", 59.9, "", "Artist"), song("Fast", 200, "Album"),
               song("None", 0), song("Slow", 9)});
    rows.delegate.tempi = {{"Three", 127.9f}, {"Short", 0}, {"Fast", 140}};
    // The constructor filled the rows while the delegate had no tempi, so they must be filled
    // again.
    rows.list_->tableView()->reloadData();
    struct Case {
        int row;
        char const *time, *bpm, *description;
    };
    // Times and tempi are cut, not rounded: 59.9 s gives "0:59" and 127.9 gives "127 BPM". A
    // length of 0 leaves the time blank, and 9 s is padded to "0:09". The dash appears only when
    // both album and artist are there.
    for (auto const& c : std::vector<Case>{{0, "3:05", "127 BPM", "Album - Artist"},
                                           {1, "0:59", "", "Artist"},
                                           {2, "3:20", "140 BPM", "Album"},
                                           {3, "", "", ""},
                                           {4, "0:09", "", ""}}) {
        auto& r = rows.row(c.row);
        EXPECT_EQ(r.timeLabel()->text(), c.time) << c.row;
        EXPECT_EQ(r.bpmLabel()->text(), c.bpm) << c.row;
        EXPECT_EQ(r.descriptionLabel()->text(), c.description) << c.row;
        Rect t = r.timeLabel()->frame();
        // An empty tempo gives the time the full 50 of height. Otherwise it gets the upper part, 2
        // * 50 / 3 - 3 = 30.33, leaving room for the tempo below.
        if (*c.bpm == '\0')
            EXPECT_TRUE(near(t, {240, 1, 80, 50})) << "no tempo: the time sits in the middle of the row";
        else
            EXPECT_TRUE(near(t, {240, 1, 80, 2 * 50.f / 3 - 3}));
        EXPECT_EQ(r.accessoryType(), TableViewCellAccessory::None);
    }
}

TEST(MediaTableViewCell, SongsADeckCannotOpenAreDimmedAndTakeNoTaps) {
    Rows rows({song("Tagged", 100), song("Locked", 100, "", "", false), song("Film", 100, "", "", true, 2)});
    // The two unusable songs have tempi too, so their blank labels can't come from a missing
    // entry.
    rows.delegate.tempi = {{"Tagged", 128}, {"Locked", 99}, {"Film", 99}};
    // Filling the rows in the constructor has already asked for a tempo, so the count starts again
    // for the one reload that is checked.
    rows.delegate.asked = 0;
    rows.list_->tableView()->reloadData();
    EXPECT_EQ(rows.row(0).bpmLabel()->text(), "128 BPM");
    // The mark takes the place of the time: 100 s would otherwise read "1:40". A missing file
    // gives "DRM", and media type 2 gives "VIDEO" though it has a file.
    for (auto [i, mark] : {std::pair{1, "DRM"}, std::pair{2, "VIDEO"}}) {
        auto& r = rows.row(i);
        EXPECT_EQ(r.timeLabel()->text(), mark);
        EXPECT_EQ(r.bpmLabel()->text(), "");
        EXPECT_TRUE(near(r.timeLabel()->frame(), {240, 1, 80, 50}));
        EXPECT_FALSE(r.isUserInteractionEnabled());
        EXPECT_FLOAT_EQ(r.contentView()->alpha(), 0.5f);
    }
    EXPECT_EQ(rows.delegate.asked, 1) << "only a song a deck can open is asked for its tempo";

    // The row that showed a tempo, reused for a protected song, shows none.
    auto& model = *rows.center.rig.mediaModel;
    model.setQueryItems({song("Locked", 100, "", "", false)});
    // Kept only as an address to compare after the reload, to prove that the row was reused and
    // not built anew.
    auto first = &rows.row(0);
    rows.list_->tableView()->reloadData();
    EXPECT_EQ(&rows.row(0), first) << "the same cell";
    EXPECT_EQ(rows.row(0).bpmLabel()->text(), "");
    EXPECT_EQ(rows.row(0).timeLabel()->text(), "DRM");
    EXPECT_FALSE(rows.row(0).isUserInteractionEnabled());

    // And back: enabled at full opacity again.
    model.setQueryItems({song("Tagged", 100)});
    rows.list_->tableView()->reloadData();
    // Filling a cell has to set both interaction and opacity for a usable song too, or a reused
    // row would stay dimmed and dead to taps.
    EXPECT_TRUE(rows.row(0).isUserInteractionEnabled());
    EXPECT_FLOAT_EQ(rows.row(0).contentView()->alpha(), 1.0f);
    EXPECT_EQ(rows.row(0).timeLabel()->text(), "1:40");
}

TEST(MediaTableViewCell, LabelsFollowTheSplitWidth) {
    for (float s : {240.f, 400.f}) {
        auto owned = std::make_shared<MediaTableViewCell>(TableViewCellStyle::Default, "CustomCell", 100);
        auto& cell = *owned;
        // Setting the split is enough to place the labels; no list or song is involved.
        cell.setSplitWidth(s);
        float const h = 50;
        // The left labels start at 10 and end 20 short of the split: at 240 they are 210 wide and
        // stop at 220. With h = 50 the upper line ends at 30.33 and the lower starts at 31.33.
        EXPECT_TRUE(near(cell.titleLabel()->frame(), {10, 0, s - 30, 2 * h / 3 - 3})) << s;
        EXPECT_TRUE(near(cell.descriptionLabel()->frame(), {10, 2 * h / 3 - 2, s - 30, h / 3 + 3})) << s;
        EXPECT_TRUE(near(cell.timeLabel()->frame(), {s, 1, 80, 2 * h / 3 - 3})) << s;
        EXPECT_TRUE(near(cell.bpmLabel()->frame(), {s, 2 * h / 3 - 2, 80, h / 3 + 3})) << s;
        EXPECT_EQ(cell.getSplitWidth(), s);
        EXPECT_EQ(cell.titleLabel()->font(), Font::boldSystemFontOfSize(18));
        EXPECT_EQ(cell.bpmLabel()->font(), Font::systemFontOfSize(13));
    }
}

TEST(MediaTableViewCell, ReusedRowTakesTheSplitOfTheNewOrientation) {
    Rows rows({song("One", 60)});
    EXPECT_EQ(rows.row(0).getSplitWidth(), 240);
    rows.center.rig.statusBar->willChangeTo(Orientation::LandscapeLeft);
    // The orientation has changed but the list hasn't been reloaded yet, so this is the cell that
    // was filled for portrait.
    auto* before = &rows.row(0);
    rows.list_->tableView()->reloadData();
    EXPECT_EQ(&rows.row(0), before);
    EXPECT_EQ(rows.row(0).getSplitWidth(), 400);
    EXPECT_EQ(rows.row(0).timeLabel()->frame().x(), 400);
    EXPECT_TRUE(rows.row(0).needsDisplay()) << "the separator is drawn again";
}

TEST(MediaTableBarButton, WidthFromTheTitleAndHalfOpacityWhenDisabled) {
    int pressed = 0;
    MediaTableBarButton close(std::nullopt, "Close", [&] { ++pressed; });
    // The expected width is the measured title plus 15, with the font size depending on the
    // orientation: 13 at first and after true is passed, 12 after false.
    float const w13 = text::measure("Close", Font::systemFontOfSize(13)).width + 15;
    float const w12 = text::measure("Close", Font::systemFontOfSize(12)).width + 15;
    EXPECT_FLOAT_EQ(close.content()->frame().width(), w13);
    EXPECT_EQ(close.buttonView()->frame(), close.content()->frame());
    close.updateOnOrientationChange(false);
    EXPECT_FLOAT_EQ(close.buttonView()->frame().width(), w12);
    close.updateOnOrientationChange(true);
    // A new title is measured again in the current font, so the button is put back to size 13
    // before this.
    close.setTitle("Cancel all");
    EXPECT_FLOAT_EQ(close.buttonView()->frame().width(),
                    text::measure("Cancel all", Font::systemFontOfSize(13)).width + 15);

    EXPECT_TRUE(close.content()->isMomentary());
    EXPECT_EQ(close.content()->segmentedControlStyle(), SegmentedControlStyle::Bar);
    EXPECT_EQ(close.content()->numberOfSegments(), 1);
    EXPECT_EQ(close.barButton()->customView(), close.buttonView());
    // The press arrives as a value change of the single segment. Being momentary, the segment
    // doesn't stay selected, so it can be pressed again.
    close.content()->sendActionsForControlEvents(ControlEvent::ValueChanged);
    EXPECT_EQ(pressed, 1);
    close.setUserInteractionEnabled(false);
    EXPECT_FALSE(close.buttonView()->isUserInteractionEnabled());
    // Disabling dims both the outer view and the control, and enabling must bring the opacity
    // back.
    EXPECT_FLOAT_EQ(close.buttonView()->alpha(), 0.5f);
    EXPECT_FLOAT_EQ(close.content()->alpha(), 0.5f);
    close.setUserInteractionEnabled(true);
    EXPECT_FLOAT_EQ(close.buttonView()->alpha(), 1.0f);
}
