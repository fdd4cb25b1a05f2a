#pragma once
// Makes the knob, level, cursor and three-way switch classes known to layout
// files by their names. Safe to call more than once.

void registerUXKnobLayoutClasses();
