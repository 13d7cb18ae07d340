/*
 * Maps each entity to the position of its first tag; positions, unlike pointers, stay valid when
 * the growing list moves its tags.
 */
#include "converter/ShapeTag.h"

ShapeTagIndex::ShapeTagIndex(const std::vector<ShapeTag>& tags_) : tags(tags_) {}

const ShapeTag* ShapeTagIndex::find(const TopoDS_Shape& shape) {
    if (tags.size() < indexed) {
        first.clear();
        indexed = 0;
    }
    // emplace() leaves an existing entry alone, so the earliest tag wins.
    for (; indexed < tags.size(); ++indexed) first.emplace(tags[indexed].shape.TShape().get(), indexed);
    const auto it = first.find(shape.TShape().get());
    return it == first.end() ? nullptr : &tags[it->second];
}
