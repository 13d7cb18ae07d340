#include "simulation/tools/SolutionList.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "simulation/DexelData.h"

namespace modifier {

bool SolutionList::updateDexel(Dexel& dexel, float offset, float tolerance) {
    // At equal heights entries come first, so that a piece starting where
    // its neighbour ends never opens a gap.
    std::sort(solutions.begin(), solutions.end(), [](const SolutionSkew& a, const SolutionSkew& b) {
        return a.t < b.t || (a.t == b.t && a.weight > b.weight);
    });
    merged.clear();
    int cover = 0;
    const SolutionSkew* start = nullptr;
    for (const SolutionSkew& s : solutions) {
        const int before = cover;
        cover += s.weight;
        if (before <= 0 && cover > 0) {
            start = &s;
        } else if (before > 0 && cover <= 0 && start) {
            if (!merged.empty() && start->t - merged.back().hi <= tolerance) {
                merged.back().hi = s.t;
                merged.back().nHi = s.normal;
            } else {
                merged.push_back({start->t, s.t, start->normal, s.normal});
            }
            start = nullptr;
        }
    }

    constexpr float big = std::numeric_limits<float>::max();
    const auto kept = [&](const Interval& iv) {
        return iv.hi - iv.lo > tolerance && iv.lo > -big && iv.hi < big;
    };
    // One walk from the head settles the span of all the intervals; each
    // interval's walk then begins where the span first changes the ray.
    float lowest = big, highest = -big;
    for (const Interval& iv : merged) {
        if (!kept(iv)) continue;
        lowest = std::min(lowest, iv.lo);
        highest = std::max(highest, iv.hi);
    }
    if (!(lowest <= highest)) return false;
    DexelData::SpanStart span;
    if (!dexel.data->wouldChange(offset + lowest, offset + highest, span)) return false;
    bool changed = false;
    for (const Interval& iv : merged) {
        if (!kept(iv)) continue;
        DexelData::SpanStart start;
        if (!dexel.data->wouldChange(offset + iv.lo, offset + iv.hi, span, start)) continue;  // before normalising
        DexelNode entry;
        entry.height = offset + iv.lo;
        entry.normal = iv.nLo.normalized();
        DexelNode exit;
        exit.height = offset + iv.hi;
        exit.normal = iv.nHi.normalized();
        if (dexel.data->update(entry, exit, dexel, start)) changed = true;
    }
    return changed;
}

}  // namespace modifier
