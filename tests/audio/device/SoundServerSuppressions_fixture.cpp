// libpulse passes objects between its threads with its own atomics, which
// ThreadSanitizer does not see in an uninstrumented library.
extern "C" char const* __tsan_default_suppressions() {
    return "race:libpulsecommon\n"
           "race:libpulse.so\n";
}
