// Immediate-mode line drawers used to inspect the dexel model by eye. No
// entry point calls them; they draw into the caller's current GL context,
// beside the surface drawing, so that the simulation code calls no OpenGL.
#include <GL/gl.h>

#include "simulation/DexelData.h"
#include "simulation/WorkPiece.h"

namespace modifier {

// Emits the two vertices of one line, so the caller must be inside glBegin(GL_LINES). The normal
// is drawn at its own length.
void drawNormal(const Eigen::Vector3f& p, Eigen::Vector3f& n) {
    glVertex3f(p[0], p[1], p[2]);
    glVertex3f(p[0] + n[0], p[1] + n[1], p[2] + n[2]);
}

// Expects an open GL_LINES batch. Each segment gives three lines: itself in white, then a blue
// normal at each end. The direction must be a unit vector for the ends to lie at their true
// heights.
void DexelData::debug(const Eigen::Vector3f& origin, const Eigen::Vector3f& direction) const {
    for (const DexelSegment& s : *this) {
        const Eigen::Vector3f lo = origin + direction * s.m_lower.height;
        const Eigen::Vector3f up = origin + direction * s.m_upper.height;
        glColor3f(1.0f, 1.0f, 1.0f);
        glVertex3f(lo[0], lo[1], lo[2]);
        glVertex3f(up[0], up[1], up[2]);
        glColor3f(0.0f, 0.0f, 1.0f);
        // Copies, because drawNormal takes a non-const reference and the segments are const here.
        Eigen::Vector3f nLo = s.m_lower.normal;
        Eigen::Vector3f nUp = s.m_upper.normal;
        drawNormal(lo, nLo);
        drawNormal(up, nUp);
    }
}

}  // namespace modifier

namespace modifier {

// Unlike the overload above, normalizes the caller's vector in place and draws it two units long.
void drawNormal(float x, float y, float z, Eigen::Vector3f& n) {
    n.normalize();
    glVertex3f(x, y, z);
    glVertex3f(x + 2.0f * n[0], y + 2.0f * n[1], z + 2.0f * n[2]);
}

// Draws the rays with indices in the half-open ranges, which must lie within nx, ny and nz. Ray
// origins are lattice offsets; the translation to gridOrigin places them.
void WorkPiece::debug(std::size_t x0, std::size_t x1, std::size_t y0, std::size_t y1, std::size_t z0,
                      std::size_t z1) const {
    const float dx = m_delta[0], dy = m_delta[1], dz = m_delta[2];
    glPushMatrix();
    glTranslatef(gridOrigin[0], gridOrigin[1], gridOrigin[2]);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColor4f(0.9f, 0.9f, 0.9f, 0.5f);
    glBegin(GL_LINES);
    // With ny = 5, the Z ray at (2, 3) is element 13.
    for (std::size_t ix = x0; ix < x1; ++ix)
        for (std::size_t iy = y0; iy < y1; ++iy)
            dexelsZ[ix * ny + iy].debug(Eigen::Vector3f(ix * dx, iy * dy, 0.0f), Z_VERSOR);
    for (std::size_t ix = x0; ix < x1; ++ix)
        for (std::size_t iz = z0; iz < z1; ++iz)
            dexelsY[ix * nz + iz].debug(Eigen::Vector3f(ix * dx, 0.0f, iz * dz), Y_VERSOR);
    for (std::size_t iy = y0; iy < y1; ++iy)
        for (std::size_t iz = z0; iz < z1; ++iz)
            dexelsX[iy * nz + iz].debug(Eigen::Vector3f(0.0f, iy * dy, iz * dz), X_VERSOR);
    glEnd();
    glPopMatrix();
}

void WorkPiece::debug() const { debug(0, nx, 0, ny, 0, nz); }

void WorkPiece::outOBB() const {
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_LINES);
    const Eigen::Vector3f& c = obb.center;
    const Eigen::Vector3f size = 2.0f * obb.semiExt;
    Eigen::Vector3f p = c - obb.semiExt;
    glVertex3f(c[0], c[1], c[2]);
    glVertex3f(p[0], p[1], p[2]);
    // Seven edges of the axis-aligned box, walking +x, +y, -x, +z, +x, -y, -x.
    const int axes[7] = {0, 1, 0, 2, 0, 1, 0};
    const float signs[7] = {1, 1, -1, 1, 1, -1, -1};
    for (int e = 0; e < 7; ++e) {
        // GL_LINES pairs up vertices, so each edge sends its start and its end. After the seven
        // steps x and y are back at the lower corner and z is at the upper one, from where the
        // last line runs to orCenter.
        glVertex3f(p[0], p[1], p[2]);
        p[axes[e]] += signs[e] * size[axes[e]];
        glVertex3f(p[0], p[1], p[2]);
    }
    glVertex3f(p[0], p[1], p[2]);
    glVertex3f(obb.orCenter[0], obb.orCenter[1], obb.orCenter[2]);
    glEnd();
}

}  // namespace modifier
