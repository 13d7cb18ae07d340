#include "simulation/DexelData.h"

#include <iostream>

#include "geometry/DiagnosticLog.h"
#include "simulation/Tolerances.h"

namespace modifier {

namespace {

// A node at `height` on the ray origin + axis * height with the face normal
// `normal` and the offset of that face through the node's point; no colour.
DexelNode planeNode(float height, const Eigen::Vector3f& normal, const Eigen::Vector3f& axis,
                    const Eigen::Vector3f& origin) {
    DexelNode n;
    n.height = height;
    n.normal = normal;
    n.d = planeOffset(height, normal, axis, origin);
    return n;
}

// The node a cut writes: the tool's height, its normal turned into the piece
// frame, the offset of the face through the node's point, the tool's colour.
DexelNode cutNode(const DexelNode& tool, const Dexel& dexel) {
    DexelNode n = planeNode(tool.height, turnToPiece(dexel.rotation, tool.normal), dexel.direction, dexel.origin);
    n.color = dexel.color;
    return n;
}

// The new ends of a cut from the tool's nodes, each turned and placed on
// first use.
class ToolEnds {
public:
    ToolEnds(const DexelNode& entry, const DexelNode& exit, const Dexel& dexel)
        : entry_(entry), exit_(exit), dexel_(dexel) {}
    const DexelNode& entry() { return built(entryNode_, entry_); }
    const DexelNode& exit() { return built(exitNode_, exit_); }

private:
    const DexelNode& built(std::optional<DexelNode>& node, const DexelNode& tool) {
        if (!node) node = cutNode(tool, dexel_);
        return *node;
    }
    const DexelNode& entry_;
    const DexelNode& exit_;
    const Dexel& dexel_;
    std::optional<DexelNode> entryNode_, exitNode_;
};

// The new ends of a cut from ends already in the piece frame, each placed
// on the cursor's ray on first use.
class PlacedEnds {
public:
    PlacedEnds(const DexelData::PieceEnds& ends, const Dexel& dexel) : ends_(ends), dexel_(dexel) {}
    const DexelNode& entry() {
        if (!entryBuilt_) entryNode_ = planeNode(ends_.low, ends_.lowNormal, dexel_.direction, dexel_.origin);
        entryBuilt_ = true;
        return entryNode_;
    }
    const DexelNode& exit() {
        if (!exitBuilt_) exitNode_ = planeNode(ends_.high, ends_.highNormal, dexel_.direction, dexel_.origin);
        exitBuilt_ = true;
        return exitNode_;
    }

private:
    const DexelData::PieceEnds& ends_;
    const Dexel& dexel_;
    bool entryBuilt_ = false, exitBuilt_ = false;
    DexelNode entryNode_, exitNode_;
};

void turnAround(DexelNode& n) {
    n.normal = -n.normal;
    n.d = -n.d;
}

void shiftNode(DexelNode& n, float shift, const Eigen::Vector3f& axis) {
    n.height = n.height - shift;
    const float delta = (shift * axis[0]) * n.normal[0] + (shift * axis[1]) * n.normal[1] +
                        (shift * axis[2]) * n.normal[2];
    n.d = n.d + delta;
}

float belowSplit(float h) { return static_cast<float>(static_cast<double>(h) - SPLIT_HALF_GAP); }
float aboveSplit(float h) { return static_cast<float>(static_cast<double>(h) + SPLIT_HALF_GAP); }

}  // namespace

// Delegating: the list is an object of its own before copy() allocates, so
// the destructor frees what a failed copy allocated.
DexelData::DexelData(const DexelData& other) : DexelData() { copy(other); }

DexelData::~DexelData() { clear(); }

void DexelData::clear() {
    while (DexelSegment* s = head_) {
        head_ = s->next;
        delete s;
    }
}

std::size_t DexelData::size() const {
    std::size_t n = 0;
    for (const DexelSegment* s = head_; s; s = s->next) ++n;
    return n;
}

DexelSegment** DexelData::tailLink() {
    DexelSegment** link = &head_;
    while (*link) link = &(*link)->next;
    return link;
}

void DexelData::moveTail(DexelSegment** from, DexelData& out, float shift, const Eigen::Vector3f& axis) {
    DexelSegment* moved = *from;
    if (!moved) return;
    *out.tailLink() = moved;
    *from = nullptr;
    shiftChain(moved, shift, axis);
}

void DexelData::shiftChain(DexelSegment* s, float shift, const Eigen::Vector3f& axis) {
    for (; s; s = s->next) {
        shiftNode(s->m_lower, shift, axis);
        shiftNode(s->m_upper, shift, axis);
    }
}

void DexelData::shift(float shift, const Eigen::Vector3f& axis) { shiftChain(head_, shift, axis); }

void DexelData::moveHead(DexelSegment** end, DexelData& out) {
    if (end == &head_) return;
    DexelSegment* rest = *end;
    *end = nullptr;
    *out.tailLink() = head_;
    head_ = rest;
}

void DexelData::init(const DexelNode& lower, const DexelNode& upper) {
    *tailLink() = new DexelSegment(lower, upper);
}

DexelData::PieceEnds::PieceEnds(const DexelNode& entry, const DexelNode& exit, const Dexel& dexel)
    : low(entry.height),
      high(exit.height),
      lowNormal(turnToPiece(dexel.rotation, entry.normal)),
      highNormal(turnToPiece(dexel.rotation, exit.normal)) {}

bool DexelData::update(const DexelNode& entry, const DexelNode& exit, const Dexel& dexel) {
    ToolEnds ends(entry, exit, dexel);
    return updateFrom(&head_, entry.height, exit.height, ends, dexel);
}

bool DexelData::updateAt(DexelSegment** link, const PieceEnds& pieceEnds, const Dexel& dexel) {
    PlacedEnds ends(pieceEnds, dexel);
    return rewriteFrom(link, pieceEnds.low, pieceEnds.high, ends, dexel);
}

bool DexelData::update(const DexelNode& entry, const DexelNode& exit, const Dexel& dexel, SpanStart& start) {
    const bool within = start.link && start.low <= entry.height && entry.height <= exit.height &&
                        exit.height <= start.high;
    if (!within) start.link = nullptr;
    ToolEnds ends(entry, exit, dexel);
    return updateFrom(within ? start.link : &head_, entry.height, exit.height, ends, dexel);
}

template <typename Ends>
bool DexelData::updateFrom(DexelSegment** from, float lowT, float highT, Ends& ends, const Dexel& dexel) {
    if (!*from) return false;
    // Each segment's case depends on its own heights only, so the segments
    // before the first one that changes are passed over untouched.
    DexelSegment** link = firstChange(from, lowT, highT);
    if (!*link) return false;
    return rewriteFrom(link, lowT, highT, ends, dexel);
}

template <typename Ends>
bool DexelData::rewriteFrom(DexelSegment** link, float lowT, float highT, Ends& ends, const Dexel& dexel) {
    // The new ends are the same for every segment; their geometry is built
    // on first use. The colour is written into each end from the cursor
    // rather than copied with the node: copying a freshly built optional
    // colour makes the processor wait on its own stores.
    auto writeEnd = [&](DexelNode& to, const DexelNode& built) {
        to.height = built.height;
        to.normal = built.normal;
        to.d = built.d;
        to.color = dexel.color;
    };

    bool changed = false;
    while (DexelSegment* s = *link) {
        const float lo = s->m_lower.height;
        const float up = s->m_upper.height;
        if (lo > lowT) {
            if (lo > highT) {  // above the interval
            } else if (lo <= highT && up < highT) {  // inside: drop it
                *link = s->next;
                delete s;
                changed = true;
                continue;
            } else if (lo <= highT && up >= highT) {  // overlaps the top of the interval
                writeEnd(s->m_lower, ends.exit());
                changed = true;
            }
        } else if (lo <= lowT) {
            if (up <= lowT) {  // below the interval
            } else if (up > lowT && up < highT) {  // overlaps the bottom of the interval
                writeEnd(s->m_upper, ends.entry());
                changed = true;
            } else if (up > lowT && up >= highT) {  // contains the interval: split
                auto* upper = new DexelSegment;
                writeEnd(upper->m_lower, ends.exit());
                upper->m_upper = s->m_upper;
                writeEnd(s->m_upper, ends.entry());
                upper->next = s->next;
                s->next = upper;
                changed = true;
                link = &upper->next;
                continue;
            }
        }
        link = &s->next;
    }
    return changed;
}

bool DexelData::findChange(DexelSegment** from, float lowT, float highT, SpanStart& at) {
    DexelSegment** link = firstChange(from, lowT, highT);
    if (!*link) {
        at.link = nullptr;
        return false;
    }
    at.link = link;
    at.low = lowT;
    at.high = highT;
    return true;
}

bool DexelData::wouldChange(float lowT, float highT, SpanStart& start) {
    // A segment the span leaves unchanged lies wholly below it, wholly above
    // it, or has a height that is not a number; each of these an interval
    // within the span leaves unchanged too.
    return findChange(&head_, lowT, highT, start);
}

bool DexelData::wouldChange(float lowT, float highT, SpanStart& span, SpanStart& at) {
    const bool within = span.link && span.low <= lowT && lowT <= highT && highT <= span.high;
    if (!within) span.link = nullptr;
    return findChange(within ? span.link : &head_, lowT, highT, at);
}

void DexelData::invert() {
    DexelSegment* first = head_;
    if (!first) return;
    DexelNode pending = first->m_upper;
    for (DexelSegment* s = first->next; s; s = s->next) {
        DexelNode oldUpper = s->m_upper;
        s->m_upper = s->m_lower;
        s->m_lower = pending;
        turnAround(s->m_lower);
        turnAround(s->m_upper);
        pending = oldUpper;
    }
    head_ = first->next;
    delete first;
}

void DexelData::copy(const DexelData& other) {
    DexelSegment** dst = tailLink();
    for (const DexelSegment* s = other.head_; s; s = s->next) {
        *dst = new DexelSegment(s->m_lower, s->m_upper);
        dst = &(*dst)->next;
    }
}

void DexelData::splitDexelLow(float h, DexelData* out) {
    DexelSegment** link = &head_;
    while (*link && (*link)->m_upper.height < h) link = &(*link)->next;
    moveHead(link, *out);
}

void DexelData::splitDexel(float h, float shift, const Eigen::Vector3f& axis, DexelData* out) {
    DexelSegment** link = &head_;
    while (*link && !((*link)->m_lower.height > h)) link = &(*link)->next;
    moveTail(link, *out, shift, axis);
}

// Cuts the segment *link at the plane through h, leaving a gap of 0.002:
// afterwards *link is the lower piece and the returned link points at the
// upper piece. A piece whose far end lies inside the gap, or on its edge,
// holds no material and is dropped rather than kept reversed or empty.
DexelSegment** DexelData::cutAtPlane(DexelSegment** link, float h, const Eigen::Vector3f& axis,
                                     const Eigen::Vector3f& origin, bool upward, const Eigen::Vector3f& nA,
                                     const Eigen::Vector3f& nB) {
    DexelSegment* s = *link;
    const DexelNode top = planeNode(belowSplit(h), upward ? nA : nB, axis, origin);
    const DexelNode bottom = planeNode(aboveSplit(h), upward ? nB : nA, axis, origin);
    if (top.height > s->m_lower.height) {
        auto* lower = new DexelSegment(s->m_lower, top);
        lower->next = s;
        *link = lower;
        link = &lower->next;
    }
    if (!(bottom.height < s->m_upper.height)) {
        *link = s->next;
        delete s;
    } else {
        s->m_lower = bottom;
    }
    return link;
}

void DexelData::splitDexel(float h, float shift, const Eigen::Vector3f& axis, DexelData* out,
                           Eigen::Vector3f origin, bool upward, Eigen::Vector3f nA, Eigen::Vector3f nB) {
    DexelSegment** link = &head_;
    while (*link && (*link)->m_lower.height <= h) {
        if ((*link)->m_upper.height > h) {
            // The upper piece of the cut segment moves with everything above.
            link = cutAtPlane(link, h, axis, origin, upward, nA, nB);
            break;
        }
        link = &(*link)->next;
    }
    moveTail(link, *out, shift, axis);
}

void DexelData::splitDexelLow(float h, const Eigen::Vector3f& axis, DexelData* out, Eigen::Vector3f origin,
                              bool upward, Eigen::Vector3f nA, Eigen::Vector3f nB) {
    DexelSegment** link = &head_;
    while (*link && (*link)->m_upper.height < h) link = &(*link)->next;
    if (*link && (*link)->m_lower.height < h) link = cutAtPlane(link, h, axis, origin, upward, nA, nB);
    moveHead(link, *out);
}

bool DexelData::overlaps(float h) const {
    for (const DexelSegment* s = head_; s; s = s->next)
        if (s->m_upper.height > h) return h > s->m_lower.height;
    return false;
}

DexelSegment* DexelData::findAtQuote(float h, std::size_t& index) const {
    index = 0;
    for (DexelSegment* s = head_; s; s = s->next) {
        if (s->m_lower.height <= h && h < s->m_upper.height) return s;
        if (!(s->m_upper.height <= h)) break;
        ++index;
    }
    return nullptr;
}

bool DexelData::isFull(float h) const {
    for (const DexelSegment* s = head_; s; s = s->next) {
        if (s->m_lower.height > h) break;
        if (s->m_lower.height <= h && h < s->m_upper.height) return true;
    }
    return false;
}

DexelSegment* DexelData::getSegment(std::size_t n) const {
    DexelSegment* s = head_;
    if (!s) return nullptr;
    for (; n > 0 && s->next; --n) s = s->next;
    return s;
}

bool DexelData::getPrevNode(DexelNode& node, float h) const {
    // The segments ascend, so the last match from the bottom is the first from the top.
    const DexelSegment* found = nullptr;
    for (const DexelSegment* s = head_; s; s = s->next)
        if (s->m_upper.height <= h) found = s;
    if (!found) return false;
    node = found->m_upper;
    return true;
}

bool DexelData::getNextNode(DexelNode& node, float h) const {
    for (const DexelSegment* s = head_; s; s = s->next) {
        if (s->m_lower.height >= h) {
            node = s->m_lower;
            return true;
        }
    }
    return false;
}

std::size_t DexelData::getMemoryUsage() const { return 88 * size(); }

void DexelData::sOutSegmet() const {
    for (const DexelSegment* s = head_; s; s = s->next) {
        geom::diagnosticLog() << "\t\tm_lower.height " << s->m_lower.height << std::endl;
        geom::diagnosticLog() << "\t\tm_upper.height " << s->m_upper.height << std::endl;
    }
    geom::diagnosticLog() << "---------------------- " << std::endl;
}

}  // namespace modifier
