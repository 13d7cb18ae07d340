#pragma once
// The parameters of one conversion, filled from the command line.

#include "geometry/Color.h"

struct ConversionParams {
    float meshDeflection = 0.1f;   // linear deflection of the mesher
    float meshAngle = 0.5f;        // angular deflection of the mesher
    bool meshRelative = false;     // deflection relative to each edge's size
    float sewingTolerance = 0.1f;
    bool sewingNonManifold = false;
    bool sewingDegenerated = false;  // sewing analyses degenerated shapes
    bool sewingCutFree = false;      // sewing cuts free edges
    geom::Color defaultColor{0.5f, 0.5f, 0.5f};  // faces that get no other colour
    bool readNamesAndColors = true;  // collect name and colour tags
};
