#pragma once
// Collects the library's diagnostic lines while it lives, in place of the
// log; the one way the tests read or silence the log.

#include <sstream>
#include <string>

#include "geometry/DiagnosticLog.h"

namespace testlog {

class LogCapture {
public:
    LogCapture() : saved_(geom::swapDiagnosticLog(captured_)) {}
    ~LogCapture() { geom::swapDiagnosticLog(saved_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::string text() const { return captured_.str(); }

private:
    std::ostringstream captured_;
    std::ostream& saved_;
};

// What f writes to the log.
template <typename F>
std::string captureLog(F&& f) {
    LogCapture capture;
    f();
    return capture.text();
}

}  // namespace testlog
