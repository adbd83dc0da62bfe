// The sanitizer runtime options of the instrumented builds (the asan, tsan
// and fuzz presets), compiled into each of their programs. ASAN_OPTIONS,
// UBSAN_OPTIONS and TSAN_OPTIONS in the environment are applied on top of
// these.

// The first two settings make the shadow bookkeeping of large allocations
// (a big scenario's image and tables) cheaper without weakening any check.
extern "C" const char* __asan_default_options() {
  return "no_huge_pages_for_shadow=0:clear_shadow_mmap_threshold=1000000000:detect_leaks=1";
}

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// A race ends the program with a status of its own, as the other checks do.
extern "C" const char* __tsan_default_options() {
  return "halt_on_error=1:second_deadlock_stack=1";
}
