/*
 * Walks a layout's XML with Expat and collects a list of problems instead of stopping at the first
 * bad control. Opening tags push onto a stack, either an object with its frame size or an empty
 * entry for another element, and an image directly inside an object is looked up at once and noted
 * under its state. The class rules run when the object closes, because only then are its images
 * known. Looked-up images stay cached in the checker, so one instance can go through several
 * layouts without loading them again.
 */
#pragma once
// Checks the images a layout file gives its controls against what each
// control needs of them: every named image at 1x and @2x, strips that are
// whole multiples of a non-zero frame or step, faders and cursors that leave
// travel, lit faces that differ from the plain ones, and control frames the
// size the film-strip controls draw at. Sizes are points of the 1x files.

#include "platform/ui/Image.h"
#include "platform/ui/LayoutValues.h"

#include <expat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace orbel::test {

struct LayoutProblem {
    std::string file;
    int line;
    std::string message;
};

inline std::ostream& operator<<(std::ostream& os, LayoutProblem const& p) {
    return os << p.file << ":" << p.line << ": " << p.message;
}

class LayoutCheck {
public:
    // Image files are looked up in these folders, in order.
    explicit LayoutCheck(std::vector<std::filesystem::path> imageFolders) : folders_(std::move(imageFolders)) {}

    std::vector<LayoutProblem> checkFile(std::filesystem::path const& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        // A file that cannot be opened leaves the text empty, and Expat then reports a document
        // without elements as a problem.
        text << in.rdbuf();
        return checkText(text.str(), file.filename().string());
    }

    std::vector<LayoutProblem> checkText(std::string const& xml, std::string const& fileName) {
        Parse p;
        // The handlers are plain C callbacks and reach this state through the user data pointer,
        // so it has to outlive the parse.
        p.check = this;
        p.file = fileName;
        XML_Parser parser = XML_ParserCreate("UTF-8");
        p.parser = parser;
        XML_SetUserData(parser, &p);
        XML_SetElementHandler(parser, onStart, onEnd);
        // A syntax error is added after the problems found so far; objects still open at that
        // point are not checked.
        if (XML_Parse(parser, xml.data(), int(xml.size()), XML_TRUE) != XML_STATUS_OK)
            p.problems.push_back(
                {fileName, int(XML_GetCurrentLineNumber(parser)), XML_ErrorString(XML_GetErrorCode(parser))});
        XML_ParserFree(parser);
        return p.problems;
    }

private:
    using Size = platform::ui::Size;

    struct Found {
        std::shared_ptr<platform::ui::Image> one, two;
        // Sizes come from the 1x file alone, even when an @2x file was found.
        Size size() const { return one ? one->size() : Size{}; }
    };

    struct Object {
        int line = 0;
        std::string cls;
        Size frame;
        std::map<unsigned, std::string> images;  // state -> name
    };

    struct Parse {
        LayoutCheck* check = nullptr;
        std::string file;
        XML_Parser parser = nullptr;
        std::vector<std::optional<Object>> stack;  // empty for elements that are not objects
        std::vector<LayoutProblem> problems;
        void problem(int line, std::string m) { problems.push_back({file, line, std::move(m)}); }
    };

    // The first folder that can supply the file wins. The 1x and @2x files are searched for
    // separately and may come from different folders.
    std::shared_ptr<platform::ui::Image> load(std::string const& leaf) {
        for (auto const& f : folders_)
            if (auto image = platform::ui::Image::withContentsOfFile(f / leaf))
                return image;
        return nullptr;
    }

    // Failed lookups are cached too. The returned reference stays valid as more names are added,
    // since std::map does not move its elements; differ holds two at once.
    Found const& find(std::string const& name) {
        auto it = found_.find(name);
        if (it != found_.end())
            return it->second;
        return found_[name] = {load(name + ".png"), load(name + "@2x.png")};
    }

