#pragma once
// The STEP program's shape walk: names from label tags, colours from style
// tags. The colour of the last shape with a colour tag that the walk met
// stays in force for everything walked after it (later siblings and later
// roots too), and faces of solids and shells take that colour rather than
// their own.

#include <vector>

#include "converter/ShapeWalk.h"

class ShapeGroup : public ShapeWalk {
public:
    explicit ShapeGroup(const ConversionParams* params);

    // The tags carrying style colours.
    std::vector<ShapeTag>& getColorTags() { return colorTags; }

    // The colour of the first colour tag that matches the shape is copied
    // into color; without a match color is left as it is.
    void findColor(const TopoDS_Shape& shape, geom::Color& color);

protected:
    void startColors() override;
    void enterShape(const TopoDS_Shape& shape) override;
    geom::Color faceColor(const TopoDS_Face& face) override;
    geom::Color ownColor(const TopoDS_Shape& face) override;

private:
    std::vector<ShapeTag> colorTags;
    ShapeTagIndex colorIndex{colorTags};
    geom::Color currentColor;  // black until process() starts
};
