#pragma once
// Bindings of a switch, a slider or a text field to one user-defaults key:
// load() shows the stored value, save() stores the control's; onChanged()
// is meant as the control's value-changed action and saves only with
// immediateSave. Nothing here writes the defaults to disk. Main thread only.

#include <memory>
#include <string>

namespace platform {
class UserDefaults;
}
namespace platform::ui {
class Slider;
class Switch;
class TextField;
}  // namespace platform::ui

class NXUserDefaultsUISwitchConnect {
public:
    // The application's standard defaults unless told otherwise.
    explicit NXUserDefaultsUISwitchConnect(platform::UserDefaults* defaults = nullptr);
    virtual ~NXUserDefaultsUISwitchConnect() = default;
    NXUserDefaultsUISwitchConnect(const NXUserDefaultsUISwitchConnect&) = delete;
    NXUserDefaultsUISwitchConnect& operator=(const NXUserDefaultsUISwitchConnect&) = delete;

    const std::string& defaultEntry() const { return defaultEntry_; }
    // Stores the key, then load().
    void setDefaultEntry(std::string key);
    bool immediateSave() const { return immediateSave_; }
    void setImmediateSave(bool on) { immediateSave_ = on; }
    const std::shared_ptr<platform::ui::Switch>& switchButton() const { return switchButton_; }
    void setSwitchButton(std::shared_ptr<platform::ui::Switch> control) { switchButton_ = std::move(control); }

    virtual void load();
    virtual void save();
    void onChanged();

protected:
    platform::UserDefaults& defaults() const { return *defaults_; }

private:
    platform::UserDefaults* defaults_;
    std::shared_ptr<platform::ui::Switch> switchButton_;
    std::string defaultEntry_;
    bool immediateSave_ = false;
};

class NXUserDefaultsUISliderConnect : public NXUserDefaultsUISwitchConnect {
public:
    using NXUserDefaultsUISwitchConnect::NXUserDefaultsUISwitchConnect;
    const std::shared_ptr<platform::ui::Slider>& sliderButton() const { return sliderButton_; }
    void setSliderButton(std::shared_ptr<platform::ui::Slider> control) { sliderButton_ = std::move(control); }
    void load() override;
    void save() override;

private:
    std::shared_ptr<platform::ui::Slider> sliderButton_;
};

class NXUserDefaultsUITextFieldConnect : public NXUserDefaultsUISwitchConnect {
public:
    using NXUserDefaultsUISwitchConnect::NXUserDefaultsUISwitchConnect;
    const std::shared_ptr<platform::ui::TextField>& textFieldButton() const { return textFieldButton_; }
    void setTextFieldButton(std::shared_ptr<platform::ui::TextField> control) { textFieldButton_ = std::move(control); }
    void load() override;
    void save() override;

private:
    std::shared_ptr<platform::ui::TextField> textFieldButton_;
};
