#pragma once
// One-call alerts: a cancel button and up to four further buttons, the
// pressed one's selector sent to one target with an optional object. The
// alert keeps its target and object alive until a button is pressed.

#include <any>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "foundation/timers/NXSelector.h"

struct AlertRequest {
    std::optional<std::string> title;
    std::string message;
    std::shared_ptr<void> target;
    std::type_index targetClass{typeid(void)};
    // None shows "Done".
    std::optional<std::string> buttonCancel;
    // The list ends at the first absent title.
    std::array<std::optional<std::string>, 4> buttons;
    NXSelector actionCancel;
    std::array<NXSelector, 4> actions;
    std::any object;

    // The button titles as shown: cancel first, then the further ones.
    std::vector<std::string> shownButtons() const;
    // Button index as shown: 0 cancel, 1 to 4 the further buttons; any other
    // index counts as cancel. Sends the chosen selector, when there is one, to
    // the target with the object.
    void perform(int index) const;
};

class AlertService {
public:
    virtual ~AlertService() = default;
    virtual void show(const AlertRequest& request) = 0;

    // No title, one "Done" button, no action.
    void showWithMessage(std::string message);

    // Selectors are members of T, or nullptr for none.
    template <class T, class MC, class M1>
    void showWithTitleMessageTargetButtonCancelButton1ActionCancelAction1(
        std::optional<std::string> title, std::string message, const std::shared_ptr<T>& target,
        std::optional<std::string> buttonCancel, std::optional<std::string> button1, MC actionCancel, M1 action1) {
        showWithTitleMessageTargetButtonCancelButton1(std::move(title), std::move(message), target, typeid(T),
                                                      std::move(buttonCancel), std::move(button1),
                                                      selectorOf<T>(actionCancel), selectorOf<T>(action1));
    }

private:
    void showWithTitleMessageTargetButtonCancelButton1(std::optional<std::string> title, std::string message,
                                                       std::shared_ptr<void> target, std::type_index targetClass,
                                                       std::optional<std::string> buttonCancel,
                                                       std::optional<std::string> button1, NXSelector actionCancel,
                                                       NXSelector action1);
    template <class T, class M>
    static NXSelector selectorOf(M member) {
        if constexpr (std::is_null_pointer_v<M>) {
            return {};
        } else {
            static_assert(std::is_same_v<typename nx_detail::MemberTraits<M>::Class, T>,
                          "an alert's selectors are members of its target's class");
            return member ? NXSelector(member) : NXSelector();
        }
    }
};
