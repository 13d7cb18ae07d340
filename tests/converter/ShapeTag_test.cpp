// Tag lookup: first match in list order by underlying shape, whatever the
// location and orientation, also for tags appended between lookups.
#include <gtest/gtest.h>

#include <TopExp_Explorer.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <vector>

#include "ConverterTestSupport.h"
#include "converter/ShapeTag.h"

using namespace convtest;

namespace {

const ShapeTag* linearFind(const std::vector<ShapeTag>& tags, const TopoDS_Shape& shape) {
    const auto it = std::find_if(tags.begin(), tags.end(), ShapeTagMatch{shape});
    return it == tags.end() ? nullptr : &*it;
}

}  // namespace

TEST(ShapeTagIndex, AgreesWithTheMatchPredicate) {
    const TopoDS_Shape box = makeBox(0, 0, 0, 1, 1, 1);
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next()) faces.push_back(it.Current());
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(3, 0, 0));
    const TopoDS_Shape movedFace = faces[2].Moved(TopLoc_Location(shift));
    const TopoDS_Shape reversedFace = faces[3].Reversed();

    std::vector<ShapeTag> tags;
    tags.emplace_back(faces[0], "a", geom::Color());
    tags.emplace_back(movedFace, "b", geom::Color());
    tags.emplace_back(faces[0], "c", geom::Color());  // second tag of the same face: never found
    ShapeTagIndex index(tags);
    EXPECT_EQ(index.find(faces[3]), nullptr);
    tags.emplace_back(reversedFace, "d", geom::Color());  // appended after a lookup

    const std::vector<TopoDS_Shape> queries = {faces[0], faces[0].Reversed(), faces[2], movedFace,
                                               faces[3], faces[1],            box,      TopoDS_Shape()};
    for (const TopoDS_Shape& query : queries) {
        const ShapeTag* expected = linearFind(tags, query);
        EXPECT_EQ(index.find(query), expected);
    }
    EXPECT_EQ(index.find(faces[0])->name, "a");
    EXPECT_EQ(index.find(faces[2])->name, "b");
    EXPECT_EQ(index.find(faces[3])->name, "d");

    tags.clear();  // a list that shrank is indexed anew
    EXPECT_EQ(index.find(faces[0]), nullptr);
}
