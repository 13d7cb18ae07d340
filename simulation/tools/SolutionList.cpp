#include "simulation/tools/SolutionList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "simulation/DexelData.h"

namespace modifier {

namespace {

constexpr float kBig = std::numeric_limits<float>::max();

// Whether a merged interval goes to the ray: longer than the tolerance, its
// ends bounded.
bool keeps(const SolutionList::Interval& iv, float tolerance) {
    return iv.hi - iv.lo > tolerance && iv.lo > -kBig && iv.hi < kBig;
}

}  // namespace

void sortCrossings(SolutionSkew* first, SolutionSkew* last) {
    // Up to 16 elements std::sort is this insertion sort, step for step.
    if (last - first > 16) {
        std::sort(first, last, crossingFirst);
        return;
    }
    if (first == last) return;
    for (SolutionSkew* i = first + 1; i < last; ++i) {
        const SolutionSkew value = *i;
        if (crossingFirst(value, *first)) {
            std::move_backward(first, i, i + 1);
            *first = value;
            continue;
        }
        SolutionSkew* hole = i;
        for (SolutionSkew* next = i - 1; crossingFirst(value, *next); --next) {
            *hole = *next;
            hole = next;
        }
        *hole = value;
    }
}

bool SolutionList::updateMerged(Dexel& dexel, float offset, float tolerance) {
    sortCrossings(solutions.data(), solutions.data() + count);
    merged.clear();
    int cover = 0;
    const SolutionSkew* start = nullptr;
    for (std::size_t k = 0; k < count; ++k) {
        const SolutionSkew& s = solutions[k];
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

    const auto kept = [&](const Interval& iv) { return keeps(iv, tolerance); };
    // One walk from the head settles the span of all the intervals; each
    // interval's walk then begins where the span first changes the ray.
    float lowest = kBig, highest = -kBig;
    const Interval* only = nullptr;  // the one interval kept, if just one is
    std::size_t keptCount = 0;
    for (const Interval& iv : merged) {
        if (!kept(iv)) continue;
        lowest = std::min(lowest, iv.lo);
        highest = std::max(highest, iv.hi);
        only = &iv;
        ++keptCount;
    }
    if (!(lowest <= highest)) return false;
    DexelData::SpanStart span;
    if (!dexel.data->wouldChange(offset + lowest, offset + highest, span)) return false;
    // A lone interval is the span: its walk would stop at the span's place.
    if (keptCount == 1) return remove(dexel, offset, *only, span);
    bool changed = false;
    for (const Interval& iv : merged) {
        if (!kept(iv)) continue;
        DexelData::SpanStart start;
        if (!dexel.data->wouldChange(offset + iv.lo, offset + iv.hi, span, start)) continue;  // before normalising
        if (remove(dexel, offset, iv, start)) changed = true;
    }
    return changed;
}

bool SolutionList::remove(Dexel& dexel, float offset, const Interval& iv, DexelData::SpanStart& start) {
    DexelNode entry;
    entry.height = offset + iv.lo;
    entry.normal = iv.nLo.normalized();
    DexelNode exit;
    exit.height = offset + iv.hi;
    exit.normal = iv.nHi.normalized();
    return dexel.data->update(entry, exit, dexel, start);
}

bool SolutionList::updateByOnePiece(Dexel& dexel, float offset, float tolerance) {
    // The crossings sorted; then what the merge makes of them: an interval
    // when the first raises the cover above zero and the second drops it
    // back, which the ray gets when it is kept.
    if (crossingFirst(solutions[1], solutions[0])) std::swap(solutions[0], solutions[1]);
    const SolutionSkew& a = solutions[0];
    const SolutionSkew& b = solutions[1];
    if (!(a.weight > 0 && a.weight + b.weight <= 0)) return false;
    const Interval iv{a.t, b.t, a.normal, b.normal};
    if (!keeps(iv, tolerance)) return false;
    DexelData::SpanStart span;
    if (!dexel.data->wouldChange(offset + iv.lo, offset + iv.hi, span)) return false;
    return remove(dexel, offset, iv, span);
}

}  // namespace modifier
