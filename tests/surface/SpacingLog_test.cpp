// The spacing lines of a rebuild, written from kept text, read exactly as
// the stream formats them itself, whatever the spacing and the stream's
// number format, and follow changes of either.

#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <sstream>
#include <string>

#include "surface/SpacingLog.h"

namespace {

// Builds the expected text by formatting every value through a fresh stream that copyfmt has given
// the log's flags, precision, fill and width. The log itself is only read, so a pending width is
// still there for the write under test. The test runs one kept writer and one log through a
// sequence of cases and compares the two texts after each.
std::string formatted(std::ostream& log, const Eigen::Vector3f& d) {
    std::ostringstream out;
    out.copyfmt(log);
    out << "m_delta=" << d << std::endl;
    out << "grid_delta_x=" << static_cast<double>(8.0f * d.x()) << "  x=" << static_cast<double>(d.x()) << std::endl;
    out << "grid_delta_y=" << static_cast<double>(8.0f * d.y()) << "  y=" << static_cast<double>(d.y()) << std::endl;
    out << "grid_delta_z=" << static_cast<double>(8.0f * d.z()) << "  z=" << static_cast<double>(d.z()) << std::endl;
    return out.str();
}

struct FormatCase {
    const char* name;
    Eigen::Vector3f spacing;
    // Applied on top of whatever earlier cases left on the log, so order matters: "fixed" still
    // has precision 3 and prints 0.163934 as 0.164.
    std::function<void(std::ostream&)> format;
};

TEST(SpacingLog, WritesWhatTheStreamWouldWrite) {
    const FormatCase cases[] = {
        {"default", Eigen::Vector3f(0.1f, 0.1f, 0.1f), [](std::ostream&) {}},
        {"same again", Eigen::Vector3f(0.1f, 0.1f, 0.1f), [](std::ostream&) {}},
        {"other spacing", Eigen::Vector3f(0.163934f, 12.5f, 1e-3f), [](std::ostream&) {}},
        {"precision 3", Eigen::Vector3f(0.163934f, 12.5f, 1e-3f), [](std::ostream& o) { o << std::setprecision(3); }},
        {"fixed", Eigen::Vector3f(0.163934f, 12.5f, 1e-3f), [](std::ostream& o) { o << std::fixed; }},
        {"width and fill", Eigen::Vector3f(0.163934f, 12.5f, 1e-3f),
         [](std::ostream& o) { o << std::setfill('*') << std::setw(12); }},
        {"back to default", Eigen::Vector3f(0.25f, 0.25f, 0.5f),
         [](std::ostream& o) {
             // Undoes the fixed flag, precision and fill that earlier cases left; the width was
             // already used up.
             o.flags(std::ios_base::dec | std::ios_base::skipws);
             o.precision(6);
             o.fill(' ');
         }},
    };
    modifier::SpacingLog kept;
    std::ostringstream log;
    for (const FormatCase& c : cases) {
        c.format(log);
        // Must come before the write, which uses up the width: at 12, the first label becomes
        // "****m_delta=".
        const std::string expected = formatted(log, c.spacing);
        // Empties the text but keeps the format state.
        log.str("");
        kept.write(log, c.spacing);
        EXPECT_EQ(log.str(), expected) << c.name;
        EXPECT_EQ(log.width(), 0) << c.name;
    }
}

}  // namespace
