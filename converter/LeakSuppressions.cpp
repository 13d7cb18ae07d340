// Linked into the sanitizer build of the programs and into the tests:
// OpenCASCADE allocates one-time registrations (translator controllers,
// editors, attribute identifiers) that it never frees, so the leak checker
// passes over allocations made inside its libraries.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libTK\n"; }

extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
