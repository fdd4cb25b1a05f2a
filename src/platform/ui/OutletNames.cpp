/*
 * Keeps a single in-memory list of owners, each with a map from outlet name to a weakly held
 * object. Recording appends or updates an owner, and a lookup first drops owners that have died. A
 * dotted path is resolved by trying the shown controllers from newest to oldest and following one
 * name at a time, where the object found becomes the owner for the next name.
 */
#include "platform/ui/OutletNames.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <map>
#include <vector>

namespace platform::ui::outlets {

namespace {

struct Owner {
    Object const* key = nullptr;
    std::weak_ptr<Object const> alive;  // empty for an owner no shared_ptr holds
    // Tells a dead owner from one that no shared_ptr held at recording, since the weak pointer
    // reads as expired in both cases.
    bool held = false;
    std::map<std::string, std::weak_ptr<Object>, std::less<>> names;
};

// In the order owners were first recorded.
std::vector<Owner>& owners() {
    static std::vector<Owner> all;
    return all;
}

bool gone(Owner const& o) { return o.held && o.alive.expired(); }

// The pointer returned points into the vector, so it is good only until the next insertion or
// erasure.
Owner* ownerOf(Object const& owner) {
    auto& all = owners();
    // Pruning comes before the address comparison, so a new object placed at a dead held owner's
    // address does not inherit its names.
    std::erase_if(all, gone);
    for (auto& o : all)
        if (o.key == &owner)
            return &o;
    return nullptr;
}

bool shows(View const& v) {
    if (v.window() == nullptr)
        return false;
    for (View const* p = &v; p != nullptr; p = p->superview().get())
        if (p->isHidden() || p->alpha() <= 0)
            return false;
    return true;
}

std::shared_ptr<View> viewOf(std::shared_ptr<Object> const& o) {
    if (auto v = std::dynamic_pointer_cast<View>(o))
        return v;
    if (auto c = std::dynamic_pointer_cast<ViewController>(o); c && c->isViewLoaded())
        return c->view();
    return nullptr;
}

}  // namespace

void record(Object const& owner, std::string_view name, std::shared_ptr<Object> const& value) {
    Owner* o = ownerOf(owner);
    if (o == nullptr) {
        Owner made;
        made.key = &owner;
        made.alive = owner.weak_from_this();
        made.held = !made.alive.expired();
        owners().push_back(std::move(made));
        o = &owners().back();
    }
    o->names.insert_or_assign(std::string(name), value);
}

std::shared_ptr<Object> find(Object const& owner, std::string_view name) {
    Owner const* o = ownerOf(owner);
    if (o == nullptr)
        return nullptr;
    auto it = o->names.find(name);
    return it == o->names.end() ? nullptr : it->second.lock();
}

std::shared_ptr<View> resolve(std::string_view path) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        auto dot = path.find('.', start);
        // "a.b" gives "a" and "b", while "a..b", a trailing dot or an empty path gives an empty
        // part, which the loop below turns into null.
        parts.push_back(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    for (auto const& part : parts)
        if (part.empty())
            return nullptr;
    auto& all = owners();
    std::erase_if(all, gone);
    // A copy: walking the path may not change the list, but stay safe.
    std::vector<Owner> roots(all.rbegin(), all.rend());
    for (auto const& root : roots) {
        // Without a weak pointer to lock, the owner cannot be reached as a controller.
        if (!root.held)
            continue;
        auto controller = std::dynamic_pointer_cast<ViewController const>(root.alive.lock());
        if (!controller || !controller->isViewLoaded())
            continue;
        auto self = std::const_pointer_cast<ViewController>(controller);
        if (!shows(*self->view()))
            continue;
        std::shared_ptr<Object> at = self;
        for (auto const& part : parts) {
            at = find(*at, part);
            if (!at)
                break;
        }
        // After a broken path the object is null, the casts in viewOf give null too, and the next
        // root gets its turn.
        if (auto v = viewOf(at))
            return v;
    }
    return nullptr;
}

void clear() { owners().clear(); }

}  // namespace platform::ui::outlets
