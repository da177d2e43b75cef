// Defaults of the address and leak sanitizers for every program of the sanitized test
// build (options given in ASAN_OPTIONS still override them).
//
// intercept_tls_get_addr=0: the leak check at exit reads the dynamic thread-local
// blocks that the sanitizer recorded through __tls_get_addr; with this glibc it can
// record a slot of the thread vector that is not a block (seen as "DTLS 13 at
// 0x000000001315-...") and its tracer then crashes ("Tracer caught signal 11"), failing
// a run that leaked nothing. Whether it happens depends on the memory layout (the very
// length of the command line moves it), so it comes and goes with unrelated changes.
// Without the interception, dynamic thread-local blocks (those of libraries loaded at
// run time: the GL driver's) are not scanned as roots; ours use no thread-local storage.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
