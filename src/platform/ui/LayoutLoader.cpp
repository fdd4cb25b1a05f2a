/*
 * Builds a tree of views and controllers from an XML layout and connects it to an owner object.
 * Expat's callbacks create objects and nest views as tags open, but only note down outlets and
 * actions, because these may name ids that come later in the file. After parsing, loadText
 * resolves and checks those notes, then sets the outlets, adds the actions and wakes the objects,
 * in that order. A registry shared by the whole program supplies the factories, outlets and
 * actions by name; a problem in the layout ends in a LayoutError.
 */
#include "platform/ui/LayoutLoader.h"

#include "platform/files/Folders.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutValues.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/OutletNames.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <expat.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace platform::ui {

LayoutError::LayoutError(std::string file, int line, std::string const& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message), file_(std::move(file)), line_(line) {}

// ---- registry ---------------------------------------------------------------

namespace {

// std::less<> allows lookups by string_view without building a string. Outlets and actions keep a
// list under each name, because unrelated owner types may use the same name.
struct Registry {
    std::map<std::string, LayoutRegistry::Factory, std::less<>> classes;
    std::map<std::string, std::vector<LayoutRegistry::Outlet>, std::less<>> outlets;
    std::map<std::string, std::vector<LayoutRegistry::Action>, std::less<>> actions;
};

Registry& registry();

// Works on the registry passed in: calling registry() from here would enter the static's
// initialiser again while it is still running.
void registerBuiltIns(Registry& r) {
    r.classes["View"] = [] { return std::make_shared<View>(); };
    r.classes["Control"] = [] { return std::make_shared<Control>(); };
    r.classes["Button"] = [] { return std::make_shared<Button>(); };
    r.classes["ImageView"] = [] { return std::make_shared<ImageView>(); };
    r.classes["Label"] = [] { return std::make_shared<Label>(); };
    r.classes["ScrollView"] = [] { return std::make_shared<ScrollView>(); };
    r.classes["NavigationBar"] = [] { return std::make_shared<NavigationBar>(); };
    r.classes["BarButtonItem"] = [] { return std::make_shared<BarButtonItem>(); };
    r.classes["SegmentedControl"] = [] { return std::make_shared<SegmentedControl>(); };
    r.classes["Window"] = [] { return std::make_shared<Window>(); };
    r.classes["ViewController"] = [] { return std::make_shared<ViewController>(); };
    // An outlet is an owner check, a value check and a setter. The setter's reference cast throws
    // when the owner is of another type, so the owner check must come first.
    r.outlets["rootViewController"].push_back({[](Object& o) { return dynamic_cast<Window*>(&o) != nullptr; },
                                               [](Object& v) { return dynamic_cast<ViewController*>(&v) != nullptr; },
                                               [](Object& o, std::shared_ptr<Object> const& v) {
                                                   dynamic_cast<Window&>(o).setRootViewController(
                                                       std::dynamic_pointer_cast<ViewController>(v));
                                               }});
    r.outlets["view"].push_back({[](Object& o) { return dynamic_cast<ViewController*>(&o) != nullptr; },
                                 [](Object& v) { return dynamic_cast<View*>(&v) != nullptr; },
                                 [](Object& o, std::shared_ptr<Object> const& v) {
                                     dynamic_cast<ViewController&>(o).setView(std::dynamic_pointer_cast<View>(v));
                                 }});
}

Registry& registry() {
    // Built at first use, so a registration made during static initialisation in another source
    // file finds it ready, with the built-in entries already in place.
    static Registry r = [] {
        Registry made;
        registerBuiltIns(made);
        return made;
    }();
    return r;
}

}  // namespace

void LayoutRegistry::registerClass(std::string const& name, Factory factory) {
    // A repeated name replaces the earlier factory, built-in ones included.
    registry().classes[name] = std::move(factory);
}

bool LayoutRegistry::hasClass(std::string_view name) { return registry().classes.contains(name); }

std::shared_ptr<Object> LayoutRegistry::make(std::string_view name) {
    auto& c = registry().classes;
    auto it = c.find(name);
    return it == c.end() ? nullptr : it->second();
}

void LayoutRegistry::addOutlet(std::string const& name, Outlet o) { registry().outlets[name].push_back(std::move(o)); }
void LayoutRegistry::addAction(std::string const& s, Action a) { registry().actions[s].push_back(std::move(a)); }

