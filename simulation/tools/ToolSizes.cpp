/*
 * Screens tool sizes, stopping at the first one that is unusable.
 */
#include "simulation/tools/ToolSizes.h"

#include <cmath>
#include <limits>

#include "geometry/DiagnosticLog.h"

namespace modifier {

bool usableSizes(const char* tool, std::initializer_list<float> sizes) {
    for (const float s : sizes) {
        // For 1e-20 the square is about 1e-40, under the smallest normal float (about 1.18e-38),
        // so it is refused.
        const float square = s * s;
        if (!(std::isfinite(s) && s > 0.0f && std::isfinite(square) &&
              square >= std::numeric_limits<float>::min())) {
            geom::diagnosticLog() << tool << ": unusable size " << s << std::endl;
            return false;
        }
    }
    return true;
}

}  // namespace modifier
