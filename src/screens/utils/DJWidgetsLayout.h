#pragma once
// Makes the small deck widgets known to layout files by their class names.
// Safe to call more than once.

void registerDJWidgetsLayoutClasses();