// Searches from the newest entry back and stops at the first whose check accepts the owner, so a
// derived type's outlet must be registered after its base's. The result points into the registry's
// list and must not be kept across an addOutlet for the same name.
LayoutRegistry::Outlet const* LayoutRegistry::outlet(std::string_view name, Object& owner) {
    auto& m = registry().outlets;
    auto it = m.find(name);
    if (it == m.end())
        return nullptr;
    // The latest registration for the most derived owner type wins.
    for (auto o = it->second.rbegin(); o != it->second.rend(); ++o)
        if (o->ownerFits(owner))
            return &*o;
    return nullptr;
}

// Same newest-first order as for outlets, with the target's type deciding.
LayoutRegistry::Action const* LayoutRegistry::action(std::string_view selector, Object& target) {
    auto& m = registry().actions;
    auto it = m.find(selector);
    if (it == m.end())
        return nullptr;
    for (auto a = it->second.rbegin(); a != it->second.rend(); ++a)
        if (a->targetFits(target))
            return &*a;
    return nullptr;
}

// ---- loader -----------------------------------------------------------------

namespace {

// Accepts a name or a positive number. The number is used as the event bits themselves, so one
// action can cover several events: 3 means bits 1 and 2 together.
unsigned parseEvent(std::string_view v) {
    static const std::map<std::string_view, unsigned> names = {{"TouchDown", ControlEvent::TouchDown},
                                                               {"TouchDownRepeat", ControlEvent::TouchDownRepeat},
                                                               {"TouchDragInside", ControlEvent::TouchDragInside},
                                                               {"TouchDragOutside", ControlEvent::TouchDragOutside},
                                                               {"TouchDragEnter", ControlEvent::TouchDragEnter},
                                                               {"TouchDragExit", ControlEvent::TouchDragExit},
                                                               {"TouchUpInside", ControlEvent::TouchUpInside},
                                                               {"TouchUpOutside", ControlEvent::TouchUpOutside},
                                                               {"TouchCancel", ControlEvent::TouchCancel},
                                                               {"ValueChanged", ControlEvent::ValueChanged}};
    if (auto it = names.find(v); it != names.end())
        return it->second;
    int n = layout_values::parseInt(v);
    if (n <= 0)
        throw std::invalid_argument("not a control event: \"" + std::string(v) + "\"");
    return unsigned(n);
}

// A connection waiting for the end of parsing. An object's own outlet attribute fills value at
// once; a connect element leaves it null and gives an id, which may belong to an object further
// down.
struct Link {
    int line;
    std::string source;  // "" for the owner, else an id
    std::string outlet;
    std::shared_ptr<Object> value;
    std::string destination;  // id when value is null
};

// The control is already built and is held here; the target is still only an id, since it may not
// have been read yet.
struct PendingAction {
    int line;
    std::shared_ptr<Control> control;
    unsigned events;
    std::string selector;
    std::string target;  // "" for the owner
};

// One open tag. The enumerator Object hides the class of that name in here, hence ui::Object.
struct Element {
    enum Kind { Layout, Object, Leaf } kind;
    std::shared_ptr<ui::Object> object;
};

// What the parser callbacks share, handed to them as expat's user data. stack mirrors the open
// tags; all lists the objects in the order their tags open, and top only those directly under the
// root.
struct Build {
    std::string file;
    XML_Parser parser = nullptr;
    std::vector<Element> stack;
    std::vector<std::shared_ptr<Object>> all, top;
    std::map<std::string, std::shared_ptr<Object>> ids;
    std::vector<Link> links;
    std::vector<PendingAction> actions;
    bool failed = false;
    int errorLine = 0;
    std::string error;

