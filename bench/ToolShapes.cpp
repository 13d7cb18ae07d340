/*
 * Builds a solid for a kind number, directly for the five primitives and from a 2D outline for the
 * rest. Outlines are chained segment by segment, each starting where the previous one ended, then
 * extruded or revolved. The kind number also indexes the name table, so the table and the switch
 * must keep the same order.
 */
#include "bench/ToolShapes.h"

#include "geometry/J2DArc.h"
#include "geometry/J2DLine.h"
#include "geometry/JParametric.h"

namespace benchtools {

using parametric::J2DLine;
using parametric::J2DProfileList;

const char* const kToolKindNames[kToolKinds] = {"box",       "cylinder", "cone",     "sphere",
                                                "rhombus",   "extrusion", "ballnose", "bullnose"};

namespace {

void line(J2DProfileList& p, float x0, float y0, float x1, float y1) {
    const parametric::J2DPoint from(x0, y0), to(x1, y1);
    p.append(std::make_unique<J2DLine>(from, to));
}

}  // namespace

std::unique_ptr<parametric::JParametric> toolShape(std::size_t kind, float r) {
    J2DProfileList profile;
    switch (kind) {
        case 0: return std::make_unique<parametric::JBox>(r, 0.6f * r, 2 * r);
        case 1: return std::make_unique<parametric::JCylinder>(r, 6 * r);
        case 2: return std::make_unique<parametric::JCone>(r, 2 * r);
        case 3: return std::make_unique<parametric::JSphere>(r);
        case 4: return std::make_unique<parametric::JRhombus>(1.2f * r, 0.8f * r, 3 * r);
        case 5:
            // A triangle.
            line(profile, -r, -r, r, -r);
            line(profile, r, -r, 0, r);
            // Ends on the first point, which closes the outline; the revolved outlines instead
            // start and end on the axis, x = 0.
            line(profile, 0, r, -r, -r);
            return std::make_unique<parametric::JExtrusion>(profile, 6 * r);
        case 6: return ballnoseShape(r, 6 * r);
        // Kind 7, and also any larger number.
        default:
            // A flat end with a corner arc of a third of the radius.
            line(profile, 0, 0, r / 1.5f, 0);
            // With r = 3 the arc runs from (2, 0) to (3, 1) about (2, 1), and the wall then rises
            // to (3, 18).
            profile.append(parametric::J2DArc::build({r / 1.5f, 0}, {r, r / 3}, r / 3, true));
            line(profile, r, r / 3, r, 6 * r);
            line(profile, r, 6 * r, 0, 6 * r);
            return std::make_unique<parametric::JRevolution>(profile);
    }
}

std::unique_ptr<parametric::JParametric> ballnoseShape(float r, float length) {
    J2DProfileList profile;
    profile.append(parametric::J2DArc::build({0, 0}, {r, r}, r, true));
    // The length counts from the tip, so it must exceed r for the shank to rise: r = 3 and length
    // 18 leave 15.
    line(profile, r, r, r, length);
    line(profile, r, length, 0, length);
    return std::make_unique<parametric::JRevolution>(profile);
}

}  // namespace benchtools
