#pragma once
// The one stream every diagnostic line of the library goes to: standard
// output, which init(true) sends to "log.txt", unless a test put another
// stream in its place (tests/LogCapture.h).

#include <iostream>

namespace geom {

namespace detail {
inline std::ostream*& diagnosticStream() {
    static std::ostream* stream = &std::cout;
    return stream;
}
}  // namespace detail

inline std::ostream& diagnosticLog() { return *detail::diagnosticStream(); }

// Makes `stream` the log and returns the one it replaces.
inline std::ostream& swapDiagnosticLog(std::ostream& stream) {
    std::ostream& previous = *detail::diagnosticStream();
    detail::diagnosticStream() = &stream;
    return previous;
}

}  // namespace geom
