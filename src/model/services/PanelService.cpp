/*
 * Keeps a factory per name and runs the matching one on request; an unknown name or empty factory
 * gives null.
 */
#include "model/services/PanelService.h"

void PanelRegistry::registerClass(const std::string& name, Factory factory) { factories_[name] = std::move(factory); }

std::shared_ptr<ModalPanel> PanelRegistry::createByClassName(const std::string& name) {
    auto found = factories_.find(name);
    if (found == factories_.end() || !found->second)
        return nullptr;
    return found->second();
}
