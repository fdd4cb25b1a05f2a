/*
 * Draws the page dots from a count and a current page. Code and layout attributes both go through
 * the setters, which request a redraw.
 */
#include "screens/utils/CustomPageControl.h"

#include "platform/ui/LayoutValues.h"

#include <numbers>

using namespace platform::ui;

void CustomPageControl::setNumberOfPages(int n) {
    numberOfPages_ = n;
    setNeedsDisplay();
}

void CustomPageControl::setCurrentPage(int page) {
    currentPage_ = page;
    setNeedsDisplay();
}

void CustomPageControl::drawRect(cairo_t* cr, Rect dirty) {
    View::drawRect(cr, dirty);
    int const n = numberOfPages_;
    if (n <= 0)
        return;
    double const h = bounds().height(), w = bounds().width();
    // The row is n diameters plus n - 1 half-diameter gaps. With h 10, w 100 and n 3 it is 40
    // wide, so left is 30 and the dots start at 30, 45 and 60.
    double const left = w / 2 - h * (1 + (n - 1) * 1.5) / 2;
    for (int i = 0; i < n; ++i) {
        double const x = left + i * 1.5 * h;
        // Pages count from 0; a current page outside the row leaves every dot grey.
        if (i == currentPage_)
            cairo_set_source_rgb(cr, 1, 1, 1);
        else
            cairo_set_source_rgb(cr, 2 / 3.0, 2 / 3.0, 2 / 3.0);  // the platform's light grey
        // Clears the current point, so cairo_arc adds no line leading into the circle.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + h / 2, h / 2, h / 2, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
    }
}

bool CustomPageControl::setLayoutAttribute(std::string_view name, std::string_view value) {
    using namespace layout_values;
    if (name == "numberOfPages")
        setNumberOfPages(parseInt(value));
    else if (name == "currentPage")
        setCurrentPage(parseInt(value));
    else
        return View::setLayoutAttribute(name, value);
    return true;
}
