#pragma once
// The heights at which one ray enters and leaves the pieces of an extruded
// profile (convex parts and circular segments), merged into the intervals
// the tool occupies on that ray.

#include <cstddef>
#include <vector>

#include <Eigen/Core>

#include "simulation/DexelData.h"

namespace modifier {

// One boundary crossing: the height, the node normal to use when the tool's
// material starts or ends here, and the change of cover: +1 where the ray
// enters a piece that adds material or leaves one that removes it, -1 for
// the reverse.
struct SolutionSkew {
    float t;
    Eigen::Vector3f normal;
    int weight;
};

// Whether crossing a comes before b along the ray: the lower height first
// and, at equal heights, the larger change of cover (entries first, so that a
// piece starting where its neighbour ends never opens a gap).
inline bool crossingFirst(const SolutionSkew& a, const SolutionSkew& b) {
    return a.t < b.t || (a.t == b.t && a.weight > b.weight);
}

// Sorts the crossings by crossingFirst into the order std::sort gives them,
// also where the comparison ties or cannot order (heights that are not
// numbers).
void sortCrossings(SolutionSkew* first, SolutionSkew* last);

class SolutionList {
public:
    void clear() { count = 0; }
    // The storage only grows: a list cleared for every ray allocates
    // nothing once it has held the most crossings a ray gives.
    void add(float t, const Eigen::Vector3f& normal, int weight) {
        if (count == solutions.size()) solutions.emplace_back();
        solutions[count++] = {t, normal, weight};
    }
    bool empty() const { return count == 0; }

    // The tool occupies the heights where the summed cover is positive:
    // pieces that share a boundary (a diagonal between convex parts, a chord
    // between a part and a segment) join there, whichever order their
    // crossings come in and even when one ray lies on that boundary. Gaps of
    // at most `tolerance` are closed and pieces of at most `tolerance`
    // dropped. Every interval, shifted by `offset`, goes to the ray as an
    // entry and an exit node with unit normals. True when the ray changed.
    bool updateDexel(Dexel& dexel, float offset, float tolerance) {
        return count == 2 ? updateByOnePiece(dexel, offset, tolerance) : updateMerged(dexel, offset, tolerance);
    }

    // A tool interval on a ray, relative to the offset, with its end normals
    // before they are made unit.
    struct Interval {
        float lo, hi;
        Eigen::Vector3f nLo, nHi;
    };

private:
    // updateDexel for any number of crossings.
    bool updateMerged(Dexel& dexel, float offset, float tolerance);
    // updateDexel for the two crossings of a single piece.
    bool updateByOnePiece(Dexel& dexel, float offset, float tolerance);
    // Subtracts the interval, shifted by offset, with its walk from `start`.
    static bool remove(Dexel& dexel, float offset, const Interval& iv, DexelData::SpanStart& start);

    std::vector<SolutionSkew> solutions;  // the first `count` are in use
    std::size_t count = 0;
    std::vector<Interval> merged;
};

}  // namespace modifier
