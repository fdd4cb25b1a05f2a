#pragma once
// Owns a view, loaded when first asked for: from resources/layouts/<nibName>.xml
// with this controller as the file's owner (the file sets its "view" outlet),
// or, without a nib name, a plain view of the screen's size.

#include "platform/ui/Object.h"
#include "platform/ui/Touch.h"

#include <memory>
#include <string>

namespace platform::ui {

class View;

// The device orientations' platform codes.
namespace Orientation {
constexpr int Portrait = 1;
constexpr int PortraitUpsideDown = 2;
constexpr int LandscapeLeft = 3;
constexpr int LandscapeRight = 4;
inline bool isLandscape(int o) { return o == LandscapeLeft || o == LandscapeRight; }
}  // namespace Orientation

class ViewController : public Object {
public:
    explicit ViewController(std::string nibName = {}) : nibName_(std::move(nibName)) {}
    ~ViewController() override;

    std::string const& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    std::string const& nibName() const { return nibName_; }
    // Before the view is loaded; a layout file's "nibName" attribute sets it.
    void setNibName(std::string name) { nibName_ = std::move(name); }
    bool setLayoutAttribute(std::string_view name, std::string_view value) override;
    // Loads the view first when needed; a faulty layout file throws LayoutError.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}

    // Rotation of the simulated device, asked of the window's root controller.
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) {
        return orientation == Orientation::Portrait;
    }
    virtual void willRotateToInterfaceOrientationDuration(int, double) {}
    virtual void didRotateFromInterfaceOrientation(int) {}
    int interfaceOrientation() const { return orientation_; }

    // Touches a view passed on; by default on to the view's superview.
    virtual void touchesBegan(Touches const& touches, Event const& event);
    virtual void touchesMoved(Touches const& touches, Event const& event);
    virtual void touchesEnded(Touches const& touches, Event const& event);
    virtual void touchesCancelled(Touches const& touches, Event const& event);

private:
    friend class Window;
    std::string nibName_;
    std::string title_;
    std::shared_ptr<View> view_;
    int orientation_ = Orientation::Portrait;
};

}  // namespace platform::ui
