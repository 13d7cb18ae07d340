/*
 * Answers the shape walk's colour questions from tags: faceColor and ownColor both end in
 * findColor, so the two agree for the same face.
 */
#include "converter/iges/IgesShapeGroup.h"

IgesShapeGroup::IgesShapeGroup(const ConversionParams* params_) : ShapeWalk(params_) {}

void IgesShapeGroup::findColor(const TopoDS_Shape& shape, geom::Color& color) {
    const ShapeTag* tag = findTag(shape);
    color = tag != nullptr ? tag->color : params->defaultColor;
}

void IgesShapeGroup::enterShape(const TopoDS_Shape&) {}

geom::Color IgesShapeGroup::faceColor(const TopoDS_Face& face) { return ownColor(face); }

geom::Color IgesShapeGroup::ownColor(const TopoDS_Shape& face) {
    geom::Color color;
    findColor(face, color);
    return color;
}
