/*
 * Reduces a tile's share of the waveform bytes to one peak per column and paints them as an
 * envelope. New data is stored and flagged first; checkNeedsDisplay then resamples once, however
 * often the data was set, and asks for a redraw. drawRect reads just the finished columns, so
 * painting costs no pass over the data.
 */
#include "screens/waveform/WaveformDisplayView.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

// Spreads the columns over the bytes in integer steps and keeps each column's peak. With n 1000, a
// share of 0.25 to 0.5 and 100 columns, g is 250 and span 249: column 0 covers bytes 250 and 251,
// column 1 bytes 252 to 254.
void WaveformDisplayView::resample(std::uint8_t const* data, std::size_t n, float mapFrom, float mapTo,
                                   Bytes& columns) {
    auto const w = static_cast<long long>(columns.size());
    if (n == 0 || w == 0 || data == nullptr)
        return;
    auto const count = static_cast<long long>(n);
    auto const g = static_cast<long long>(double(n) * double(mapFrom));
    auto const t = static_cast<long long>(double(n) * double(mapTo));
    // One less than the share's length, so that the last column starts on its last byte, 499 in
    // the example.
    long long const span = t - g - 1;
    long long const e = w - 1;
    for (long long i = 0; i < w; ++i) {
        // One column has no step between columns: it takes the byte at start.
        long long const start = e > 0 ? g + (i * span) / e : g;
        long long const end = e > 0 ? g + ((i + 1) * span) / e : g;
        auto& column = columns[std::size_t(i)];
        if (start < 0) {
            column = 0;
            continue;
        }
        // With a rising share, the columns after one that reaches the end of the data reach it
        // too, so the rest is cleared in one go.
        if (start >= count || end >= count) {
            std::fill(columns.begin() + i, columns.end(), std::uint8_t(0));
            return;
        }
        // Taken before the loop because end may equal start when there are fewer bytes than
        // columns; neighbouring columns then repeat a byte.
        std::uint8_t top = data[start];
        for (long long k = start + 1; k < end; ++k)
            top = std::max(top, data[k]);
        column = top;
    }
}

void WaveformDisplayView::setWaveDataAndBeatsMap(std::shared_ptr<Bytes const> data, std::shared_ptr<Beats const> beats,
                                                 float from, float to) {
    originalWaveformData_ = std::move(data);
    beats_ = std::move(beats);
    mapFrom_ = from;
    mapTo_ = to;
    pendingNeedDisplay_ = true;
}

void WaveformDisplayView::checkNeedsDisplay() {
    if (!pendingNeedDisplay_)
        return;
    pendingNeedDisplay_ = false;
    applyWaveData();
}

void WaveformDisplayView::applyWaveData() {
    ++resampleCount_;
    // The width is cut to an int exactly as in drawRect, which compares the two sizes.
    auto const w = static_cast<std::size_t>(std::max(0, static_cast<int>(bounds().width())));
    if (!haveResampled_ || resampledWaveformData_.size() != w)
        resampledWaveformData_.assign(w, 0);
    haveResampled_ = true;
    if (originalWaveformData_)
        resample(originalWaveformData_->data(), originalWaveformData_->size(), mapFrom_, mapTo_,
                 resampledWaveformData_);
    setNeedsDisplay();
}

void WaveformDisplayView::drawRect(cairo_t* cr, Rect) {
    int const w = static_cast<int>(bounds().width());
    // After a width change the old columns no longer fit, and nothing is painted until the next
    // resampling.
    if (!haveResampled_ || w <= 0 || resampledWaveformData_.size() != std::size_t(w))
        return;
    double const h = bounds().height();
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, bounds().width(), h);
    cairo_fill(cr);

    // The selection is in shares of the whole track, so it is mapped to this tile and cut at its
    // edges. For a tile of 0.25 to 0.5, 100 wide, a selection of 0.375 to 0.75 shades x 50 to 100.
    if (selectionActive_ && selectionFrom_ < mapTo_ && selectionTo_ > mapFrom_) {
        double const share = double(mapTo_) - double(mapFrom_);
        double const x1 = std::max(0.0, w * (double(selectionFrom_) - mapFrom_) / share);
        double const x2 = std::min(double(w), w * (double(selectionTo_) - mapFrom_) / share);
        cairo_set_source_rgba(cr, 80 / 255.0, 0, 0, 1);
        cairo_rectangle(cr, x1, 0, x2 - x1, h);
        cairo_fill(cr);
    }

    // The height of a full-scale byte. Centred in a height of 80 it is 40, and a byte of 128 gives
    // 20.
    double const a = rectifiedMode_ ? h : h / 2;
    auto v = [&](int i) { return std::round(std::min(resampledWaveformData_[std::size_t(i)] / 255.0, 1.0) * a); };
    if (!rectifiedMode_) {
        // The outline runs right along the top and back along the mirrored bottom. The extra 0.5
        // below leaves a thin line where the bytes are 0.
        cairo_move_to(cr, -1.5, a - v(0));
        for (int i = 1; i <= w - 2; ++i)
            cairo_line_to(cr, i + 0.5, a - v(i));
        cairo_line_to(cr, w + 1.5, a - v(w - 1));
        cairo_line_to(cr, w + 1.5, a + v(w - 1) + 0.5);
        for (int i = w - 2; i >= 0; --i)
            cairo_line_to(cr, i + 0.5, a + v(i) + 0.5);
    } else {
        // Just the upper edge follows the values here; the base is the tile's bottom edge.
        cairo_move_to(cr, 0, h);
        cairo_line_to(cr, -1.5, h - v(0));
        for (int i = 1; i <= w - 2; ++i)
            cairo_line_to(cr, i + 0.5, h - v(i));
        cairo_line_to(cr, w + 1.5, h - v(w - 1));
        cairo_line_to(cr, w, h);
    }
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 2 / 3.0, 2 / 3.0, 2 / 3.0);  // the platform's light grey
    cairo_fill(cr);
    cairo_restore(cr);
}
