#pragma once
// The diagnostic lines a surface rebuild writes about the piece's spacing.
// Formatting them (the spacing vector's column widths above all) costs more
// than rebuilding a cell, so the text is kept and written again while the
// spacing and the log's number format stay the same.

#include <ios>
#include <locale>
#include <ostream>
#include <string>

#include <Eigen/Core>

namespace modifier {

class SpacingLog {
public:
    // Writes "m_delta=" and the spacing vector, then the grid_delta_x, _y
    // and _z lines, each line ended and the log flushed, exactly as the
    // stream would format them itself.
    void write(std::ostream& log, const Eigen::Vector3f& spacing);

private:
    // Whether text_ was made for this spacing and the log's format.
    bool fits(const std::ostream& log, const Eigen::Vector3f& spacing) const;

    bool made_ = false;
    Eigen::Vector3f spacing_ = Eigen::Vector3f::Zero();
    std::ios_base::fmtflags flags_{};
    std::streamsize precision_ = 0;
    std::streamsize width_ = 0;
    char fill_ = ' ';
    std::locale locale_;
    std::string text_;
};

}  // namespace modifier
