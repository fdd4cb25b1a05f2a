#pragma once
// The settings panel, registered by class name for the shell to make.

#include "screens/panels/DJModalViewController.h"
#include "screens/panels/SettingsViewController.h"

void registerStandInPanels();
