// Fontconfig keeps its patterns for the life of the process (the art tool's
// captions), which LeakSanitizer reports at exit; they are not ours.
extern "C" char const* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
