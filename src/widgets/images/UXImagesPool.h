#pragma once
// Images shared by name and reference count, loaded without the named-image
// cache; and frames cut once out of film strips, kept per sample image.
// Both are made on first use and live for the run. Main thread only.

#include "platform/ui/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct UXImagesPoolElement {
    std::shared_ptr<platform::ui::Image> image;  // null when the file did not load
    std::string name;
    int usage = 0;
};

class UXImagesPool {
public:
    static UXImagesPool& sharedPool();

    // The pooled image of that name, one use more.
    std::shared_ptr<platform::ui::Image> imageNamed(std::string_view name);
    // One use less for the element holding that very image; at none it leaves.
    void imageRelease(std::shared_ptr<platform::ui::Image> const& image);
    std::vector<UXImagesPoolElement> const& pool() const { return pool_; }

private:
    std::vector<UXImagesPoolElement> pool_;
};

using UXImageStrips = std::vector<std::shared_ptr<platform::ui::Image>>;

struct UXKnobImagesCacheElement {
    UXImageStrips strips;
    std::shared_ptr<platform::ui::Image> originalSample;  // the key, by identity
};

class UXKnobImagesCache {
public:
    // Modes of findOrBuild.
    static constexpr unsigned kRotary = 0, kLevel = 1, kHorizontalBar = 2;

    static UXKnobImagesCache& sharedKnobImagesCache();

    // The frames kept for the sample, else built from the film: rotary,
    // level (bottom when the film is taller than the sample, else right) or
    // horizontal bar. None for no film, no sample or another mode.
    std::optional<UXImageStrips> findOrBuildForFilmAndSampleAndMode(std::shared_ptr<platform::ui::Image> const& film,
                                                                    std::shared_ptr<platform::ui::Image> const& sample,
                                                                    unsigned mode);
    std::optional<UXImageStrips> findOrBuildForSampleAndMode(std::shared_ptr<platform::ui::Image> const& sample,
                                                             unsigned mode);
    // "Knob.png" takes its film from "KnobFilm.png".
    std::optional<UXImageStrips> findOrBuildForSampleNameAndMode(std::string_view sampleName, unsigned mode);
    std::optional<UXImageStrips> findOrBuildForSampleNameAndFilmAndMode(std::string_view sampleName,
                                                                        std::string_view filmName, unsigned mode);
    std::optional<UXImageStrips> findForSample(std::shared_ptr<platform::ui::Image> const& sample) const;

    // Each builder keeps its frames under the sample and returns them.
    // Frame k of a rotary film: the sample's size, the film k frames up.
    UXImageStrips buildRotaryForFilmAndSample(std::shared_ptr<platform::ui::Image> const& film,
                                              std::shared_ptr<platform::ui::Image> const& sample);
    // Frame k: k + 1 sample widths of the film from its left.
    UXImageStrips buildRightLevelForFilmAndSample(std::shared_ptr<platform::ui::Image> const& film,
                                                  std::shared_ptr<platform::ui::Image> const& sample);
    // Frame k: k + 1 sample heights of the film from its bottom.
    UXImageStrips buildBottomLevelForFilmAndSample(std::shared_ptr<platform::ui::Image> const& film,
                                                   std::shared_ptr<platform::ui::Image> const& sample);
    // Frame k: the sample's size, the film k frames to the left.
    UXImageStrips buildHorizontalBarForFilmAndSample(std::shared_ptr<platform::ui::Image> const& film,
                                                     std::shared_ptr<platform::ui::Image> const& sample);

    std::vector<UXKnobImagesCacheElement> const& cache() const { return cache_; }

private:
    template <class Frame>
    UXImageStrips build(std::shared_ptr<platform::ui::Image> const& sample, int count, Frame frame);
    std::vector<UXKnobImagesCacheElement> cache_;
};
