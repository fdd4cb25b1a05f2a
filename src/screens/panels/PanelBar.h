#pragma once
// The bar across the top of a help or web panel, stretched to the panel's
// width: a button tagged 1 keeps to the right edge, a view tagged 2 stays
// centred, the others keep their place.

namespace platform::ui {
class View;
}

void stretchPanelBar(platform::ui::View& bar, float width);
