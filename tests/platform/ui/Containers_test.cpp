// The tab bar controller, the search bar and the navigation controller's
// delegate, stack replacement and root item.
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// Logs its appearances and the delegates' calls into one list.
struct Log {
    std::vector<std::string> lines;
    // Hands over the lines and leaves the list empty, so a check sees just what happened since the
    // one before.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

// Writes its title with each event, so one list can tell several pages apart. It keeps a reference
// to the log, which the tests declare first so that it is destroyed last.
class Page : public ViewController {
public:
    Page(Log& log, std::string name) : log_(log) { setTitle(std::move(name)); }
    void viewWillAppear(bool) override { log_.lines.push_back(title() + ".willAppear"); }
    void viewWillDisappear(bool) override { log_.lines.push_back(title() + ".willDisappear"); }

private:
    Log& log_;
};

// One object serves as delegate of all three classes, so a test sees the order of delegate calls
// and page appearances together.
class Delegates : public TabBarControllerDelegate, public NavigationControllerDelegate, public SearchBarDelegate {
public:
    explicit Delegates(Log& log) : log_(log) {}
    // The answer to the "should" question. The question is logged before the answer is given, so a
    // refused tap still leaves a line.
    bool allow = true;
    bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController& c) override {
        log_.lines.push_back("should " + c.title());
        return allow;
    }
    void tabBarControllerDidSelectViewController(TabBarController&, ViewController& c) override {
        log_.lines.push_back("did " + c.title());
    }
    // Logs the stack's size as well, which shows that the stack has already changed when this call
    // comes: pushing onto the root gives "willShow one 2".
    void navigationControllerWillShowViewController(NavigationController& n, ViewController& c, bool) override {
        log_.lines.push_back("willShow " + c.title() + " " + std::to_string(n.viewControllers().size()));
    }
    void navigationControllerDidShowViewController(NavigationController&, ViewController& c, bool) override {
        log_.lines.push_back("didShow " + c.title());
    }
    void searchBarTextDidBeginEditing(SearchBar&) override { log_.lines.push_back("begin"); }
    void searchBarTextDidEndEditing(SearchBar&) override { log_.lines.push_back("end"); }
    void searchBarTextDidChange(SearchBar&, std::string const& text) override { log_.lines.push_back("text " + text); }
    void searchBarSearchButtonClicked(SearchBar&) override { log_.lines.push_back("search"); }
    void searchBarCancelButtonClicked(SearchBar&) override { log_.lines.push_back("cancel"); }

private:
    Log& log_;
};

// Takes p in v's own coordinates; converting to a null view gives window coordinates, which the
// touch calls expect. Down and up share one touch id and one point, which makes them a tap.
void tap(Window& w, View const& v, Point p) {
    Point at = v.convertPointToView(p, nullptr);
    w.touchDown(1, at);
    w.touchUp(1, at);
}

}  // namespace

TEST(TabBarController, TapsAskTheDelegateAndFollowTheFrame) {
    Log log;
    auto d = std::make_shared<Delegates>(log);
    auto window = std::make_shared<Window>();
    auto tabs = std::make_shared<TabBarController>();
    tabs->setDelegate(d);
    // The test keeps its own hold on the pages, to compare them with the selection and to look at
    // their views afterwards.
    std::vector<std::shared_ptr<ViewController>> pages{std::make_shared<Page>(log, "A"),
                                                       std::make_shared<Page>(log, "B")};
    tabs->setViewControllers(pages, {{"A", nullptr}, {"B", nullptr}});
    window->addSubview(tabs->view());
    // The log has not been emptied yet, so this also covers setting the pages: A appears once, B
    // not at all, and the delegate hears nothing of the first selection.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"A.willAppear"}));
    EXPECT_EQ(tabs->selectedIndex(), 0);

    // Given in the tab bar's coordinates, which is why tap gets the bar as its view.
    Rect b = tabs->rectForTab(1);
    tap(*window, *tabs->tabBar(), {b.midX(), b.midY()});
    // The order matters: the delegate is asked before anything changes and told after both pages
    // have heard.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"should B", "A.willDisappear", "B.willAppear", "did B"}));
    EXPECT_EQ(tabs->selectedViewController(), pages[1]);
    EXPECT_FALSE(pages[0]->view()->superview());

    d->allow = false;
    Rect a = tabs->rectForTab(0);
    tap(*window, *tabs->tabBar(), {a.midX(), a.midY()});
    // After a refusal nothing follows the question: no page moves and there is no "did".
    EXPECT_EQ(log.take(), (std::vector<std::string>{"should A"}));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    // With two tabs the valid indices are 0 and 1; 7 is ignored and the selection stays.
    tabs->setSelectedIndex(7);
    EXPECT_EQ(tabs->selectedIndex(), 1) << "no such tab";

    tabs->view()->setFrame({0, 0, 480, 320});
    // The frames below are read without composing, so the layout has to be brought up to date
    // here.
    tabs->view()->layoutIfNeeded();
    EXPECT_EQ(tabs->tabBar()->frame(), (Rect{0, 320 - TabBarController::kBarHeight, 480, TabBarController::kBarHeight}));
    EXPECT_EQ(pages[1]->view()->frame(), (Rect{0, 0, 480, 320 - TabBarController::kBarHeight}));
    // Two tabs share the new width equally: 480 / 2 = 240, so the second starts at 240.
    EXPECT_EQ(tabs->rectForTab(1), (Rect{240, 0, 240, TabBarController::kBarHeight}));
}

