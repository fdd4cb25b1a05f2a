#pragma once
// Layout files: resources/layouts/<Name>.xml, read with expat.
//
//   <layout>
//     <object class="View" id="main" outlet="view" frame="0 0 320 480">
//       <object class="Button" frame="10 10 80 40" tag="3" outlet="play">
//         <image state="0" name="PlayOff"/> <image state="1" name="PlayOn"/>
//         <background state="0" name="Face"/> <title state="0" text="Play"/>
//         <action event="TouchUpInside" selector="playPressed"/>
//       </object>
//     </object>
//     <connect source="#main" outlet="delegate" destination="#other"/>
//   </layout>
//
// Objects come from registered class factories; an object inside a view
// object is its subview. "outlet" sets the owner's outlet to the object;
// <connect> sets another object's (source "#id", default the owner). Actions
// go to the owner (or target "#id"), which is held weakly. Outlets and
// actions pass through registered setters, checked for the owner's and the
// object's types. Once all is built and connected, every object gets
// awakeFromNib in file order. A fault (malformed XML, a DOCTYPE, an unknown
// class, attribute, outlet or action, a bad number) throws LayoutError with
// the file and line, before anything reaches the owner.

#include "platform/ui/Object.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class Control;

class LayoutError : public std::runtime_error {
public:
    LayoutError(std::string file, int line, std::string const& message);
    std::string const& file() const { return file_; }
    int line() const { return line_; }

private:
    std::string file_;
    int line_;
};

class LayoutRegistry {
public:
    using Factory = std::function<std::shared_ptr<Object>()>;
    static void registerClass(std::string const& name, Factory factory);
    template <class T>
    static void registerClass(std::string const& name) {
        registerClass(name, [] { return std::make_shared<T>(); });
    }
    static bool hasClass(std::string_view name);

    // An outlet of any owner of type Owner, taking objects of type T.
    template <class Owner, class T>
    static void registerOutlet(std::string const& name, void (Owner::*set)(std::shared_ptr<T>)) {
        addOutlet(name, {[](Object& o) { return dynamic_cast<Owner*>(&o) != nullptr; },
                         [](Object& v) { return dynamic_cast<T*>(&v) != nullptr; },
                         [set](Object& o, std::shared_ptr<Object> const& v) {
                             (dynamic_cast<Owner&>(o).*set)(std::dynamic_pointer_cast<T>(v));
                         }});
    }
    // An action of any target of type Target.
    template <class Target>
    static void registerAction(std::string const& selector, void (Target::*action)(Control&)) {
        addAction(selector, {[](Object& o) { return dynamic_cast<Target*>(&o) != nullptr; },
                             [action](Object& o, Control& sender) { (dynamic_cast<Target&>(o).*action)(sender); }});
    }

    struct Outlet {
        std::function<bool(Object&)> ownerFits;
        std::function<bool(Object&)> valueFits;
        std::function<void(Object&, std::shared_ptr<Object> const&)> set;
    };
    struct Action {
        std::function<bool(Object&)> targetFits;
        std::function<void(Object&, Control&)> call;
    };
    static std::shared_ptr<Object> make(std::string_view name);
    static Outlet const* outlet(std::string_view name, Object& owner);
    static Action const* action(std::string_view selector, Object& target);

private:
    static void addOutlet(std::string const& name, Outlet o);
    static void addAction(std::string const& selector, Action a);
};

class LayoutLoader {
public:
    // The largest layout file read.
    static constexpr std::size_t kMaxBytes = 4u << 20;
    // resources/layouts/<name>.xml; the objects at the top of the file, in order.
    static std::vector<std::shared_ptr<Object>> load(std::string_view name, Object& owner);
    static std::vector<std::shared_ptr<Object>> loadFile(std::filesystem::path const& file, Object& owner);
    // fileName names the text in errors.
    static std::vector<std::shared_ptr<Object>> loadText(std::string_view xml, std::string const& fileName,
                                                         Object& owner);
};

}  // namespace platform::ui
