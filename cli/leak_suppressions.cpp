// The sanitizer build's leak check leaves out what fontconfig loses of its
// own configuration as it parses it, which no caller can free, and says
// nothing of it on standard error; every other leak still fails the run.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PFS_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(PFS_LEAK_CHECK)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
