#pragma once
// A rhombus prism tool: b|x| + a|y| <= ab, 0 <= z <= 2c in its own frame. It
// never sweeps: every step cuts it at its current pose.

#include <memory>

#include "simulation/tools/Tool.h"
#include "simulation/tools/RhombusCutter.h"

namespace parametric {
class JRhombus;
}

namespace modifier {

class RhombusTool : public Tool {
public:
    RhombusTool(float a, float b, float c);

    // The tool of the shape; null, with a log line, for sizes that are not
    // finite and positive.
    static std::unique_ptr<Tool> fromShape(const parametric::JRhombus& shape, float precision);

    void cut(WorkPiece& piece, const matrix::Transform& rel, const matrix::Transform& motion) override;

    RhombusCutter cutter;
};

}  // namespace modifier
