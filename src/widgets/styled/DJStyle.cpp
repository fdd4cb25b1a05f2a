/*
 * Builds faces with RenderButtonStyled and hands them to a button or GL image as its normal and
 * highlighted images. The text variants go through textFace and differ in the font sizes they pass
 * and in whether the two states get separate faces. Resolution is looked up again for each face or
 * icon pair, and it picks the background files, the stretching rectangle and the font size
 * together. Faces are made for the bounds at the time of the call, so a control that changes size
 * needs its style applied again.
 */
#include "widgets/styled/DJStyle.h"

#include "platform/ui/Control.h"
#include "widgets/gl/UXGLImage.h"
#include "widgets/styled/DJStyleTables.h"
#include "widgets/styled/RenderButtonStyled.h"

namespace DJStyle {

namespace ControlState = platform::ui::ControlState;
using platform::ui::Rect;

namespace {

DJStyleTables::Background const& row(bool retina) { return retina ? DJStyleTables::kDouble : DJStyleTables::kSingle; }

// Background and text state are separate, so a lit background can carry unlit text and the
// reverse. The inner rectangle comes from the same row as the file, since it is measured in that
// file's pixels.
std::shared_ptr<Image> textFace(Size size, std::string_view text, bool backgroundOn, bool textOn,
                                DJStyleTables::FontSizes font) {
    bool const retina = rendersForRetina();
    auto const& r = row(retina);
    Rect const inner(float(r.inner.x), float(r.inner.y), float(r.inner.width), float(r.inner.height));
    return RenderButtonStyled::imageSizedNamedImageInnerWithTextStateOnRenderForRetinaFontSize(
        size, backgroundOn ? r.onFile : r.offFile, inner, text, textOn, retina, font.pick(retina));
}

// Replaces both states together, so no face from an earlier style is left behind.
void setFaces(Button& button, std::shared_ptr<Image> normal, std::shared_ptr<Image> highlighted) {
    button.setImage(std::move(normal), ControlState::Normal);
    button.setImage(std::move(highlighted), ControlState::Highlighted);
}

Size boundsSize(Button const& b) { return b.bounds().size; }

}  // namespace

// A missing probe image counts as single resolution.
bool rendersForRetina() {
    auto probe = Image::named(DJStyleTables::kScaleProbeName);
    return probe && probe->scale() != 1;
}

void applyDJStyleImagesWithText(Button& button, std::string_view text) {
    auto const size = boundsSize(button);
    setFaces(button, textFace(size, text, false, false, DJStyleTables::kTextFont),
             textFace(size, text, true, true, DJStyleTables::kTextFont));
}

void applyDJStyleImagesWithTextForceState(Button& button, std::string_view text, bool on) {
    // Drawn once and shared by both states, so a touch does not change the look.
    auto face = textFace(boundsSize(button), text, on, on, DJStyleTables::kTextFont);
    setFaces(button, face, face);
}

void applyDJStyleImagesWithTextForNumbers(Button& button, std::string_view text) {
    auto const size = boundsSize(button);
    setFaces(button, textFace(size, text, false, false, DJStyleTables::kNumbersFont),
             textFace(size, text, true, true, DJStyleTables::kNumbersFont));
}

void applyDJStyleImagesWithTextForNumbersButtonStateTextState(Button& button, std::string_view text, bool buttonState,
                                                              bool textState) {
    // Uses kNumberFaceFont, not the kNumbersFont of the function above: 26 against 24 at double
    // resolution, 13 for both at single.
    auto face = imagesWithTextForNumbersSizedButtonStateTextState(text, boundsSize(button), buttonState, textState);
    setFaces(button, face, face);
}

void applyDJStyleImagesWithImage(Button& button, std::shared_ptr<Image> const& icon) {
    // Read once, so that both icon faces use the same row and resolution.
    bool const retina = rendersForRetina();
    auto const& r = row(retina);
    Rect const inner(float(r.inner.x), float(r.inner.y), float(r.inner.width), float(r.inner.height));
    auto const size = boundsSize(button);
    setFaces(button,
             RenderButtonStyled::imageSizedNamedImageInnerWithImageStateOnRenderForRetina(size, r.offFile, inner, icon,
                                                                                          false, retina),
             RenderButtonStyled::imageSizedNamedImageInnerWithImageStateOnRenderForRetina(size, r.onFile, inner, icon,
                                                                                          true, retina));
}

void applyDJStyleImagesWithText(UXGLImage& image, std::string_view text) {
    auto const size = image.bounds().size;
    image.changeImageForState(textFace(size, text, false, false, DJStyleTables::kGLImageFont), ControlState::Normal);
    // Same off and on pairing as for buttons, but with the GL font sizes, 28 at double resolution
    // and 14 at single.
    image.changeImageForState(textFace(size, text, true, true, DJStyleTables::kGLImageFont), ControlState::Highlighted);
}

// Leaves the size to the caller, as there is no button to take it from.
std::shared_ptr<Image> imagesWithTextForNumbersSizedButtonStateTextState(std::string_view text, Size size,
                                                                         bool buttonState, bool textState) {
    return textFace(size, text, buttonState, textState, DJStyleTables::kNumberFaceFont);
}

}  // namespace DJStyle
