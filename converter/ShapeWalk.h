#pragma once
// The walk that turns one group of transferred root shapes into a scene
// subtree: compounds, solids, shells and faces; meshing, outward orientation
// of stand-alone shells, sewing of loose faces, and one face set per meshed
// face. How faces get their colours is left to the derived class (the STEP
// and IGES programs differ only there).

#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <string>
#include <vector>

#include "converter/ConversionParams.h"
#include "converter/SceneNode.h"
#include "converter/ShapeTag.h"
#include "geometry/Color.h"

class ShapeWalk {
public:
    explicit ShapeWalk(const ConversionParams* params);
    // Frees the lists only; the node belongs to whoever took it.
    virtual ~ShapeWalk();
    ShapeWalk(const ShapeWalk&) = delete;
    ShapeWalk& operator=(const ShapeWalk&) = delete;

    // The tags that name shapes.
    std::vector<ShapeTag>& getTags() { return tags; }
    int getRootCount() const { return static_cast<int>(roots.size()); }
    void addRoot(const TopoDS_Shape& shape) { roots.push_back(shape); }
    // The node built by process(); null before.
    SceneNode* getNode() const { return node; }

    // Builds the group's node. Runs once.
    void process();

    // The name of the first tag that matches the shape, else "UNKNOWN".
    void findName(const TopoDS_Shape& shape, std::string& name);

protected:
    // The first tag of getTags() that matches the shape, or null.
    const ShapeTag* findTag(const TopoDS_Shape& shape) { return nameIndex.find(shape); }

    // Colour policy.
    // Called once when process() starts.
    virtual void startColors() {}
    // Called for every shape that processShape dispatches.
    virtual void enterShape(const TopoDS_Shape& shape) = 0;
    // The colour of a face reached from a solid, a shell or processShape.
    virtual geom::Color faceColor(const TopoDS_Face& face) = 0;
    // The colour of a face handed to the sewing: its own tag colour, or the
    // default colour.
    virtual geom::Color ownColor(const TopoDS_Shape& face) = 0;

    void processShape(const TopoDS_Shape& shape, bool collect, SceneNode* parent);
    SceneNode* processCompound(const TopoDS_Shape& compound, bool collect);
    SceneNode* processSolid(const TopoDS_Shape& solid);
    SceneNode* processShell(const TopoDS_Shape& shell);
    SceneNode* sewFaces(const Handle(TopTools_HSequenceOfShape)& faces);
    // A face set, or null when the face has no triangulation.
    FaceSet* processFace(const TopoDS_Face& face);
    // The face set of a meshed face, named after `nameSource` (the face
    // itself, or the input face a sewn face came from).
    FaceSet* triangulate(const TopoDS_Face& face, const geom::Color& color, const TopoDS_Shape& nameSource);

    const ConversionParams* params;

private:
    // Reverses a stand-alone or sewn shell whose faces point inward. A shell
    // that cannot be tested keeps its orientation, with a warning line.
    void turnOutward(TopoDS_Shape& shell, double tolerance);
    void mesh(const TopoDS_Shape& shape) const;
    // Faces of a solid or shell become face sets of its node; every other
    // sub-shape goes through processShape without collecting.
    void processParts(const TopoDS_Shape& shape, SceneNode* node);

    std::vector<ShapeTag> tags;
    std::vector<TopoDS_Shape> roots;
    SceneNode* node = nullptr;
    ShapeTagIndex nameIndex{tags};
    // Set while the parts of a solid are walked: its shells keep the
    // orientation the solid gives them.
    bool insideSolid = false;
};
