/*
 * Supplies the shape walk with colours from style tags through a running colour: startColors()
 * resets it, and each tagged shape that is entered replaces it. Faces about to be sewn use their
 * own tag or the default instead.
 */
#include "converter/ShapeGroup.h"

ShapeGroup::ShapeGroup(const ConversionParams* params_) : ShapeWalk(params_) {}

void ShapeGroup::findColor(const TopoDS_Shape& shape, geom::Color& color) {
    if (const ShapeTag* tag = colorIndex.find(shape)) color = tag->color;
}

void ShapeGroup::startColors() { currentColor = params->defaultColor; }

void ShapeGroup::enterShape(const TopoDS_Shape& shape) { findColor(shape, currentColor); }

geom::Color ShapeGroup::faceColor(const TopoDS_Face&) { return currentColor; }

geom::Color ShapeGroup::ownColor(const TopoDS_Shape& face) {
    geom::Color color = params->defaultColor;
    findColor(face, color);
    return color;
}
