#pragma once
// A selector: one member function of one class, with at most one argument,
// called on a type-erased target of that class. Arguments and results travel
// as std::any ("object"); an empty std::any is nil.

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace nx_detail {

template <class M>
struct MemberTraits;
#define NX_MEMBER_TRAITS(QUALIFIERS)                           \
    template <class R, class C, class... A>                    \
    struct MemberTraits<R (C::*)(A...) QUALIFIERS> {           \
        using Result = R;                                      \
        using Class = C;                                       \
        static constexpr std::size_t kArity = sizeof...(A);    \
        template <std::size_t I>                               \
        using Arg = std::tuple_element_t<I, std::tuple<A...>>; \
    };
NX_MEMBER_TRAITS()
NX_MEMBER_TRAITS(const)
NX_MEMBER_TRAITS(noexcept)
NX_MEMBER_TRAITS(const noexcept)
#undef NX_MEMBER_TRAITS

// The argument for a parameter of type A: nil gives A's empty value, a value
// of another type is refused with std::bad_any_cast.
template <class A>
std::remove_cvref_t<A> argumentFor(const std::any* object) {
    using D = std::remove_cvref_t<A>;
    static_assert(!std::is_lvalue_reference_v<A> || std::is_const_v<std::remove_reference_t<A>>,
                  "a selector's argument is passed by value or const reference");
    if constexpr (std::is_same_v<D, std::any>) {
        return object ? *object : std::any{};
    } else {
        if (!object || !object->has_value()) {
            if constexpr (std::is_default_constructible_v<D>)
                return D{};
            else
                throw std::bad_any_cast();
        }
        return std::any_cast<const D&>(*object);
    }
}

template <class F>
std::any resultOf(F&& call) {
    using R = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<R>) {
        std::forward<F>(call)();
        return {};
    } else if constexpr (std::is_same_v<std::remove_cvref_t<R>, std::any>) {
        return std::forward<F>(call)();
    } else {
        return std::any(std::forward<F>(call)());
    }
}

}  // namespace nx_detail

class NXSelector {
public:
    NXSelector() = default;
    NXSelector(std::nullptr_t) {}
    template <class M, std::enable_if_t<std::is_member_function_pointer_v<M>, int> = 0>
    NXSelector(M member) {
        using T = nx_detail::MemberTraits<M>;
        using C = typename T::Class;
        static_assert(T::kArity <= 1, "a selector takes at most one argument");
        class_ = std::type_index(typeid(C));
        call_ = [member](void* target, const std::any* object) -> std::any {
            C& receiver = *static_cast<C*>(target);
            if constexpr (T::kArity == 0) {
                (void)object;
                return nx_detail::resultOf([&] { return (receiver.*member)(); });
            } else {
                using A = typename T::template Arg<0>;
                return nx_detail::resultOf([&] { return (receiver.*member)(nx_detail::argumentFor<A>(object)); });
            }
        };
    }

    explicit operator bool() const { return static_cast<bool>(call_); }
    // The class whose member this is; targets must be given as that class.
    std::type_index targetClass() const { return class_; }

    // Calls on target, which points at a targetClass() object; object null
    // means no argument.
    std::any call(void* target, const std::any* object) const { return call_(target, object); }

private:
    std::type_index class_{typeid(void)};
    std::function<std::any(void*, const std::any*)> call_;
};

namespace nx_detail {

// A target of the class the selector belongs to, from a pointer to it or to
// a class derived from it.
template <class M, class T>
auto targetFor(const std::shared_ptr<T>& target) {
    using C = typename MemberTraits<M>::Class;
    static_assert(std::is_base_of_v<C, T>, "the selector is not a member of the target's class");
    return std::shared_ptr<C>(target);
}

inline void checkClasses(std::type_index target, const NXSelector& selector) {
    if (target != selector.targetClass())
        throw std::logic_error("selector called on a target of another class");
}

}  // namespace nx_detail
