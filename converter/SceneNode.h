#pragma once
// The converters' scene tree: nodes with a transform, indexed face sets and
// child nodes. Plain value records; nothing here knows about CAD kernels.

#include <string>
#include <vector>

#include "converter/FaceMaterial.h"
#include "geometry/Color.h"

struct Float3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Float3() = default;
    Float3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    void set(float x_, float y_, float z_) {
        x = x_;
        y = y_;
        z = z_;
    }
};

struct Float2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct AxisAngle {
    float x = 0.0f;
    float y = 0.0f;
    float z = 1.0f;
    float angle = 0.0f;
};

// One corner of a face: 0-based indices into the coordinates, the normals and
// the texture coordinates of its face set.
struct CornerIndex {
    int coordIndex = 0;
    int normalIndex = 0;
    int texCoordIndex = 0;
};

// A node's placement. The converters keep the defaults (the identity).
struct NodeTransform {
    Float3 translation{0.0f, 0.0f, 0.0f};
    AxisAngle rotation;
    AxisAngle scaleOrientation;
    Float3 scale{1.0f, 1.0f, 1.0f};
    Float3 center{0.0f, 0.0f, 0.0f};
};

using Face = std::vector<CornerIndex>;

struct FaceSet {
    std::string name;
    std::vector<Float3> coordinates;
    std::vector<Float3> normals;  // one per coordinate
    std::vector<Float2> texCoords;
    std::vector<Face> faces;
    FaceMaterial material;
};

// Owns its face sets and child nodes.
class SceneNode {
public:
    explicit SceneNode(const std::string& name);
    ~SceneNode();
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    std::string& getName() { return name; }
    const std::string& getName() const { return name; }
    std::vector<SceneNode*>& getChildren() { return children; }
    const std::vector<SceneNode*>& getChildren() const { return children; }
    std::vector<FaceSet*>& getFaceSets() { return faceSets; }
    const std::vector<FaceSet*>& getFaceSets() const { return faceSets; }

    NodeTransform transform;

private:
    std::vector<SceneNode*> children;
    std::vector<FaceSet*> faceSets;
    std::string name;
};