    int line() const { return int(XML_GetCurrentLineNumber(parser)); }
    // Keeps the first error and its line. Expat may still make a callback after being stopped, so
    // the element handlers also test failed.
    void fail(std::string message) {
        if (failed)
            return;
        failed = true;
        errorLine = line();
        error = std::move(message);
        XML_StopParser(parser, XML_FALSE);
    }
};

using Attributes = std::vector<std::pair<std::string_view, std::string_view>>;

// Removes what it returns, so whatever is left in the list afterwards is an attribute nobody asked
// for. A missing name gives an empty view. The views point at expat's own memory, valid only
// during the callback, so values that are kept get copied into strings.
std::string_view take(Attributes& a, std::string_view name) {
    for (auto it = a.begin(); it != a.end(); ++it)
        if (it->first == name) {
            auto v = it->second;
            a.erase(it);
            return v;
        }
    return {};
}

// Tells an absent attribute from an empty one, which take cannot.
bool has(Attributes const& a, std::string_view name) {
    for (auto const& [k, v] : a)
        if (k == name)
            return true;
    return false;
}

void startObject(Build& b, Attributes& attrs) {
    // A reference into the stack: the push_back at the end may move the elements, so parent must
    // not be used after it.
    Element& parent = b.stack.back();
    if (parent.kind == Element::Leaf)
        return b.fail("an object inside a leaf element");
    if (!has(attrs, "class"))
        return b.fail("an object without a class");
    std::string cls(take(attrs, "class"));
    auto object = LayoutRegistry::make(cls);
    if (!object)
        return b.fail("unknown class \"" + cls + "\"");
    if (has(attrs, "id")) {
        std::string id(take(attrs, "id"));
        // Ids are unique in the whole file, not just among siblings.
        if (id.empty() || b.ids.contains(id))
            return b.fail("empty or repeated id \"" + id + "\"");
        b.ids[id] = object;
    }
    // Short form of a connect from the owner; here the value is known already.
    if (has(attrs, "outlet"))
        b.links.push_back({b.line(), "", std::string(take(attrs, "outlet")), object, ""});
    // class, id and outlet were taken out above, so the object sees just its own attributes. A bad
    // value becomes a recorded error here, because an exception should not travel through expat's
    // C code.
    for (auto const& [name, value] : attrs) {
        try {
            if (!object->setLayoutAttribute(name, value))
                return b.fail("unknown attribute \"" + std::string(name) + "\" of " + cls);
        } catch (std::invalid_argument const& e) {
            return b.fail("attribute \"" + std::string(name) + "\": " + e.what());
        }
    }
    // Only views nest, and they are added in file order. An object directly under the root goes to
    // top instead.
    if (parent.kind == Element::Object) {
        auto parentView = std::dynamic_pointer_cast<View>(parent.object);
        auto view = std::dynamic_pointer_cast<View>(object);
        if (!parentView || !view)
            return b.fail(cls + " cannot be placed inside that object");
        parentView->addSubview(view);
    } else {
        b.top.push_back(object);
    }
    b.all.push_back(object);
    b.stack.push_back({Element::Object, object});
}

void startLeaf(Build& b, std::string_view tag, Attributes& attrs) {
    Element& parent = b.stack.back();
    // Null directly under the root, where connect is still accepted but the other leaf tags fail
    // their type checks below.
    auto object = parent.kind == Element::Object ? parent.object : nullptr;
    try {
        if (tag == "connect") {
            if (parent.kind == Element::Leaf)
                return b.fail("connect inside a leaf element");
            std::string source(take(attrs, "source")), outlet(take(attrs, "outlet")), dest(take(attrs, "destination"));
            // The length test refuses a lone "#"; "#ok" is stored as "ok". A source left out means
            // the owner.
            if (outlet.empty() || dest.size() < 2 || dest[0] != '#' || (!source.empty() && source[0] != '#'))
                return b.fail("connect wants an outlet, a destination \"#id\" and maybe a source \"#id\"");
            b.links.push_back({b.line(), source.empty() ? "" : source.substr(1), outlet, nullptr, dest.substr(1)});
        } else if (tag == "action") {
            auto control = std::dynamic_pointer_cast<Control>(object);
            if (!control)
                return b.fail("an action outside a control");
            unsigned events = parseEvent(take(attrs, "event"));
            std::string selector(take(attrs, "selector")), target(take(attrs, "target"));
            if (selector.empty())
                return b.fail("an action without a selector");
            if (!target.empty() && (target.size() < 2 || target[0] != '#'))
                return b.fail("an action target must be \"#id\"");
            b.actions.push_back({b.line(), control, events, selector, target.empty() ? "" : target.substr(1)});
        } else {
            auto button = std::dynamic_pointer_cast<Button>(object);
            if (!button)
                return b.fail(std::string(tag) + " outside a button");
            // The cast lets one comparison refuse negative numbers too: -1 becomes a huge unsigned
            // value, above 7.
            unsigned state = unsigned(layout_values::parseInt(take(attrs, "state")));
            if (state > 7)
                return b.fail("no such control state");
            if (tag == "title") {
                button->setTitle(std::string(take(attrs, "text")), state);
            } else {
                std::string name(take(attrs, "name"));
                // A missing image file leaves that state without an image.
                auto image = Image::named(name);
                if (tag == "image")
                    button->setImage(image, state);
                else
                    button->setBackgroundImage(image, state);
            }
        }
    } catch (std::invalid_argument const& e) {
        return b.fail(e.what());
    }
    // The branches above took what they know, so a leftover is a misspelt or misplaced attribute.
    if (!attrs.empty())
        return b.fail("unknown attribute \"" + std::string(attrs.front().first) + "\" of " + std::string(tag));
    // Pushed although it carries no object, because onEnd pops one entry for every closing tag; it
    // also makes anything nested inside a leaf detectable.
    b.stack.push_back({Element::Leaf, nullptr});
}

void XMLCALL onStart(void* data, XML_Char const* name, XML_Char const** raw) {
    auto& b = *static_cast<Build*>(data);
    if (b.failed)
        return;
    Attributes attrs;
    // Expat passes names and values alternately, ended by a null pointer.
    for (int i = 0; raw[i] != nullptr; i += 2)
        attrs.emplace_back(raw[i], raw[i + 1]);
    std::string_view tag(name);
    // An empty stack means the root tag, as XML allows only one root element.
    if (b.stack.empty()) {
        if (tag != "layout")
            return b.fail("the root element must be <layout>");
        if (!attrs.empty())
            return b.fail("unknown attribute \"" + std::string(attrs.front().first) + "\" of layout");
        b.stack.push_back({Element::Layout, nullptr});
    } else if (tag == "object") {
        startObject(b, attrs);
    } else if (tag == "image" || tag == "background" || tag == "title" || tag == "action" || tag == "connect") {
        startLeaf(b, tag, attrs);
    } else {
        b.fail("unknown element <" + std::string(tag) + ">");
    }
}

void XMLCALL onEnd(void* data, XML_Char const*) {
    auto& b = *static_cast<Build*>(data);
    if (!b.failed && !b.stack.empty())
        b.stack.pop_back();
}

// Entities are declared within a DOCTYPE, so refusing it keeps a layout from defining its own.
void XMLCALL onDoctype(void* data, XML_Char const*, XML_Char const*, XML_Char const*, int) {
    static_cast<Build*>(data)->fail("a DOCTYPE is not allowed in a layout file");
}

void XMLCALL onEntity(void* data, XML_Char const*, int, XML_Char const*, int, XML_Char const*, XML_Char const*,
                      XML_Char const*, XML_Char const*) {
    static_cast<Build*>(data)->fail("entity declarations are not allowed in a layout file");
}

// An empty id means the owner, and the result is null when no shared_ptr holds it; the callers
// treat that case differently. An id that was never declared throws with the line of the element
// that used it.
std::shared_ptr<Object> resolve(Build& b, std::string const& id, int line, Object& owner,
                                std::shared_ptr<Object>& holder) {
    if (id.empty()) {
        holder = owner.weak_from_this().lock();
        return holder;
    }
    auto it = b.ids.find(id);
    if (it == b.ids.end())
        throw LayoutError(b.file, line, "no object with id \"" + id + "\"");
    return it->second;
}

}  // namespace

