#pragma once
// The film of a knob or level: an image view showing the whole strip at
// (0, 0) inside a clipping view, added on top of its control. Neither view
// takes touches; the film moves by moving the views, never by redrawing.

#include "platform/ui/ImageView.h"

#include <memory>

namespace ux_film {

struct FilmViews {
    std::shared_ptr<platform::ui::ImageView> strip;
    std::shared_ptr<platform::ui::View> clipper;
};

FilmViews addFilm(platform::ui::View& control, std::shared_ptr<platform::ui::Image> const& strip,
                  platform::ui::Size window);

}  // namespace ux_film
