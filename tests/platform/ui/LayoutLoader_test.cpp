/*
 * Loads layout XML through LayoutLoader and checks both the finished object graph and the error
 * raised for bad input. The fixture registers its test classes, outlets and actions by name,
 * because the loader resolves those names from the XML. Some tests go through a controller's
 * view(), which reads a file from the test resources, so that file must be written first; others
 * pass text straight to loadText. Probe objects report their awakening in one shared list, which
 * shows both the order of awakening and whether a failed load woke anything.
 */
#include "platform/ui/LayoutLoader.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// Global because the loader creates the probes itself, so a test has no other handle on them. It
// outlives each test and has to be cleared before a load whose awakenings are checked.
std::vector<std::string> gAwake;

class Probe : public View {
public:
    bool setLayoutAttribute(std::string_view name, std::string_view value) override {
        // Takes only the name attribute and hands the rest to View, so frame, tag, alpha and the
        // like still work on a Probe. Returning true reports the attribute as known.
        if (name != "name")
            return View::setLayoutAttribute(name, value);
        // Copies the characters into a string of its own, since a string_view does not keep them
        // alive until awakeFromNib reads them.
        name_ = value;
        return true;
    }
    void awakeFromNib() override { gAwake.push_back(name_); }

private:
    std::string name_;
};

class Owner : public ViewController {
public:
    using ViewController::ViewController;
    void setPlay(std::shared_ptr<Button> b) { play = std::move(b); }
    void setPanel(std::shared_ptr<View> v) { panel = std::move(v); }
    void playPressed(Control&) { ++presses; }
    std::shared_ptr<Button> play;
    std::shared_ptr<View> panel;
    int presses = 0;
};

// Derives from Object and not View, so it can stand at the top level of a layout and be the source
// of a connect element without being part of the view tree.
class Buddy : public Object {
public:
    void setFriend(std::shared_ptr<View> v) { pal = std::move(v); }
    std::shared_ptr<View> pal;
};

class LayoutLoaderTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The loads below depend on these names, and an
    // outlet is registered with the type it accepts: "play" takes a Button, which the wrong-kind
    // case relies on.
    static void SetUpTestSuite() {
        LayoutRegistry::registerClass<Probe>("Probe");
        LayoutRegistry::registerClass<Buddy>("Buddy");
        LayoutRegistry::registerOutlet<Owner, Button>("play", &Owner::setPlay);
        LayoutRegistry::registerOutlet<Owner, View>("panel", &Owner::setPanel);
        LayoutRegistry::registerOutlet<Buddy, View>("friend", &Buddy::setFriend);
        LayoutRegistry::registerAction<Owner>("playPressed", &Owner::playPressed);
    }
    void SetUp() override {
        // Drops names left by an earlier test, as the list is not part of the fixture.
        gAwake.clear();
        res.png("PlayOff.png", 10, 10, 1, 0, 0);
        res.png("PlayOn.png", 10, 10, 0, 1, 0);
    }
    orbel::test::TestResources res;
    // "Main" is the layout name: view() looks for layouts/Main.xml, which a test has to write
    // before its first call.
    std::shared_ptr<Owner> owner = std::make_shared<Owner>("Main");
};

// Three objects stand at the top level: the root View, the Buddy and the third Probe. The connect
// element adds no object. The second Probe sits inside the first, so the order of awakening can be
// told for nested and for separate objects.
constexpr char const* kMain = R"(<?xml version="1.0" encoding="UTF-8"?>
<layout>
  <object class="View" outlet="view" id="root" frame="0 0 320 480">
    <object class="Probe" name="first" outlet="panel" frame="10 20 300 200" tag="5" alpha="0.5" clipsToBounds="true">
      <object class="Button" outlet="play" frame="10 10 80 40" hidden="YES">
        <image state="0" name="PlayOff"/>
        <image state="1" name="PlayOn"/>
        <image state="4" name="NoSuchImage"/>
        <title state="0" text="Play"/>
        <action event="TouchUpInside" selector="playPressed"/>
      </object>
      <object class="Probe" name="second" frame="0 0 1 1"/>
    </object>
    <object class="Label" frame="0 300 100 20" text="Hi" fontSize="11"/>
  </object>
  <object class="Buddy" id="buddy"/>
  <connect source="#buddy" outlet="friend" destination="#root"/>
  <object class="Probe" name="third"/>
