#pragma once
// Objects of the screens that the model only holds and passes back: images,
// textures and views. The model never looks inside; the side that made a
// handle gets its object back with as<T>().

#include <memory>

template <class Tag>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    template <class T>
    explicit Handle(std::shared_ptr<T> object) : object_(std::move(object)) {}

    explicit operator bool() const { return static_cast<bool>(object_); }
    bool operator==(const Handle&) const = default;

    // The object, given as the type it was made from.
    template <class T>
    std::shared_ptr<T> as() const {
        return std::static_pointer_cast<T>(object_);
    }

private:
    std::shared_ptr<void> object_;
};

using ImageHandle = Handle<struct ImageTag>;
using TextureHandle = Handle<struct TextureTag>;
using ViewHandle = Handle<struct ViewTag>;