    static void XMLCALL onStart(void* data, XML_Char const* tag, XML_Char const** attrs) {
        auto& p = *static_cast<Parse*>(data);
        int const line = int(XML_GetCurrentLineNumber(p.parser));
        auto attr = [&](char const* name) -> std::string {
            for (int i = 0; attrs[i] != nullptr; i += 2)
                if (std::strcmp(attrs[i], name) == 0)
                    return attrs[i + 1];
            return {};
        };
        if (std::strcmp(tag, "object") == 0) {
            Object o;
            o.line = line;
            o.cls = attr("class");
            // Caught here because an exception must not unwind through Expat's C code. The object
            // is still pushed, with its default frame size, so the stack stays in step with the
            // closing tags.
            try {
                if (auto f = attr("frame"); !f.empty())
                    o.frame = platform::ui::layout_values::parseRect(f).size;
            } catch (std::exception const& e) {
                p.problem(line, std::string("frame: ") + e.what());
            }
            p.stack.emplace_back(std::move(o));
            return;
        }
        if ((std::strcmp(tag, "image") == 0 || std::strcmp(tag, "background") == 0) && !p.stack.empty()) {
            std::string const name = attr("name");
            auto const& found = p.check->find(name);
            if (!found.one || !found.two) {
                p.problem(line, "image \"" + name + "\" is missing at " + (found.one ? "@2x" : "1x"));
            } else if (std::abs(found.two->pixelWidth() - 2 * found.one->pixelWidth()) > 1 ||
                       std::abs(found.two->pixelHeight() - 2 * found.one->pixelHeight()) > 1) {
                // One pixel either way is let through: a 77 wide file may have a 155 wide partner,
                // as 155 - 154 = 1, but a 156 wide one is reported.
                p.problem(line, "image \"" + name + "\" at @2x is not twice its 1x size");
            }
            auto& owner = p.stack.back();
            // A background is checked for its files but not recorded, as the class rules look only
            // at images with a state.
            if (owner && std::strcmp(tag, "image") == 0) {
                try {
                    owner->images[unsigned(platform::ui::layout_values::parseInt(attr("state")))] = name;
                } catch (std::exception const&) {
                    p.problem(line, "an image without a state");
                }
            }
        }
        // Pushed for image elements too, so that onEnd can pop once for each closing tag.
        p.stack.emplace_back(std::nullopt);
    }

    static void XMLCALL onEnd(void* data, XML_Char const*) {
        auto& p = *static_cast<Parse*>(data);
        if (p.stack.empty())
            return;
        if (auto& o = p.stack.back())
            p.check->checkObject(p, *o);
        p.stack.pop_back();
    }

    // The test of step comes first and keeps the division away from zero. A length of 240 in steps
    // of 40 passes as 6, and 250 fails at 6.25. A length of 0 would divide evenly, so the last
    // test refuses it.
    static bool whole(float length, float step) {
        return step >= 1 && std::fabs(length / step - std::round(length / step)) < 1e-4 && length >= step;
    }
    static bool same(Size a, Size b) {
        return std::fabs(a.width - b.width) < 0.5f && std::fabs(a.height - b.height) < 0.5f;
    }

    // Compares the pixels of the 1x files, so two names for the same picture count as equal.
    bool differ(std::string const& a, std::string const& b) {
        if (a == b)
            return false;
        auto const &x = find(a), &y = find(b);
        if (!x.one || !y.one)
            return true;  // reported as missing already
        if (x.one->pixelWidth() != y.one->pixelWidth() || x.one->pixelHeight() != y.one->pixelHeight())
            return true;
        cairo_surface_flush(x.one->surface());
        cairo_surface_flush(y.one->surface());
        auto const size =
            std::size_t(cairo_image_surface_get_stride(x.one->surface())) * std::size_t(x.one->pixelHeight());
        return std::memcmp(cairo_image_surface_get_data(x.one->surface()),
                           cairo_image_surface_get_data(y.one->surface()), size) != 0;
    }

