#pragma once
// A control with an image, a background image, a title and a title colour per
// state (Normal 0, Highlighted 1, Disabled 2, Selected 4; a state without its
// own falls back to highlighted, selected, then normal). The image keeps its
// size in the content rectangle (bounds less the content insets), placed by
// the alignments; the background is stretched over the bounds.

#include "platform/ui/Control.h"
#include "platform/ui/Text.h"

#include <map>
#include <optional>
#include <string>

namespace platform::ui {

class Image;

enum class ContentAlignment { Center, Leading, Trailing, Fill };  // leading: left or top

class Button : public Control {
public:
    using Control::Control;

    std::shared_ptr<Image> imageForState(unsigned state) const;
    void setImage(std::shared_ptr<Image> image, unsigned state);
    std::shared_ptr<Image> backgroundImageForState(unsigned state) const;
    void setBackgroundImage(std::shared_ptr<Image> image, unsigned state);
    std::optional<std::string> titleForState(unsigned state) const;
    void setTitle(std::optional<std::string> title, unsigned state);
    Color titleColorForState(unsigned state) const;
    void setTitleColor(Color c, unsigned state);
    // What is shown in the current state.
    std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
    std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }
    std::optional<std::string> currentTitle() const { return titleForState(state()); }

    Font const& font() const { return font_; }
    void setFont(Font f) { font_ = std::move(f), setNeedsDisplay(); }
    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(EdgeInsets e) { contentInsets_ = e, setNeedsDisplay(); }
    ContentAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(ContentAlignment a) { hAlign_ = a, setNeedsDisplay(); }
    ContentAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ContentAlignment a) { vAlign_ = a, setNeedsDisplay(); }
    // Where the current image is drawn, in bounds coordinates.
    Rect imageRect() const;

    void drawRect(cairo_t* cr, Rect dirty) override;
    bool setLayoutAttribute(std::string_view name, std::string_view value) override;

private:
    template <class M>
    static auto pick(M const& m, unsigned state) -> typename M::mapped_type const*;
    std::map<unsigned, std::shared_ptr<Image>> images_, backgrounds_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    Font font_ = Font::boldSystemFontOfSize(15);
    EdgeInsets contentInsets_;
    ContentAlignment hAlign_ = ContentAlignment::Center, vAlign_ = ContentAlignment::Center;
};

}  // namespace platform::ui
