#pragma once
// The styled face sets of buttons and GL images: an off face (grey text on
// the dark background) for the normal state and an on face (red glowing
// text on the lit background) for the highlighted one, at the bounds size.
// Double resolution when the bundle's "Horiz_Buts_Clean_Off" has scale 2.

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

#include <memory>
#include <string_view>

class UXGLImage;

namespace DJStyle {

using platform::ui::Button;
using platform::ui::Image;
using platform::ui::Size;

void applyDJStyleImagesWithText(Button& button, std::string_view text);
// One face, on or off as forced, for both states.
void applyDJStyleImagesWithTextForceState(Button& button, std::string_view text, bool on);
void applyDJStyleImagesWithTextForNumbers(Button& button, std::string_view text);
void applyDJStyleImagesWithTextForNumbersButtonStateTextState(Button& button, std::string_view text, bool buttonState,
                                                              bool textState);
// Off: the icon as it is; on: the icon red.
void applyDJStyleImagesWithImage(Button& button, std::shared_ptr<Image> const& icon);
// The GL image's faces for value 0 and for other values, as its textures.
void applyDJStyleImagesWithText(UXGLImage& image, std::string_view text);

// One number face: the on background when buttonState, the on look when textState.
std::shared_ptr<Image> imagesWithTextForNumbersSizedButtonStateTextState(std::string_view text, Size size,
                                                                         bool buttonState, bool textState);

// The resolution the faces are made at.
bool rendersForRetina();

}  // namespace DJStyle
