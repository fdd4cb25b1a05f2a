#pragma once
// Modal panels made by their class name. Only registered names make a panel.

#include <functional>
#include <map>
#include <memory>
#include <string>

// A full-screen panel over the main screen.
class ModalPanel {
public:
    virtual ~ModalPanel() = default;
    virtual void showPanel() = 0;
    virtual void hidePanel() = 0;
};

class PanelService {
public:
    virtual ~PanelService() = default;
    // A new panel of the class; none for a name nobody registered.
    virtual std::shared_ptr<ModalPanel> createByClassName(const std::string& name) = 0;

    // The same, seen as the role P; none when the panel does not play it.
    template <class P>
    std::shared_ptr<P> createByClassNameAs(const std::string& name) {
        return std::dynamic_pointer_cast<P>(createByClassName(name));
    }
};

class PanelRegistry : public PanelService {
public:
    using Factory = std::function<std::shared_ptr<ModalPanel>()>;
    // A second registration of a name replaces the first.
    void registerClass(const std::string& name, Factory factory);
    std::shared_ptr<ModalPanel> createByClassName(const std::string& name) override;

private:
    std::map<std::string, Factory> factories_;
};
