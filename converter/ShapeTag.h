#pragma once
// Names and colours attached to transferred CAD shapes, and their lookup.

#include <TopoDS_Shape.hxx>
#include <TopoDS_TShape.hxx>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/Color.h"

struct ShapeTag {
    ShapeTag(const TopoDS_Shape& shape_, const std::string& name_, const geom::Color& color_)
        : shape(shape_), name(name_), color(color_) {}

    TopoDS_Shape shape;  // with its location and orientation
    std::string name;
    geom::Color color;
};

// A tag matches a shape when both stand on the same topological entity,
// whatever their location and orientation.
struct ShapeTagMatch {
    const TopoDS_Shape& shape;
    bool operator()(const ShapeTag& tag) const { return tag.shape.IsSame(shape) || tag.shape.IsPartner(shape); }
};

// Finds the first tag of a list (in list order) that matches a shape, in
// constant time: the tags are indexed by their underlying entity. The list is
// read through a reference and may grow between lookups; tags appended since
// the last lookup are indexed then. A list that shrank is indexed anew.
class ShapeTagIndex {
public:
    explicit ShapeTagIndex(const std::vector<ShapeTag>& tags);

    // The first matching tag, or null.
    const ShapeTag* find(const TopoDS_Shape& shape);

private:
    const std::vector<ShapeTag>& tags;
    std::size_t indexed = 0;
    std::unordered_map<const TopoDS_TShape*, std::size_t> first;
};
