#pragma once
// A page indicator drawn as a centred row of dots as tall as the view, their
// centres 1.5 diameters apart; the current page's dot is white.

#include "platform/ui/View.h"

class CustomPageControl : public platform::ui::View {
public:
    using View::View;

    int numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(int n);
    int currentPage() const { return currentPage_; }
    void setCurrentPage(int page);

    void drawRect(cairo_t* cr, platform::ui::Rect dirty) override;
    bool setLayoutAttribute(std::string_view name, std::string_view value) override;

private:
    int numberOfPages_ = 0;
    int currentPage_ = 0;
};
