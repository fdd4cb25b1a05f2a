// What the screen asks of the sampler and effect panels over its deck area.
#include "screens/portrait/PortraitController.h"

bool PortraitController::singlePadFocus() const { return false; }

bool PortraitController::bankFocus() const { return false; }

int PortraitController::focusedPad() const { return 0; }

bool PortraitController::samplerPanelShown() const { return false; }

void PortraitController::setPanelsEngineTrack() {}

void PortraitController::samplerPanelActivated() {}

void PortraitController::samplerPanelMakeSureRecordingIsOff() {}

void PortraitController::samplerPanelInputXSyncModeChanged() {}

void PortraitController::samplerPanelRecordingMetronome(bool) {}

bool PortraitController::samplerRecordSwitchOn() const { return false; }

void PortraitController::effectPanelUpdatedXY() {}

void PortraitController::showPanels(int) {}
void PortraitController::attachPanelsOverDecks() {}
