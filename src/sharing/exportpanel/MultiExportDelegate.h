#pragma once

namespace sharing::exportpanel {

class MultiExport;

class MultiExportDelegate {
public:
    virtual ~MultiExportDelegate() = default;
    // Once per chooser, when it has finished, whatever was chosen.
    virtual void onMultiExportDone(MultiExport& chooser) = 0;
};

}  // namespace sharing::exportpanel
