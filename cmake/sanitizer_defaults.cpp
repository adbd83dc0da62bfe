// The sanitizer runtime options of the instrumented builds (the asan and
// fuzz presets), compiled into each of their programs. ASAN_OPTIONS and
// UBSAN_OPTIONS in the environment are applied on top of these.

// The first two settings make the shadow bookkeeping of large allocations
// (a big scenario's image and tables) cheaper without weakening any check.
extern "C" const char* __asan_default_options() {
  return "no_huge_pages_for_shadow=0:clear_shadow_mmap_threshold=1000000000:detect_leaks=1";
}

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
