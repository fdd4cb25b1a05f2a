#pragma once
// The settings, help, information, legal and web panels, and their
// registration by class name with their layout files' classes, outlets and
// actions.

#include "screens/panels/HelpViewController.h"
#include "screens/panels/InfoLegalViewController.h"
#include "screens/panels/InfoViewController.h"
#include "screens/panels/SettingsViewController.h"
#include "screens/panels/WebAccountController.h"

// Done once, before the shell makes its panels.
void registerShellPanels();
