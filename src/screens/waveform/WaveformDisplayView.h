#pragma once
// One 100-point tile of the waveform strip: its share of the bytes resampled
// to one value per point column, drawn as a filled envelope (centred, or
// rectified from the bottom) over black, the loop selection shaded. Main
// thread only.

#include "platform/ui/View.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class WaveformDisplayView : public platform::ui::View {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Beats = std::vector<float>;
    static constexpr int kNewBlock = -100;

    using View::View;

    // Largest byte of each of columns.size() columns over the share
    // [mapFrom, mapTo) of data; columns past the data are 0. Reads only
    // inside data whatever the mapping.
    static void resample(std::uint8_t const* data, std::size_t n, float mapFrom, float mapTo, Bytes& columns);

    // Stores all four; the resampling waits for checkNeedsDisplay.
    void setWaveDataAndBeatsMap(std::shared_ptr<Bytes const> data, std::shared_ptr<Beats const> beats, float from,
                                float to);
    void checkNeedsDisplay();
    void applyWaveData();
    void drawRect(cairo_t* cr, platform::ui::Rect dirty) override;

    std::shared_ptr<Bytes const> const& originalWaveformData() const { return originalWaveformData_; }
    Bytes const& resampledWaveformData() const { return resampledWaveformData_; }
    std::shared_ptr<Beats const> const& beats() const { return beats_; }
    float mapFrom() const { return mapFrom_; }
    float mapTo() const { return mapTo_; }
    bool pendingNeedDisplay() const { return pendingNeedDisplay_; }
    int block() const { return block_; }
    void setBlock(int b) { block_ = b; }
    float selectionFrom() const { return selectionFrom_; }
    void setSelectionFrom(float v) { selectionFrom_ = v; }
    float selectionTo() const { return selectionTo_; }
    void setSelectionTo(float v) { selectionTo_ = v; }
    bool selectionActive() const { return selectionActive_; }
    void setSelectionActive(bool on) { selectionActive_ = on; }
    bool rectifiedMode() const { return rectifiedMode_; }
    void setRectifiedMode(bool on) { rectifiedMode_ = on; }
    // Resampling passes run on this tile, for tests and benchmarks.
    int resampleCount() const { return resampleCount_; }

private:
    std::shared_ptr<Bytes const> originalWaveformData_;
    Bytes resampledWaveformData_;
    bool haveResampled_ = false;
    std::shared_ptr<Beats const> beats_;
    float mapFrom_ = 0, mapTo_ = 0;
    bool pendingNeedDisplay_ = false;
    int block_ = kNewBlock;
    float selectionFrom_ = 0, selectionTo_ = 0;
    bool selectionActive_ = false;
    bool rectifiedMode_ = false;
    int resampleCount_ = 0;
};
