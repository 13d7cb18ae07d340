// Library set-up and the diagnostic log.
//
// Every diagnostic of the library goes to the log, geom::diagnosticLog(),
// which writes to std::cout. init(true) points that stream at "log.txt" in the working directory; text written with printf and
// the like is not affected.

#include "com_korvalent_pqm_WQmLibrary.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>

#include "binding/JniCall.h"
#include "geometry/DiagnosticLog.h"
#include "simulation/Lattice.h"

namespace {

#if defined(__clang__)
constexpr const char* kCompilerName = "Clang";
constexpr const char* kCompilerVersion = __clang_version__;
#elif defined(__GNUC__)
constexpr const char* kCompilerName = "GCC";
constexpr const char* kCompilerVersion = __VERSION__;
#else
constexpr const char* kCompilerName = "unknown compiler";
constexpr const char* kCompilerVersion = "unknown";
#endif

// Edge length of a surface cell, in dexel spacings.
constexpr int kGridCellSize = static_cast<int>(modifier::CELL_SPACINGS);

// The file behind std::cout after init(true). It stays open until the
// library is unloaded; then std::cout gets its own buffer back before the
// file's buffer is destroyed, so that no later output reaches a dead buffer.
class LogFile {
public:
    LogFile() = default;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    ~LogFile() {
        if (savedBuffer_ != nullptr) {
            std::cout.flush();
            std::cout.rdbuf(savedBuffer_);
        }
    }

    // Sends std::cout to "log.txt", created or truncated. A later call, with
    // the file already open, keeps writing into the same file. When the file
    // cannot be opened std::cout stays as it was and the reason goes to
    // std::cerr: the log must not vanish while the call looks successful.
    void redirect() {
        if (debug_log.is_open()) return;
        errno = 0;
        debug_log.open("log.txt", std::ios::out | std::ios::trunc);
        if (!debug_log.is_open()) {
            const int error = errno;
            std::cerr << "solvanto: cannot open log.txt for writing";
            if (error != 0) std::cerr << " (" << std::strerror(error) << ")";
            std::cerr << "; the log stays on standard output" << std::endl;
            return;
        }
        debug_log.clear();
        std::cout.flush();
        savedBuffer_ = std::cout.rdbuf(debug_log.rdbuf());
    }

private:
    std::ofstream debug_log;
    std::streambuf* savedBuffer_ = nullptr;
};

LogFile logFile;

void writeBanner(std::ostream& out) {
    const std::time_t now = std::time(nullptr);
    out << std::string(60, '-') << std::endl;
    out << "Library build: " << __DATE__ << " " << __TIME__ << std::endl;
    out << "Compiled with " << kCompilerName << " version " << kCompilerVersion << std::endl;
    out << "Grid cell size: " << kGridCellSize << std::endl;
    // ctime's text ends with its own line feed.
    const char* date = std::ctime(&now);
    out << "Log date: " << (date != nullptr ? date : "unknown\n") << std::endl;
    out << "SizeOf(float)=" << sizeof(float) << std::endl;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_korvalent_pqm_WQmLibrary_init(JNIEnv*, jclass, jboolean toFile) {
    binding::guarded("init", [&] {
        if (toFile != JNI_FALSE) logFile.redirect();
        writeBanner(geom::diagnosticLog());
    });
}

}  // extern "C"
