#pragma once
// Crashes inside the CAD library as the library's own exceptions. Once
// enableCadSignals() has set the library's signal handling up, a signal
// raised while a guarded call runs (a null entity of a damaged file, bad
// B-spline data) jumps back to the guard, which throws it as an OSD_Signal,
// a Standard_Failure. The frames between are left without unwinding, so a
// guarded call is never resumed: its failure ends the work it belonged to.

#include <OSD.hxx>
#include <Standard_ErrorHandler.hxx>

// Installs the library's handlers of SIGSEGV, SIGBUS, SIGILL, SIGFPE and the
// like; floating-point exceptions stay masked, as the library expects.
inline void enableCadSignals() { OSD::SetSignal(OSD_SignalMode_Set, false); }

// Runs f and returns what it returns, with signals turned into exceptions.
template <class F>
decltype(auto) underCadSignals(F&& f) {
    OCC_CATCH_SIGNALS
    return f();
}
