/*
 * Holds two process-wide stores. The pool shares images by file name and counts their uses, so
 * each imageNamed needs a matching imageRelease. The knob cache cuts a film, one large image
 * holding the knob's successive states, into separate frames; the sample image gives the frame
 * size and is also the cache key. Name lookups load the images and pass them to
 * findOrBuildForFilmAndSampleAndMode, which searches first and otherwise picks the cutting method
 * by mode.
 */
#include "widgets/images/UXImagesPool.h"

#include "widgets/images/UXImageNoCache.h"

#include <algorithm>

using platform::ui::Image;
using platform::ui::Rect;
using platform::ui::Size;

// ---- pool -----------------------------------------------------------------------

UXImagesPool& UXImagesPool::sharedPool() {
    static UXImagesPool pool;
    return pool;
}

// A failed load is stored too, so later requests for that name return null without reading the
// disk again.
std::shared_ptr<Image> UXImagesPool::imageNamed(std::string_view name) {
    for (auto& e : pool_)
        if (e.name == name) {
            ++e.usage;
            return e.image;
        }
    pool_.push_back({UXImageNoCache::imageNamedNoCache(name), std::string(name), 1});
    return pool_.back().image;
}

// Finds the entry by image object, not name. After two imageNamed calls the first release lowers
// the count to 1 and the second removes the entry. Images still held by callers live on, but the
// next request for the name loads a new object.
void UXImagesPool::imageRelease(std::shared_ptr<Image> const& image) {
    auto it = std::find_if(pool_.begin(), pool_.end(), [&](auto const& e) { return e.image == image; });
    if (it == pool_.end())
        return;
    if (--it->usage <= 0)
        pool_.erase(it);
}

// ---- knob images cache ------------------------------------------------------------

namespace {

// A new scale-1 image of size with the film drawn at origin, its own size.
std::shared_ptr<Image> frameOf(Image const& film, Size size, float x, float y) {
    auto frame = Image::blank(size, 1);
    if (!frame)
        return nullptr;
    cairo_t* cr = cairo_create(frame->surface());
    // A negative x or y moves the film up or left, so that the wanted part falls on the frame and
    // the rest is clipped.
    film.drawInRect(cr, {{x, y}, film.size()});
    cairo_destroy(cr);
    cairo_surface_flush(frame->surface());
    return frame;
}

// How many whole frames of one fit in all; none for a frame of no size.
int framesIn(float all, float one) { return one > 0 ? int(all / one) : 0; }

}  // namespace

UXKnobImagesCache& UXKnobImagesCache::sharedKnobImagesCache() {
    static UXKnobImagesCache cache;
    return cache;
}

// Compares the sample by object, so an equal image loaded separately is not found.
std::optional<UXImageStrips> UXKnobImagesCache::findForSample(std::shared_ptr<Image> const& sample) const {
    if (!sample)
        return std::nullopt;
    for (auto const& e : cache_)
        if (e.originalSample == sample)
            return e.strips;
    return std::nullopt;
}

std::optional<UXImageStrips> UXKnobImagesCache::findOrBuildForFilmAndSampleAndMode(std::shared_ptr<Image> const& film,
                                                                                   std::shared_ptr<Image> const& sample,
                                                                                   unsigned mode) {
    // The sample alone is the key: once strips exist for it, they are returned whatever film and
    // mode are passed.
    if (auto found = findForSample(sample))
        return found;
    if (!film || !sample)
        return std::nullopt;
    switch (mode) {
        case kRotary: return buildRotaryForFilmAndSample(film, sample);
        case kLevel:
            // A film as high as the sample grows to the right, any other grows from the bottom:
            // with a 40 x 40 sample, a 400 x 40 film goes right and a 40 x 400 film goes bottom.
            if (film->size().height != sample->size().height)
                return buildBottomLevelForFilmAndSample(film, sample);
            return buildRightLevelForFilmAndSample(film, sample);
        case kHorizontalBar: return buildHorizontalBarForFilmAndSample(film, sample);
        default: return std::nullopt;
    }
}