std::vector<std::shared_ptr<Object>> LayoutLoader::loadText(std::string_view xml, std::string const& fileName,
                                                            Object& owner) {
    Build b;
    b.file = fileName;
    XML_Parser p = XML_ParserCreate("UTF-8");
    if (p == nullptr)
        throw LayoutError(fileName, 0, "out of memory");
    b.parser = p;
    XML_SetUserData(p, &b);
    XML_SetElementHandler(p, onStart, onEnd);
    XML_SetStartDoctypeDeclHandler(p, onDoctype);
    XML_SetEntityDeclHandler(p, onEntity);
    // The whole text goes in as one final chunk, so an unclosed tag is reported by this call.
    auto status = XML_Parse(p, xml.data(), int(xml.size()), XML_TRUE);
    // A failure raised by a handler also makes XML_Parse return an error; testing failed first
    // keeps the handler's message and line.
    if (!b.failed && status != XML_STATUS_OK) {
        b.failed = true;
        b.errorLine = int(XML_GetCurrentLineNumber(p));
        b.error = XML_ErrorString(XML_GetErrorCode(p));
    }
    // Freed before the throws below; the error text is already a copy of its own.
    XML_ParserFree(p);
    if (b.failed)
        throw LayoutError(fileName, b.errorLine, b.error);
    if (b.stack.size() > 0)
        throw LayoutError(fileName, 0, "unfinished layout");

    // Everything is checked before the first connection is made.
    struct Set {
        LayoutRegistry::Outlet const* outlet;
        std::shared_ptr<Object> holder, source, value;
        std::string name;
    };
    std::vector<Set> sets;
    for (auto const& l : b.links) {
        // A null source later stands for the owner, which therefore need not be held by a
        // shared_ptr to have its outlets set.
        Set s{};
        Object* source = resolve(b, l.source, l.line, owner, s.holder).get();
        if (source == nullptr)
            source = &owner;  // an owner not held by a shared_ptr
        s.source = l.source.empty() ? nullptr : b.ids[l.source];
        s.value = l.value ? l.value : resolve(b, l.destination, l.line, owner, s.holder);
        // Looked up by the source object's run-time type, so the same outlet name can reach a
        // different setter for each type.
        s.outlet = LayoutRegistry::outlet(l.outlet, *source);
        s.name = l.outlet;
        if (s.outlet == nullptr)
            throw LayoutError(b.file, l.line, "unknown outlet \"" + l.outlet + "\"");
        if (!s.value || !s.outlet->valueFits(*s.value))
            throw LayoutError(b.file, l.line, "outlet \"" + l.outlet + "\" cannot take that object");
        sets.push_back(std::move(s));
    }
    // The action is copied out of the registry, while pending points into b.actions, which no
    // longer grows once parsing is over.
    struct Connect {
        LayoutRegistry::Action action;
        std::weak_ptr<Object> target;
        PendingAction const* pending;
    };
    std::vector<Connect> connects;
    for (auto const& a : b.actions) {
        std::shared_ptr<Object> holder;
        auto target = resolve(b, a.target, a.line, owner, holder);
        // Stricter than for outlets: the connection made below keeps only a weak reference, which
        // an owner outside a shared_ptr cannot give.
        if (!target)
            throw LayoutError(b.file, a.line, "an action's owner must be held by a shared_ptr");
        auto const* found = LayoutRegistry::action(a.selector, *target);
        if (found == nullptr)
            throw LayoutError(b.file, a.line, "unknown action \"" + a.selector + "\"");
        connects.push_back({*found, target, &a});
    }

    // Runs in file order, so when one outlet is connected twice the later value is set last.
    // Recording follows the setter and uses the same owner and name.
    for (auto const& s : sets) {
        Object& target = s.source ? *s.source : owner;
        s.outlet->set(target, s.value);
        outlets::record(target, s.name, s.value);
    }
    for (auto const& c : connects) {
        auto call = c.action.call;
        std::weak_ptr<Object> target = c.target;
        // The control holds its target weakly: it does not keep the target alive, and an event
        // that arrives after the target is gone does nothing.
        c.pending->control->addTarget(
            std::weak_ptr<void>(target),
            [call, target](Control& sender) {
                if (auto t = target.lock())
                    call(*t, sender);
            },
            c.pending->events);
    }
    // Last, so that each object wakes with the outlets and actions of the whole file in place. A
    // parent wakes before the objects nested in it.
    for (auto const& o : b.all)
        o->awakeFromNib();
    // Only the top objects are returned. A nested view lives on through its parent, but a top
    // object that no outlet took is released when the caller drops this list.
    return b.top;
}

// Errors carry only the file name, not its folder. The size is checked before reading, so an
// oversized file is never loaded into memory.
std::vector<std::shared_ptr<Object>> LayoutLoader::loadFile(std::filesystem::path const& file, Object& owner) {
    std::string label = file.filename().string();
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec)
        throw LayoutError(label, 0, "cannot read the layout file");
    if (size > kMaxBytes)
        throw LayoutError(label, 0, "layout file too large");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof())
        throw LayoutError(label, 0, "cannot read the layout file");
    return loadText(text.str(), label, owner);
}

std::vector<std::shared_ptr<Object>> LayoutLoader::load(std::string_view name, Object& owner) {
    // The name must be a plain file name: "main" becomes layouts/main.xml under the resources.
    // Refusing slashes and a leading dot keeps the path in that folder, and a null character would
    // cut it short when the system opens it.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos ||
        name[0] == '.')
        throw LayoutError(std::string(name), 0, "not a layout name");
    return loadFile(files::DesktopFolders().resources / "layouts" / (std::string(name) + ".xml"), owner);
}

}  // namespace platform::ui
