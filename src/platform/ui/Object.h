#pragma once
// What a layout file can make: views, controllers and plain objects.

#include <memory>
#include <string_view>

namespace platform::ui {

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    // After the whole layout file that made it is built and connected, in file order.
    virtual void awakeFromNib() {}
    // A layout attribute of this class. False when the class has no such
    // attribute; a bad value throws std::invalid_argument.
    virtual bool setLayoutAttribute(std::string_view name, std::string_view value);
};

}  // namespace platform::ui
