/*
 * Writes the spacing lines to a log, formatting them only when the spacing or the log's format
 * differs from last time. write asks fits whether the kept text still serves, remakes it if not,
 * then sends it out whole.
 */
#include "surface/SpacingLog.h"

#include <cstring>
#include <sstream>

#include "simulation/Lattice.h"

namespace modifier {

void SpacingLog::write(std::ostream& log, const Eigen::Vector3f& spacing) {
    if (!fits(log, spacing)) {
        // Formatting can throw halfway; with made_ already false, half-updated fields are never
        // taken for a match.
        made_ = false;
        std::ostringstream text;
        text.copyfmt(log);  // flags, precision, width, fill and locale
        text << "m_delta=" << spacing << '\n';
        const char* names[3] = {"x", "y", "z"};
        for (int a = 0; a < 3; ++a)
            text << "grid_delta_" << names[a] << "=" << static_cast<double>(CELL_SPACINGS_F * spacing[a]) << "  "
                 << names[a] << "=" << static_cast<double>(spacing[a]) << '\n';
        text_ = text.str();
        spacing_ = spacing;
        flags_ = log.flags();
        precision_ = log.precision();
        width_ = log.width();
        fill_ = log.fill();
        locale_ = log.getloc();
        made_ = true;
    }
    // The first item of the lines took the width.
    log.width(0);
    log << text_;
    log.flush();
}

bool SpacingLog::fits(const std::ostream& log, const Eigen::Vector3f& spacing) const {
    // Bytes are compared, not values: 0 and -0 print differently and so differ here, while an
    // unchanged NaN still matches.
    return made_ && std::memcmp(spacing_.data(), spacing.data(), sizeof(float) * 3) == 0 && log.flags() == flags_ &&
           log.precision() == precision_ && log.width() == width_ && log.fill() == fill_ && log.getloc() == locale_;
}

}  // namespace modifier