std::optional<UXImageStrips> UXKnobImagesCache::findOrBuildForSampleAndMode(std::shared_ptr<Image> const& sample,
                                                                            unsigned mode) {
    // Without a film nothing can be built, so this only finds strips made earlier.
    return findOrBuildForFilmAndSampleAndMode(nullptr, sample, mode);
}

std::optional<UXImageStrips> UXKnobImagesCache::findOrBuildForSampleNameAndMode(std::string_view sampleName,
                                                                                unsigned mode) {
    std::string name(sampleName);
    auto dot = name.rfind('.');
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    // The film's name is the sample's with Film put before the last dot: knob.png gives
    // knobFilm.png.
    return findOrBuildForSampleNameAndFilmAndMode(sampleName, stem + "Film." + extension, mode);
}

std::optional<UXImageStrips> UXKnobImagesCache::findOrBuildForSampleNameAndFilmAndMode(std::string_view sampleName,
                                                                                       std::string_view filmName,
                                                                                       unsigned mode) {
    // The film is read from disk on each call, even when the strips are already cached. A cache
    // hit depends on Image::named returning the same object for the sample as before.
    return findOrBuildForFilmAndSampleAndMode(UXImageNoCache::imageNamedNoCache(filmName), Image::named(sampleName),
                                              mode);
}

// Calls frame for 0 to count - 1 and stores the results under the sample, holding it so that its
// address cannot pass to another image. Frames that could not be made are left out, so there may
// be fewer than count. An empty result is cached as well.
template <class Frame>
UXImageStrips UXKnobImagesCache::build(std::shared_ptr<Image> const& sample, int count, Frame frame) {
    UXKnobImagesCacheElement e{{}, sample};
    for (int k = 0; k < count; ++k)
        if (auto image = frame(k))
            e.strips.push_back(std::move(image));
    cache_.push_back(e);
    return e.strips;
}

UXImageStrips UXKnobImagesCache::buildRotaryForFilmAndSample(std::shared_ptr<Image> const& film,
                                                             std::shared_ptr<Image> const& sample) {
    Size s = sample->size(), f = film->size();
    // Frames are stacked downwards: with a sample 32 high, a film of 100 gives 3 whole frames, and
    // frame 2 is drawn at y = -64 to show rows 64 to 96.
    return build(sample, framesIn(f.height, s.height),
                 [&](int k) { return frameOf(*film, s, 0, -float(k) * s.height); });
}

UXImageStrips UXKnobImagesCache::buildHorizontalBarForFilmAndSample(std::shared_ptr<Image> const& film,
                                                                    std::shared_ptr<Image> const& sample) {
    Size s = sample->size(), f = film->size();
    // The same cut along x, for frames laid side by side.
    return build(sample, framesIn(f.width, s.width), [&](int k) { return frameOf(*film, s, -float(k) * s.width, 0); });
}

UXImageStrips UXKnobImagesCache::buildRightLevelForFilmAndSample(std::shared_ptr<Image> const& film,
                                                                 std::shared_ptr<Image> const& sample) {
    Size s = sample->size(), f = film->size();
    // Frames widen from the film's left edge instead of moving along it: with a sample 10 wide and
    // a film of 100, frame 0 is 10 wide and frame 9 shows the whole film.
    return build(sample, framesIn(f.width, s.width), [&](int k) {
        return frameOf(*film, {float(k + 1) * s.width, s.height}, 0, 0);
    });
}

UXImageStrips UXKnobImagesCache::buildBottomLevelForFilmAndSample(std::shared_ptr<Image> const& film,
                                                                  std::shared_ptr<Image> const& sample) {
    Size s = sample->size(), f = film->size();
    return build(sample, framesIn(f.height, s.height), [&](int k) {
        float h = float(k + 1) * s.height;
        // Lines up the film's bottom edge with the frame's: for a film 100 high and a sample of
        // 10, frame 2 is 30 high and the film is drawn at y = -70, showing its lowest 30 rows.
        return frameOf(*film, {s.width, h}, 0, h - f.height);
    });
}