    // A class without a branch below gets no rule of its own; its images have still been looked up
    // in onStart.
    void checkObject(Parse& p, Object const& o) {
        auto image = [&](unsigned state) -> std::optional<std::string> {
            auto it = o.images.find(state);
            return it == o.images.end() ? std::nullopt : std::optional(it->second);
        };
        auto size = [&](unsigned state) { return image(state) ? find(*image(state)).size() : Size{}; };
        auto need = [&](bool ok, std::string const& m) {
            if (!ok)
                p.problem(o.line, o.cls + ": " + m);
        };
        std::string const& c = o.cls;
        bool const horizontal = o.frame.width > o.frame.height;
        if (c == "UXGLFilm" || c == "UXGLKnob" || c == "UXKnob" || c == "UXKnobTrigger") {
            Size const frame = size(0), strip = size(1);
            need(frame.width >= 1 && frame.height >= 1, "a frame (normal image) of non-zero size");
            need(whole(strip.width, frame.width) && whole(strip.height, frame.height),
                 "a strip (highlighted image) of whole frames");
            // The same image twice would pass the rule above as a strip of one frame. This stays
            // silent when either image is absent, leaving that to the size rules.
            need(!image(0) || !image(1) || *image(0) != *image(1), "a strip that is not the frame itself");
            if (c == "UXKnob" || c == "UXKnobTrigger")
                need(same(o.frame, frame), "a frame the size of one film frame");
        } else if (c == "UXGLMeter") {
            Size const full = size(0), seg = size(1);
            need(horizontal ? whole(full.width, seg.width) : whole(full.height, seg.height),
                 "a full meter (normal image) of whole non-zero segments (highlighted image)");
            need(full.width <= o.frame.width + 0.5f && full.height <= o.frame.height + 0.5f,
                 "a meter inside its frame");
        } else if (c == "UXLevel" || c == "UXBarLevel") {
            Size const step = size(0), strip = size(1);
            // A strip as tall as one step holds its steps side by side, otherwise stacked: step 10
            // x 40 in strip 100 x 40 is ten across, step 40 x 10 in strip 40 x 100 is ten down.
            bool const across = std::fabs(step.height - strip.height) < 0.5f;
            need(across ? whole(strip.width, step.width) : whole(strip.height, step.height),
                 "a strip (highlighted image) of whole non-zero steps (normal image)");
            need(same(o.frame, strip), "a frame the size of the strip");
        } else if (c == "UXGLFader") {
            Size const knob = size(0);
            need(knob.width >= 1 && knob.height >= 1, "a knob image");
            // Smaller along the travel and at most equal across it: a 20 x 20 knob in a 100 x 20
            // frame leaves 80 points, a 100 x 20 knob none.
            need(horizontal ? knob.width < o.frame.width && knob.height <= o.frame.height
                            : knob.height < o.frame.height && knob.width <= o.frame.width,
                 "a knob that leaves travel");
        } else if (c == "UXLevelCursor" || c == "UXLevelCursorVerticalBottom") {
            Size const cursor = size(0);
            need(cursor.width >= 1 && cursor.height >= 1, "a cursor image");
            // The direction comes from the class here, not from the frame's shape as for the
            // fader.
            need(c == "UXLevelCursor" ? cursor.width < o.frame.width : cursor.height < o.frame.height,
                 "a cursor that leaves travel");
        } else if (c == "UXGLButton" || c == "UXGLSwitch" || c == "UXSwitch" || c == "UXRadioSingle") {
            // Their lit value shows the highlighted face: it must be there and look different.
            if (image(0))
                need(image(1) && differ(*image(0), *image(1)), "a highlighted face unlike the normal one");
        }
    }

    std::vector<std::filesystem::path> folders_;
    std::map<std::string, Found> found_;
};

}  // namespace orbel::test
