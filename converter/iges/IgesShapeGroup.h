#pragma once
// The IGES program's shape walk: one tag list carries both the entity names
// and the entity colours, and there is no inherited colour: every face set
// takes the colour of its own face's tag, or the default colour, whatever
// the colour of its solid, shell or compound.

#include "converter/ShapeWalk.h"

class IgesShapeGroup : public ShapeWalk {
public:
    explicit IgesShapeGroup(const ConversionParams* params);

    // The colour of the first tag that matches the shape, else the default
    // colour. Always sets color.
    void findColor(const TopoDS_Shape& shape, geom::Color& color);

protected:
    void enterShape(const TopoDS_Shape& shape) override;
    geom::Color faceColor(const TopoDS_Face& face) override;
    geom::Color ownColor(const TopoDS_Shape& face) override;
};
