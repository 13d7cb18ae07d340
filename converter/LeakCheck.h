#pragma once
// The CAD library registers its translators (controllers, editors, static
// parameters) once per process and never frees them. Running that
// registration out of the leak checker's sight keeps it quiet without
// hiding anything else the library allocates for the program.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

template <class F>
void registerOutsideLeakCheck(F&& registration) {
#if defined(__SANITIZE_ADDRESS__)
    const __lsan::ScopedDisabler notTracked;
#endif
    registration();
}
