// The shape walk's own cost beside the CAD library's: a group of n tagged
// solids (meshed once, before timing) walked into a scene tree and written.
// Lookups are indexed, so the time per face stays flat as n grows.
#include <benchmark/benchmark.h>

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pnt.hxx>

#include <memory>
#include <string>
#include <vector>

#include "converter/IfsWriter.h"
#include "converter/ShapeGroup.h"

namespace {

struct Model {
    TopoDS_Compound compound;
    std::vector<TopoDS_Shape> solids;
    std::vector<TopoDS_Shape> faces;
};

Model makeModel(int n) {
    Model model;
    BRep_Builder builder;
    builder.MakeCompound(model.compound);
    for (int k = 0; k < n; ++k) {
        const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(2.0 * k, 0, 0), 1, 1, 1).Shape();
        model.solids.push_back(box);
        builder.Add(model.compound, box);
        for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next()) model.faces.push_back(it.Current());
    }
    const BRepMesh_IncrementalMesh mesher(model.compound, 0.1, false, 0.5);
    return model;
}

// One name tag per solid and per face, one colour tag per solid.
void tag(ShapeGroup& group, const Model& model, const ConversionParams& params) {
    int k = 0;
    for (const TopoDS_Shape& solid : model.solids) {
        group.getTags().emplace_back(solid, "#" + std::to_string(++k), params.defaultColor);
        group.getColorTags().emplace_back(solid, "", geom::Color(0.1f, 0.2f, 0.3f));
    }
    for (const TopoDS_Shape& face : model.faces)
        group.getTags().emplace_back(face, "#" + std::to_string(++k), params.defaultColor);
}

void BM_WalkTaggedSolids(benchmark::State& state) {
    const Model model = makeModel(static_cast<int>(state.range(0)));
    const ConversionParams params;
    for (auto _ : state) {
        ShapeGroup group(&params);
        tag(group, model, params);
        group.addRoot(model.compound);
        group.process();
        const std::unique_ptr<SceneNode> node(group.getNode());
        benchmark::DoNotOptimize(node.get());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(model.faces.size()));
}
BENCHMARK(BM_WalkTaggedSolids)->RangeMultiplier(4)->Range(64, 4096)->Unit(benchmark::kMillisecond);

void BM_TagLookup(benchmark::State& state) {
    const Model model = makeModel(static_cast<int>(state.range(0)));
    std::vector<ShapeTag> tags;
    for (const TopoDS_Shape& face : model.faces) tags.emplace_back(face, "f", geom::Color());
    ShapeTagIndex index(tags);
    for (auto _ : state)
        for (const TopoDS_Shape& face : model.faces) benchmark::DoNotOptimize(index.find(face));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(model.faces.size()));
}
BENCHMARK(BM_TagLookup)->RangeMultiplier(4)->Range(64, 4096);

}  // namespace
