#pragma once
// Outlets by name, so that scripted input can find a control the way a
// person names it: "settingsButton", "trackB.chooserButton". The layout
// loader records every outlet it sets; code records the outlets it makes
// itself. Owners and values are held weakly. Main thread only.

#include "platform/ui/Object.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform::ui {

class View;

namespace outlets {

// Names value as owner's outlet; a later record of the name replaces it.
void record(Object const& owner, std::string_view name, std::shared_ptr<Object> const& value);
// The object recorded as owner's outlet, or null.
std::shared_ptr<Object> find(Object const& owner, std::string_view name);
// The view at a dotted path of outlets ("trackB.chooserButton"), starting
// from a controller whose view is on screen (in a window, nothing hidden on
// the way up): the active screen or an open panel, the one recorded last
// first. A controller on the way or at the end stands for its view. Null
// when no shown controller has the path.
std::shared_ptr<View> resolve(std::string_view path);
// Forgets every record (tests).
void clear();

}  // namespace outlets
}  // namespace platform::ui