</layout>
)";

TEST_F(LayoutLoaderTest, NestedViewsOutletsActionsAndStateImages) {
    res.write("layouts/Main.xml", kMain);
    auto view = owner->view();  // loaded on first use
    ASSERT_TRUE(view);
    EXPECT_EQ(view->viewController(), owner);
    ASSERT_TRUE(owner->panel);
    EXPECT_EQ(owner->panel->superview(), view);
    EXPECT_EQ(owner->panel->frame(), (Rect{10, 20, 300, 200}));
    EXPECT_EQ(owner->panel->tag(), 5);
    EXPECT_FLOAT_EQ(owner->panel->alpha(), 0.5f);
    EXPECT_TRUE(owner->panel->clipsToBounds());
    ASSERT_TRUE(owner->play);
    EXPECT_EQ(owner->play->superview(), owner->panel);
    EXPECT_TRUE(owner->play->isHidden());
    EXPECT_EQ(owner->play->imageForState(ControlState::Normal), Image::named("PlayOff"));
    // The state numbers in the XML match the control states: 0 is normal, 1 highlighted and 4
    // selected.
    EXPECT_EQ(owner->play->imageForState(ControlState::Highlighted), Image::named("PlayOn"));
    // A missing image gives no image: the selected state falls back to normal.
    EXPECT_EQ(owner->play->imageForState(ControlState::Selected), Image::named("PlayOff"));
    EXPECT_EQ(owner->play->titleForState(ControlState::Normal), "Play");
    // Only the first of these two events is wired in the layout, so the count must be 1; a count
    // of 2 would mean the event mask was ignored.
    owner->play->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    owner->play->sendActionsForControlEvents(ControlEvent::TouchDown);
    EXPECT_EQ(owner->presses, 1);
    // Just the first Probe and the Label are direct children of the root, in document order, so
    // the Label is at index 1. The Button and second Probe lie one level deeper.
    ASSERT_EQ(view->subviews().size(), 2u);
    auto label = std::dynamic_pointer_cast<Label>(view->subviews()[1]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Hi");
    EXPECT_EQ(label->font().size, 11);
    // Expects document order, with the outer Probe ahead of the one nested in it and the separate
    // top-level Probe last.
    EXPECT_EQ(gAwake, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(LayoutLoaderTest, TopObjectsAndConnectionsBetweenThem) {
    auto top = LayoutLoader::loadText(kMain, "Main.xml", *owner);
    ASSERT_EQ(top.size(), 3u);
    auto buddy = std::dynamic_pointer_cast<Buddy>(top[1]);
    ASSERT_TRUE(buddy);
    // The connect element must store the very object that was built for id "root", not another
    // view, hence the comparison of pointers.
    EXPECT_EQ(buddy->pal, top[0]);
}

TEST_F(LayoutLoaderTest, FaultsNameFileAndLineAndBuildNothing) {
    struct Case {
        char const* name;
        std::string xml;
        int line;
        char const* says;
    };
    auto wrap = [](std::string body) {
        return "<layout>\n  <object class=\"View\" outlet=\"view\">\n" + body + "\n  </object>\n</layout>\n";
    };
    // Each entry gives a trace name, the XML, the 1-based line expected in the error and a piece
    // of its message. For the repeated id, the line is that of the second use, 4, not the first.
    std::vector<Case> const cases = {
        {"malformed", "<layout>\n<object class=\"View\">\n</layout>", 3, "mismatched tag"},
        {"not xml", "just words", 1, "syntax error"},
        {"empty", "", 1, "no element found"},
        {"unknown class", wrap("<object class=\"Widget\"/>"), 3, "unknown class \"Widget\""},
        {"no class", wrap("<object frame=\"0 0 1 1\"/>"), 3, "without a class"},
        {"unknown attribute", wrap("<object class=\"View\" colour=\"red\"/>"), 3, "unknown attribute \"colour\""},
        {"bad number", wrap("<object class=\"View\" frame=\"1 2 x 4\"/>"), 3, "not a number"},
        {"too few numbers", wrap("<object class=\"View\" frame=\"1 2 3\"/>"), 3, "wants 4 numbers"},
        {"negative size", wrap("<object class=\"View\" frame=\"0 0 -1 4\"/>"), 3, "negative size"},
        {"bad tag", wrap("<object class=\"View\" tag=\"1.5\"/>"), 3, "not a whole number"},
        {"bad bool", wrap("<object class=\"View\" hidden=\"maybe\"/>"), 3, "not true or false"},
        {"unknown outlet", wrap("<object class=\"View\" outlet=\"nowhere\"/>"), 3, "unknown outlet \"nowhere\""},
        {"outlet of the wrong kind", wrap("<object class=\"Label\" outlet=\"play\"/>"), 3, "cannot take"},
        {"unknown action", wrap("<object class=\"Button\">\n<action event=\"64\" selector=\"fly\"/>\n</object>"), 4,
         "unknown action \"fly\""},
        {"action outside a control", wrap("<action event=\"64\" selector=\"playPressed\"/>"), 3, "outside a control"},
        {"bad event", wrap("<object class=\"Button\">\n<action event=\"Soon\" selector=\"playPressed\"/>\n</object>"),
         4, "not a whole number"},
        {"image outside a button", wrap("<image state=\"0\" name=\"PlayOff\"/>"), 3, "outside a button"},
        {"unknown element", wrap("<thing/>"), 3, "unknown element <thing>"},
        {"missing id", wrap("<connect outlet=\"friend\" destination=\"#ghost\"/>"), 3, "no object with id \"ghost\""},
        {"repeated id", wrap("<object class=\"View\" id=\"a\"/>\n<object class=\"View\" id=\"a\"/>"), 4, "repeated id"},
        {"doctype", "<?xml version=\"1.0\"?>\n<!DOCTYPE layout [<!ENTITY x \"boom\">]>\n<layout>&x;</layout>", 2,
         "DOCTYPE"},
        {"wrong root", "<view/>", 1, "root element"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        gAwake.clear();
        // A new owner for each case keeps an outlet set by one case from showing up in the next.
        auto fresh = std::make_shared<Owner>();
        try {
            LayoutLoader::loadText(c.xml, "Bad.xml", *fresh);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (LayoutError const& e) {
            EXPECT_EQ(e.file(), "Bad.xml");
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        // A failed load must leave the owner untouched: no view, no outlet and no awakened object,
        // even where the fault comes after a valid enclosing View.
        EXPECT_FALSE(fresh->isViewLoaded());
        EXPECT_FALSE(fresh->play);
        EXPECT_TRUE(gAwake.empty());
    }
}

TEST_F(LayoutLoaderTest, AMainFileMakesTheWindowAndItsRootController) {
    // Has to exist before main->view() below, which loads it through the nibName "Plain".
    res.write("layouts/Plain.xml", R"(<layout>
  <object class="View" outlet="view"><object class="View"/><object class="Label"/></object>
</layout>)");
    auto top = LayoutLoader::loadText(R"(<layout>
  <object class="Window" id="window"/>
  <object class="ViewController" id="main" nibName="Plain"/>
  <connect source="#window" outlet="rootViewController" destination="#main"/>
</layout>)",
                                      "App.xml", *owner);
    ASSERT_EQ(top.size(), 2u);
    auto window = std::dynamic_pointer_cast<Window>(top[0]);
    auto main = std::dynamic_pointer_cast<ViewController>(top[1]);
    ASSERT_TRUE(window && main);
    EXPECT_EQ(window->rootViewController(), main);
    EXPECT_EQ(main->view()->superview(), window);  // its own layout file gave it its view
    EXPECT_EQ(main->view()->subviews().size(), 2u);
}

TEST_F(LayoutLoaderTest, MissingFileOrNoViewOutlet) {
    // The same owner is used again below, so this failed attempt must not mark its view as loaded.
    EXPECT_THROW(owner->view(), LayoutError);  // no Main.xml yet
    // Well-formed, but no object names the view outlet, so the load must fail with its own message
    // instead of leaving the controller without a view.
    res.write("layouts/Main.xml", "<layout><object class=\"View\"/></layout>");
    try {
        owner->view();
        ADD_FAILURE() << "loaded";
    } catch (LayoutError const& e) {
        EXPECT_NE(std::string(e.what()).find("does not set the controller's view"), std::string::npos);
    }
    EXPECT_THROW(LayoutLoader::load("../Main", *owner), LayoutError);
}

}  // namespace