TEST(NavigationController, DelegateHearsEveryChangeOfTheTop) {
    Log log;
    auto d = std::make_shared<Delegates>(log);
    auto window = std::make_shared<Window>();
    auto root = std::make_shared<Page>(log, "root");
    auto nav = std::make_shared<NavigationController>(root);
    nav->setDelegate(d);
    nav->setBarStyle(BarStyle::Black);
    window->addSubview(nav->view());
    // Drops the root's own appearance, so the next check starts with the pushes.
    log.take();
    auto one = std::make_shared<Page>(log, "one"), two = std::make_shared<Page>(log, "two");
    // Pushed without animation: no clock is advanced here, and the "didShow" lines must be in the
    // log when the calls return.
    nav->pushViewControllerAnimated(one, false);
    nav->pushViewControllerAnimated(two, false);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"root.willDisappear", "willShow one 2", "one.willAppear",
                                                    "didShow one", "one.willDisappear", "willShow two 3",
                                                    "two.willAppear", "didShow two"}));
    auto popped = nav->popToRootViewControllerAnimated(false);
    // The popped pages come back from the bottom of the stack upwards. The log below has no line
    // for "one", since it never came to the top on the way.
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>>{one, two}));
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"two.willDisappear", "willShow root 1", "root.willAppear", "didShow root"}));
    // With the root already on top there is nothing to pop, and the result is empty.
    EXPECT_TRUE(nav->popToRootViewControllerAnimated(false).empty());

    // The root's own left item in place of a back button.
    auto left = std::make_shared<View>(Rect{0, 0, 50, 30});
    // The item belongs to one controller: it leaves the bar when another page covers the root and
    // returns on the way back.
    nav->setLeftItemViewForController(*root, left);
    EXPECT_TRUE(left->superview());
    // "one" was popped above and goes on the stack a second time; a popped controller can be
    // pushed again.
    nav->pushViewControllerAnimated(one, false);
    EXPECT_FALSE(left->superview());
    EXPECT_FALSE(nav->backButton()->isHidden());
    nav->popViewControllerAnimated(false);
    EXPECT_TRUE(left->superview());
    log.take();

    // An empty stack has no new top, so the root hears that it disappears and the delegate hears
    // nothing.
    nav->setViewControllersAnimated({}, false);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"root.willDisappear"}));
    EXPECT_FALSE(root->view()->superview());
    EXPECT_FALSE(nav->topViewController());
    EXPECT_FALSE(left->superview());

    // Hidden while the stack is empty, so the page set next has to be laid out without a bar from
    // the start.
    nav->setNavigationBarHidden(true);
    nav->setViewControllersAnimated({two}, false);
    EXPECT_EQ(nav->contentView()->frame(), nav->view()->bounds()) << "no bar";
    EXPECT_EQ(two->view()->frame(), nav->contentView()->bounds());
    nav->setNavigationBarHidden(false);
    // No layout call stands between the setter and this check, so the frames must already be
    // right: the content starts below the bar and the page loses the bar's height.
    EXPECT_EQ(nav->contentView()->frame().y(), NavigationController::kBarHeight);
    EXPECT_EQ(two->view()->frame().height(), nav->view()->bounds().height() - NavigationController::kBarHeight);
}

// Tells what the user does from what the code does: a tap, typing, Return and Cancel reach the
// delegate, while setting the text does not.
TEST(SearchBar, TellsTheDelegateOfEditingTypingSearchAndCancel) {
    Log log;
    auto d = std::make_shared<Delegates>(log);
    auto window = std::make_shared<Window>();
    auto bar = std::make_shared<SearchBar>(Rect{0, 0, 320, SearchBar::kHeight});
    bar->setDelegate(d);
    window->addSubview(bar);
    EXPECT_TRUE(bar->cancelButton()->isHidden());

    // The field's frame is in the bar's coordinates, so tap converts from the bar.
    Rect f = bar->textField()->frame();
    tap(*window, *bar, {f.midX(), f.midY()});
    // The tap before this gives the bar the keyboard; without it the typed text would have nowhere
    // to go.
    keyboard::insertText("a");
    keyboard::insertText("b");
    bar->setText("set");  // tells nobody
    keyboard::keyDown(keyboard::Key::Return);
    // There is no "text set" line and no "end": Return reports a search and leaves editing open.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"begin", "text a", "text ab", "search"}));
    EXPECT_TRUE(bar->isFirstResponder()) << "the delegate decides whether the keyboard goes";

    bar->setShowsCancelButton(true);
    EXPECT_FALSE(bar->cancelButton()->isHidden());
    // The field must give up width once the button shows, or the two would overlap.
    EXPECT_LT(bar->textField()->frame().maxX(), bar->cancelButton()->frame().x());
    Rect c = bar->cancelButton()->frame();
    tap(*window, *bar, {c.midX(), c.midY()});
    // The "end" comes from this call. Cancel by itself only tells the delegate.
    bar->resignFirstResponder();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"cancel", "end"}));
}
