/*
 * Turns the roots of a group into scene nodes with triangulated face sets. process() gathers
 * single faces for sewing and sends everything else through processShape(), which hands compounds,
 * shells and solids to their own methods; these come back to it for nested parts. Meshing has to
 * precede triangulate(), which only reads the triangulation stored on a face. Colours come from
 * overridable methods called during the walk, so the order of the walk matters to a subclass that
 * carries a colour along.
 */
#include "converter/ShapeWalk.h"

#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <IMeshTools_Parameters.hxx>
#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <Standard_Type.hxx>
#include <Poly_Triangulation.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <iostream>
#include <memory>
#include <unordered_map>
#include <utility>

#include "converter/CadSignals.h"
#include "converter/HeapPolicy.h"

namespace {

const char* const UNKNOWN_NAME = "UNKNOWN";

// Tolerance of the inside-out test of a stand-alone shell and of a sewn one.
constexpr double SHELL_CLASSIFY_TOLERANCE = 0.1;
constexpr double SEWN_SHELL_CLASSIFY_TOLERANCE = 0.0001;
// Normals no longer than this are replaced by +z.
constexpr double MIN_NORMAL_LENGTH = 1e-5;

// True when the point at infinity lies inside the solid bounded by the shell,
// that is, when the shell's faces point inward.
bool isInsideOut(const TopoDS_Shape& shell, double tolerance) {
    BRepBuilderAPI_MakeSolid makeSolid(TopoDS::Shell(shell));
    BRepClass3d_SolidClassifier classifier;
    classifier.Load(makeSolid.Solid());
    classifier.PerformInfinitePoint(tolerance);
    return classifier.State() == TopAbs_IN;
}

// RAII setter of a flag, restoring its value on leaving the scope.
class FlagScope {
public:
    // The old value is saved in the initialiser list, before the body overwrites the flag, so
    // nested scopes restore their values in turn, also when an exception leaves them.
    FlagScope(bool& flag_, bool value) : flag(flag_), saved(flag_) { flag = value; }
    ~FlagScope() { flag = saved; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag;
    bool saved;
};

}  // namespace

ShapeWalk::ShapeWalk(const ConversionParams* params_) : params(params_) {}

ShapeWalk::~ShapeWalk() = default;

// The name is overwritten in either case, with UNKNOWN when no tag matches.
void ShapeWalk::findName(const TopoDS_Shape& shape, std::string& name) {
    const ShapeTag* tag = findTag(shape);
    name = tag != nullptr ? tag->name : UNKNOWN_NAME;
}

// Faces among the roots are set aside and sewn together at the end, so their node comes after
// those of the other roots. They bypass enterShape() and leave a running colour unchanged. A root
// must not be null, because its type is asked before processShape() could test it.
void ShapeWalk::process() {
    startColors();
    std::unique_ptr<SceneNode> result(new SceneNode(""));
    Handle(TopTools_HSequenceOfShape) faces = new TopTools_HSequenceOfShape();
    for (const TopoDS_Shape& root : roots) {
        if (root.ShapeType() == TopAbs_FACE)
            faces->Append(root);
        else
            processShape(root, true, result.get());
    }
    if (!faces->IsEmpty()) result->getChildren().push_back(sewFaces(faces));
    node = result.release();
}

void ShapeWalk::processShape(const TopoDS_Shape& shape, bool collect, SceneNode* parent) {
    // A sewing without a result passes a null shape, and its node then stays empty.
    if (shape.IsNull()) return;
    enterShape(shape);
    switch (shape.ShapeType()) {
        case TopAbs_FACE:
            if (FaceSet* faceSet = processFace(TopoDS::Face(shape))) parent->getFaceSets().push_back(faceSet);
            break;
        case TopAbs_COMPOUND:
            parent->getChildren().push_back(processCompound(shape, collect));
            break;
        case TopAbs_SHELL:
            parent->getChildren().push_back(processShell(shape));
            break;
        case TopAbs_SOLID:
            parent->getChildren().push_back(processSolid(shape));
            break;
        default:  // compound solids, wires, edges, vertices
            break;
    }
}

// With collect set, the faces directly in this compound are sewn with each other; a nested
// compound gets the same flag and sews its own faces separately. The sewn node follows the nodes
// of the other parts.
SceneNode* ShapeWalk::processCompound(const TopoDS_Shape& compound, bool collect) {
    std::string name;
    findName(compound, name);
    std::unique_ptr<SceneNode> result(new SceneNode(name));
    Handle(TopTools_HSequenceOfShape) faces = new TopTools_HSequenceOfShape();
    // The two flags combine the compound's orientation and location with those of each part, so
    // parts arrive already placed.
    for (TopoDS_Iterator it(compound, true, true); it.More(); it.Next()) {
        const TopoDS_Shape& part = it.Value();
        if (collect && part.ShapeType() == TopAbs_FACE)
            faces->Append(part);
        else
            processShape(part, collect, result.get());
    }
    if (!faces->IsEmpty()) result->getChildren().push_back(sewFaces(faces));
    return result.release();
}

SceneNode* ShapeWalk::processSolid(const TopoDS_Shape& solid) {
    // The solid is meshed as a whole before the descent, so faces that share an edge also share
    // its subdivision, and the shells below need no meshing of their own.
    mesh(solid);
    std::string name;
    findName(solid, name);
    std::unique_ptr<SceneNode> result(new SceneNode(name));
    const FlagScope inSolid(insideSolid, true);
    processParts(solid, result.get());
    return result.release();
}

SceneNode* ShapeWalk::processShell(const TopoDS_Shape& shell) {
    // Turning this copy leaves the caller's shape as it was, but both share the same faces, so the
    // mesh is stored on those.
    TopoDS_Shape oriented = shell;
    if (!insideSolid) {
        turnOutward(oriented, SHELL_CLASSIFY_TOLERANCE);
        mesh(oriented);
    }
    // A shell of a solid is oriented by its solid (the void shell of a hollow
    // solid rightly has the point at infinity on its inner side), and it was
    // meshed with its solid, with the same parameters.

    std::string name;
    findName(shell, name);
    std::unique_ptr<SceneNode> result(new SceneNode(name));
    processParts(oriented, result.get());
    return result.release();
}

// Faces go straight to processFace() without enterShape(), so a tag on such a face does not change
// the running colour. Other parts take the full route, with collect off because faces below a
// solid or shell are not to be sewn.
void ShapeWalk::processParts(const TopoDS_Shape& shape, SceneNode* parent) {
    for (TopoDS_Iterator it(shape, true, true); it.More(); it.Next()) {
        const TopoDS_Shape& part = it.Value();
        if (part.ShapeType() == TopAbs_FACE) {
            if (FaceSet* faceSet = processFace(TopoDS::Face(part))) parent->getFaceSets().push_back(faceSet);
        } else {
            processShape(part, false, parent);
        }
    }
}

// Sews the faces into one shape and returns a new node owned by the caller. When the result is a
// single shell, each of its faces is traced back to an input face for its colour and name; any
// other result takes the ordinary walk.
SceneNode* ShapeWalk::sewFaces(const Handle(TopTools_HSequenceOfShape)& faces) {
    BRepBuilderAPI_Sewing sewing(params->sewingTolerance, true, params->sewingDegenerated, params->sewingCutFree,
                                 params->sewingNonManifold);
    const int count = faces->Length();
    std::vector<geom::Color> colors;
    colors.reserve(static_cast<std::size_t>(count));
    for (int k = 1; k <= count; ++k) {
        // Colours are read from the input faces, since sewing may replace a face by a new entity
        // that no tag refers to.
        colors.push_back(ownColor(faces->Value(k)));
        sewing.Add(faces->Value(k));
    }
    const Handle(converter::HeapWatch) watch = new converter::HeapWatch();
    underCadSignals([&] { sewing.Perform(watch->Start()); });
    TopoDS_Shape sewn = sewing.SewedShape();

    if (sewn.IsNull() || sewn.ShapeType() != TopAbs_SHELL) {
        std::unique_ptr<SceneNode> result(new SceneNode(""));
        // With collect off, faces in a compound returned by the sewing are not gathered and sewn
        // again, which could recurse without end.
        processShape(sewn, false, result.get());
        return result.release();
    }

    // Input face of every final face, the first one in sequence order.
    std::unordered_map<const TopoDS_TShape*, int> inputOf;
    for (int k = 1; k <= count; ++k) {
        const TopoDS_Shape& face = faces->Value(k);
        // A face changed by the sewing is represented by its replacement, an unchanged one by
        // itself. The key is the underlying entity, because orientation and location may differ
        // when the face is met in the shell.
        const TopoDS_Shape& final = sewing.IsModified(face) ? sewing.Modified(face) : face;
        inputOf.emplace(final.TShape().get(), k);
    }

    // The turn must come before the loop below: the iterator passes the shell's orientation on to
    // its faces, and triangulate() takes the winding from there.
    turnOutward(sewn, SEWN_SHELL_CLASSIFY_TOLERANCE);
    mesh(sewn);
    std::string name;
    findName(sewn, name);
    std::unique_ptr<SceneNode> result(new SceneNode(name));
    for (TopoDS_Iterator it(sewn, true, true); it.More(); it.Next()) {
        const TopoDS_Shape& part = it.Value();
        if (part.ShapeType() != TopAbs_FACE) continue;
        const auto input = inputOf.find(part.TShape().get());
        const bool known = input != inputOf.end();
        // The face's tags are those of the face it was sewn from.
        const TopoDS_Face& face = TopoDS::Face(part);
        // The sequence counts from 1 and the vector from 0: input face 3 has its colour in
        // colors[2] and its shape in Value(3).
        FaceSet* faceSet = known ? triangulate(face, colors[input->second - 1], faces->Value(input->second))
                                 : triangulate(face, params->defaultColor, part);
        if (faceSet != nullptr) result->getFaceSets().push_back(faceSet);
    }
    return result.release();
}

FaceSet* ShapeWalk::processFace(const TopoDS_Face& face) { return triangulate(face, faceColor(face), face); }

// Copies the stored triangulation of a face into a new face set owned by the caller. Null means
// that the face carries no triangulation, and callers then add nothing.
FaceSet* ShapeWalk::triangulate(const TopoDS_Face& face, const geom::Color& color, const TopoDS_Shape& nameSource) {
    converter::releaseHeapWhenGrowing();
    TopLoc_Location location;
    const Handle(Poly_Triangulation)& triangulation = BRep_Tool::Triangulation(face, location);
    if (triangulation.IsNull()) return nullptr;
    const bool reversed = face.Orientation() == TopAbs_REVERSED;

    std::unique_ptr<FaceSet> faceSet(new FaceSet());
    faceSet->material.diffuse = color;
    findName(nameSource, faceSet->name);

    // This class already applies the face's location and reverses the normal of a reversed face.
    // The normals below therefore need neither, while the positions and the winding are corrected
    // by hand.
    BRepGProp_Face surface(face);
    const int nodeCount = triangulation->NbNodes();
    const bool hasUV = triangulation->HasUVNodes();
    const bool moved = !location.IsIdentity();
    const gp_Trsf transformation = location.Transformation();
    faceSet->coordinates.resize(static_cast<std::size_t>(nodeCount));
    faceSet->normals.resize(static_cast<std::size_t>(nodeCount));
    for (int i = 1; i <= nodeCount; ++i) {
        gp_Pnt position = triangulation->Node(i);
        if (moved) position.Transform(transformation);
        gp_Vec normal(0.0, 0.0, 0.0);
        if (hasUV) {
            const gp_Pnt2d uv = triangulation->UVNode(i);
            gp_Pnt onSurface;
            surface.Normal(uv.X(), uv.Y(), onSurface, normal);
        }
        // The length is zero without UV nodes, and also where the surface derivatives degenerate,
        // as at the apex of a cone. Normalizing such a vector would fail, so +z stands in.
        if (normal.Magnitude() > MIN_NORMAL_LENGTH)
            normal.Normalize();
        else
            normal.SetCoord(0.0, 0.0, 1.0);
        const std::size_t at = static_cast<std::size_t>(i - 1);
        faceSet->coordinates[at].set(static_cast<float>(position.X()), static_cast<float>(position.Y()),
                                     static_cast<float>(position.Z()));
        faceSet->normals[at].set(static_cast<float>(normal.X()), static_cast<float>(normal.Y()),
                                 static_cast<float>(normal.Z()));
    }

    const int triangleCount = triangulation->NbTriangles();
    faceSet->faces.resize(static_cast<std::size_t>(triangleCount));
    for (int j = 1; j <= triangleCount; ++j) {
        int a = 0;
        int b = 0;
        int c = 0;
        triangulation->Triangle(j).Get(a, b, c);
        // Swapping two corners reverses the winding to agree with the reversed normal. Nodes (1,
        // 2, 3) become indices 0, 1, 2 on a forward face and 2, 1, 0 on a reversed one. Each node
        // has one normal, so both indices are equal; the texture index stays 0 as no texture
        // coordinates are filled.
        if (reversed) std::swap(a, c);
        faceSet->faces[static_cast<std::size_t>(j - 1)] = {{a - 1, a - 1, 0}, {b - 1, b - 1, 0}, {c - 1, c - 1, 0}};
    }
    return faceSet.release();
}

void ShapeWalk::turnOutward(TopoDS_Shape& shell, double tolerance) {
    bool insideOut = false;
    try {
        insideOut = underCadSignals([&] { return isInsideOut(shell, tolerance); });
    } catch (const Standard_Failure& failure) {
        // A damaged shell: the classification fails, the shell stays as the
        // file gives it, and the rest of the model is converted.
        std::string name;
        findName(shell, name);
        std::cerr << "Warning: shell " << name << " keeps its orientation: testing it failed ("
                  << failure.DynamicType()->Name() << ")" << std::endl;
    }
    // Reversing changes only the orientation held by this shape object, not the shared faces.
    if (insideOut) shell.Reverse();
}

void ShapeWalk::mesh(const TopoDS_Shape& shape) const {
    // The parameters the mesher's plain form sets, and nothing else; the
    // progress indicator only watches the heap.
    IMeshTools_Parameters parameters;
    parameters.Deflection = params->meshDeflection;
    parameters.Angle = params->meshAngle;
    parameters.Relative = params->meshRelative;
    const Handle(converter::HeapWatch) watch = new converter::HeapWatch();
    // The mesher stores its triangles on the shared faces, so a const shape suffices and the
    // mesher object can be dropped at once.
    underCadSignals([&] { const BRepMesh_IncrementalMesh mesher(shape, parameters, watch->Start()); });
}
