#pragma once
// The application's one modal progress panel and the delegate it reports to.

#include <string>

#include "model/services/Handles.h"

class ModalProgressPanelDelegate {
public:
    virtual ~ModalProgressPanelDelegate() = default;
    // The panel's button closed it.
    virtual void onProgressPanelCancelled() = 0;
    // False keeps the panel open when the button is pressed.
    virtual bool answersOnProgressPanelCanCancel() const { return false; }
    virtual bool onProgressPanelCanCancel() { return true; }
    // Every 0.1 s while the panel shows.
    virtual bool answersOnProgressPanelTick() const { return false; }
    virtual void onProgressPanelTick() {}
};

class ProgressPanelService {
public:
    virtual ~ProgressPanelService() = default;
    // Shows a fresh panel over the view: progress 0, every text empty. The
    // delegate is not owned.
    virtual void runInViewWithDelegate(const ViewHandle& view, ModalProgressPanelDelegate* delegate) = 0;
    // Each does nothing while no panel shows.
    virtual void setTitle(const std::string& text) = 0;
    virtual void setDescription(const std::string& text) = 0;
    virtual void setOperation(const std::string& text) = 0;
    virtual void setCancelInfo(const std::string& text) = 0;
    virtual void setProgress(float progress) = 0;
    virtual void setCancelButton(const std::string& title) = 0;
    // Closes as the button does, without asking or telling the delegate.
    virtual void close() = 0;
};
