#pragma once
// Makes the GL view, its grouping view and the GL controls known to layout
// files by their class names. Safe to call more than once.

void registerUXGLLayoutClasses();
