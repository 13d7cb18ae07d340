// Immediate-mode line drawers used to inspect the dexel model by eye. No
// entry point calls them; they draw into the caller's current GL context and
// keep OpenGL out of the rest of the simulation code.
#include <GL/gl.h>

#include "simulation/DexelData.h"

namespace modifier {

void drawNormal(const Eigen::Vector3f& p, Eigen::Vector3f& n) {
    glVertex3f(p[0], p[1], p[2]);
    glVertex3f(p[0] + n[0], p[1] + n[1], p[2] + n[2]);
}

void DexelData::debug(const Eigen::Vector3f& origin, const Eigen::Vector3f& direction) const {
    for (const DexelSegment& s : *this) {
        const Eigen::Vector3f lo = origin + direction * s.m_lower.height;
        const Eigen::Vector3f up = origin + direction * s.m_upper.height;
        glColor3f(1.0f, 1.0f, 1.0f);
        glVertex3f(lo[0], lo[1], lo[2]);
        glVertex3f(up[0], up[1], up[2]);
        glColor3f(0.0f, 0.0f, 1.0f);
        Eigen::Vector3f nLo = s.m_lower.normal;
        Eigen::Vector3f nUp = s.m_upper.normal;
        drawNormal(lo, nLo);
        drawNormal(up, nUp);
    }
}

}  // namespace modifier
