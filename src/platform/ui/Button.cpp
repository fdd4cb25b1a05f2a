/*
 * Keeps a button's images, backgrounds, titles and title colours in maps keyed by control state,
 * and paints the ones that suit the current state. Every lookup goes through one fallback search,
 * so a state needs entries only where it differs from Normal. Setters change a map and ask for a
 * redraw; drawing then looks everything up afresh.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Image.h"
#include "platform/ui/LayoutValues.h"

namespace platform::ui {

// Tries the exact combination of bits, then each single bit that is set, then Normal. With entries
// for 0 and 4, state 5 (highlighted and selected) finds none for 5 or 1 and takes 4's. The result
// points into the map, so it must be used before that entry is erased; it is null when not even
// Normal has one.
template <class M>
auto Button::pick(M const& m, unsigned state) -> typename M::mapped_type const* {
    if (auto it = m.find(state); it != m.end())
        return &it->second;
    for (unsigned s : {ControlState::Highlighted, ControlState::Selected, ControlState::Disabled})
        if ((state & s) != 0)
            if (auto it = m.find(s); it != m.end())
                return &it->second;
    auto it = m.find(ControlState::Normal);
    return it != m.end() ? &it->second : nullptr;
}

std::shared_ptr<Image> Button::imageForState(unsigned state) const {
    auto const* p = pick(images_, state);
    return p ? *p : nullptr;
}

// Null erases the entry, so the state falls back again instead of showing nothing.
void Button::setImage(std::shared_ptr<Image> image, unsigned state) {
    if (image)
        images_[state] = std::move(image);
    else
        images_.erase(state);
    setNeedsDisplay();
}

std::shared_ptr<Image> Button::backgroundImageForState(unsigned state) const {
    auto const* p = pick(backgrounds_, state);
    return p ? *p : nullptr;
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, unsigned state) {
    if (image)
        backgrounds_[state] = std::move(image);
    else
        backgrounds_.erase(state);
    setNeedsDisplay();
}

std::optional<std::string> Button::titleForState(unsigned state) const {
    auto const* p = pick(titles_, state);
    return p ? std::optional<std::string>(*p) : std::nullopt;
}

// No title erases the entry, but an empty string is kept and hides the Normal title.
void Button::setTitle(std::optional<std::string> title, unsigned state) {
    if (title)
        titles_[state] = std::move(*title);
    else
        titles_.erase(state);
    setNeedsDisplay();
}

Color Button::titleColorForState(unsigned state) const {
    auto const* p = pick(titleColors_, state);
    // White when no colour was set.
    return p ? *p : Color{1, 1, 1, 1};
}

void Button::setTitleColor(Color c, unsigned state) {
    titleColors_[state] = c;
    setNeedsDisplay();
}

namespace {
// With start 10, room 100 and size 40 this gives 10, 70 or, centred, 40. Fill lands in the default
// case, where size equals room and the result is start.
float place(ContentAlignment a, float start, float room, float size) {
    switch (a) {
        case ContentAlignment::Leading: return start;
        case ContentAlignment::Trailing: return start + room - size;
        default: return start + (room - size) / 2;
    }
}
// Both axes share these words, so "left" and "top" mean the same on either.
ContentAlignment parseAlignment(std::string_view v) {
    if (v == "center")
        return ContentAlignment::Center;
    if (v == "left" || v == "top" || v == "leading")
        return ContentAlignment::Leading;
    if (v == "right" || v == "bottom" || v == "trailing")
        return ContentAlignment::Trailing;
    if (v == "fill")
        return ContentAlignment::Fill;
    throw std::invalid_argument("not an alignment: \"" + std::string(v) + "\"");
}
}  // namespace

// An image larger than the content rectangle is not shrunk: centred, it sticks out equally on both
// sides. Fill stretches it along its own axis only.
Rect Button::imageRect() const {
    auto image = currentImage();
    Rect c = bounds().inset(contentInsets_);
    if (!image)
        return {c.x(), c.y(), 0, 0};
    Size s = image->size();
    float w = hAlign_ == ContentAlignment::Fill ? c.width() : s.width;
    float h = vAlign_ == ContentAlignment::Fill ? c.height() : s.height;
    return {place(hAlign_, c.x(), c.width(), w), place(vAlign_, c.y(), c.height(), h), w, h};
}

// Painted from back to front; the title is centred in the content rectangle whatever the
// alignments, so it lies over the image.
void Button::drawRect(cairo_t* cr, Rect) {
    unsigned s = state();
    if (auto bg = backgroundImageForState(s))
        bg->drawInRect(cr, bounds());
    if (auto image = imageForState(s))
        image->drawInRect(cr, imageRect());
    if (auto title = titleForState(s))
        text::draw(cr, *title, font_, bounds().inset(contentInsets_), TextAlignment::Center, titleColorForState(s));
}

bool Button::setLayoutAttribute(std::string_view name, std::string_view value) {
    using namespace layout_values;
    if (name == "contentEdgeInsets")
        setContentEdgeInsets(parseInsets(value));
    else if (name == "contentHorizontalAlignment")
        setContentHorizontalAlignment(parseAlignment(value));
    else if (name == "contentVerticalAlignment")
        setContentVerticalAlignment(parseAlignment(value));
    else if (name == "fontFamily")
        setFont(Font::named(std::string(value), font_.size));
    else if (name == "fontSize")
        setFont(Font::named(font_.family, parseFloat(value)));
    else
        return Control::setLayoutAttribute(name, value);
    return true;
}

}  // namespace platform::ui
