#pragma once
// Makes the button classes known to layout files by their names. Safe to
// call more than once.

void registerUXButtonLayoutClasses();
