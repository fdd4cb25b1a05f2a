#pragma once
// The browser's one-line name dialog over a screen's view (the black field
// editor). The done method takes the typed text and answers whether the
// editor closes.

#include "foundation/timers/NXTargetAction.h"

#include <memory>
#include <string>

namespace platform::ui {
class View;
}

namespace DJSB_NameEditor {

constexpr const char* kLayout = "ModalFieldEditorBlack";

void present(std::shared_ptr<platform::ui::View> const& view, std::string const& text, std::string const& placeholder,
             std::string const& title, std::shared_ptr<NXTargetAction> cancel, std::shared_ptr<NXTargetAction> done);

}  // namespace DJSB_NameEditor
