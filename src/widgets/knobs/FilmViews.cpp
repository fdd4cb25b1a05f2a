/*
 * Nests an image view of the strip's full size in a clipper of the window's size; the strip is
 * dereferenced at once, so callers rule out null first.
 */
#include "widgets/knobs/FilmViews.h"

#include "platform/ui/Image.h"

using namespace platform::ui;

namespace ux_film {

FilmViews addFilm(View& control, std::shared_ptr<Image> const& strip, Size window) {
    FilmViews f;
    f.strip = std::make_shared<ImageView>(Rect{{0, 0}, strip->size()});
    f.strip->setImage(strip);
    f.clipper = std::make_shared<View>(Rect{{0, 0}, window});
    f.clipper->setClipsToBounds(true);
    f.clipper->setUserInteractionEnabled(false);
    f.clipper->addSubview(f.strip);
    control.addSubview(f.clipper);
    return f;
}

}  // namespace ux_film
