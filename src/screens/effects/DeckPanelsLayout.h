#pragma once
// Makes the effect and sampler panels' classes and outlets, and those of
// their landscape strip menus, known to layout files. Safe to call again.

void registerDeckPanelsLayoutClasses();
