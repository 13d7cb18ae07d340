// Linked into the sanitizer build of the programs and into the tests. No
// allocation of OpenCASCADE is passed over wholesale: its one-time
// registrations of translators are made out of the leak checker's sight
// (registerOutsideLeakCheck), so that a leak anywhere else, in the walk or
// the writer among them, is reported. The one entry below is a loss inside
// the library's STEP writer, which only the tests use to make models.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:GeomToStep_MakeDirection::GeomToStep_MakeDirection\n"; }

extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
