#pragma once
// The material of an indexed face set: the IFS files the converters write
// and the model files the library's reader reads store it alike.

#include "geometry/Color.h"

struct FaceMaterial {
    geom::Color ambient{0.2f, 0.2f, 0.2f};
    geom::Color diffuse{0.8f, 0.8f, 0.8f};
    geom::Color specular{0.0f, 0.0f, 0.0f};
    geom::Color emission{0.0f, 0.0f, 0.0f};
    int flags = 0;
    float shininess = 0.0f;
};

// A material with the defaults above.
inline const FaceMaterial DEFAULT_FACE_MATERIAL{};
