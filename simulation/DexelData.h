#pragma once
// One ray of a tri-dexel workpiece: the sorted list of material segments it
// crosses, with the subtraction of a tool interval as its central operation.

#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>

#include <Eigen/Core>

#include "simulation/ColorId.h"

namespace modifier {

// One end of a material segment.
struct DexelNode {
    float height = 0.0f;                              // along the ray, from the grid origin
    Eigen::Vector3f normal = Eigen::Vector3f::Zero(); // unit, piece frame, out of the material
    float d = 0.0f;                                   // plane offset -(p . normal), p from the grid origin
    std::optional<ColorId> color;                     // tool that made the face; none for stock faces
};

// One material interval of a ray. Owned by its ray; a segment made by any
// operation (creation, split, copy) starts with `mark` false.
class DexelSegment {
public:
    bool mark = false;  // working flag of the connected-part splitter
    DexelNode m_lower;
    DexelNode m_upper;

    DexelSegment() = default;
    DexelSegment(const DexelNode& lower, const DexelNode& upper) : m_lower(lower), m_upper(upper) {}
    DexelSegment(const DexelSegment&) = delete;
    DexelSegment& operator=(const DexelSegment&) = delete;

private:
    friend class DexelData;
    DexelSegment* next = nullptr;  // the ray's list link
};

class DexelData;
struct GridPoint;

// The cursor a cutter receives for one ray.
struct Dexel {
    DexelData* data = nullptr;
    Eigen::Matrix3f rotation = Eigen::Matrix3f::Identity();  // cutters' frame -> piece frame
    Eigen::Vector3f origin = Eigen::Vector3f::Zero();        // ray foot, relative to the grid origin
    Eigen::Vector3f direction = Eigen::Vector3f::UnitZ();    // the family's axis
    ColorId color = 0;                                       // the cutting tool's id
};

class DexelData {
public:
    DexelData() = default;
    // Deep copy of the segments; none is left behind when an allocation fails.
    DexelData(const DexelData& other);
    DexelData(DexelData&& other) noexcept : head_(other.head_) { other.head_ = nullptr; }
    DexelData& operator=(const DexelData&) = delete;
    ~DexelData();

    void clear();
    bool isEmpty() const { return head_ == nullptr; }
    // Asks for the first segment to be brought into the cache, so that a
    // walk after some arithmetic does not wait for it; changes nothing.
    void prefetch() const {
        if (head_) {
            __builtin_prefetch(head_);
            __builtin_prefetch(&head_->next);
        }
    }

    // Appends one segment; the order of nodes and segments is the caller's.
    void init(const DexelNode& lower, const DexelNode& upper);

    // Subtracts the tool interval [entry.height, exit.height]. The nodes carry
    // normals in the cutter's frame; the cursor gives the pose rotation, the
    // ray geometry and the tool's colour id. True when the ray changed.
    bool update(const DexelNode& entry, const DexelNode& exit, const Dexel& dexel);
    // The ends of a tool interval with their normals already turned into the
    // piece frame by the cursor's rotation: what update makes of entry and
    // exit, worked out once for the rays of a row that share them.
    struct PieceEnds {
        float low = 0.0f, high = 0.0f;
        Eigen::Vector3f lowNormal = Eigen::Vector3f::Zero(), highNormal = Eigen::Vector3f::Zero();
        // Turns the nodes' normals by the cursor's rotation.
        PieceEnds(const DexelNode& entry, const DexelNode& exit, const Dexel& dexel);
        PieceEnds() = default;
    };
    // As update(entry, exit, dexel) for the ends these were made of, with
    // the cursor's rotation as it was then. Inline: the rays that it leaves
    // unchanged are settled by one walk, as wouldChange settles them.
    bool update(const PieceEnds& ends, const Dexel& dexel);
    // As update(entry, exit, dexel) for entry and exit at the heights low <
    // high whose normals, turned into the piece frame by the cursor's
    // rotation, are normals.entry() and normals.exit(). A normal is asked for
    // only when the ray changes, and in the common trim of the ray's last
    // segment at one end only that end's: for a cutter whose normals cost
    // more than the walk. Every change asks for a normal before it writes a
    // node or reads the cursor, so a cutter may set the cursor's origin there.
    template <typename PieceNormals>
    bool update(float low, float high, PieceNormals&& normals, const Dexel& dexel);
    // As update(low, high, normals, dexel), the trims in place of the ray's
    // last segment written by trims.upper(node) (its upper end cut to low)
    // and trims.lower(node) (its lower end cut to high), each as that update
    // writes the node: for a cutter that writes the same ends into many rays
    // from parts it works out once (see EndFace).
    template <typename PieceNormals, typename Trims>
    bool update(float low, float high, PieceNormals&& normals, Trims&& trims, const Dexel& dexel);
    // Whether update with an interval of these heights would change the ray,
    // whatever its normals: a cutter asks before it works out the normals.
    bool wouldChange(float entryHeight, float exitHeight) const;

    // Where a cut of several intervals within one span may begin its walks:
    // no interval within the span changes a segment before it, so updates by
    // such intervals leave those segments (and the link to it) as they are.
    // An update by an interval outside the span walks from the head and
    // forgets the place. Only updates through it may touch the list.
    class SpanStart {
        friend class DexelData;
        DexelSegment** link = nullptr;
        float low = 0.0f, high = 0.0f;
    };
    // As wouldChange; when the span [lowT, highT] would change the ray,
    // `start` is set at the first segment it changes.
    bool wouldChange(float lowT, float highT, SpanStart& start);
    // As wouldChange(lowT, highT, at), for one interval of a cut whose span
    // `span` holds: the walk begins at the span's place. An interval outside
    // the span walks from the head and forgets the span's place.
    bool wouldChange(float lowT, float highT, SpanStart& span, SpanStart& at);
    // As update; for an interval within the span of `start`, the walk
    // begins there.
    bool update(const DexelNode& entry, const DexelNode& exit, const Dexel& dexel, SpanStart& start);

    // Replaces the segments by the gaps between them, faces turned around.
    void invert();

    // Appends deep copies of other's segments.
    void copy(const DexelData& other);

    // Moves the leading segments lying wholly below h to the end of out.
    void splitDexelLow(float h, DexelData* out);
    // Moves every segment starting above h to the end of out, re-expressed
    // relative to an origin shifted by `shift` along `axis`.
    void splitDexel(float h, float shift, const Eigen::Vector3f& axis, DexelData* out);
    // As above, but the segment containing h is cut by a plane with normals
    // nA / nB, leaving a gap of 0.002 around h; the new faces have no colour.
    // A piece of the cut segment that would be empty or end inside the gap
    // is dropped.
    void splitDexelLow(float h, const Eigen::Vector3f& axis, DexelData* out, Eigen::Vector3f origin,
                       bool upward, Eigen::Vector3f nA, Eigen::Vector3f nB);
    void splitDexel(float h, float shift, const Eigen::Vector3f& axis, DexelData* out,
                    Eigen::Vector3f origin, bool upward, Eigen::Vector3f nA, Eigen::Vector3f nB);

    // Re-expresses every node relative to an origin shifted by `shift`
    // along `axis`: heights drop by the shift, offsets follow.
    void shift(float shift, const Eigen::Vector3f& axis);

    // Queries.
    bool overlaps(float h) const;  // h strictly inside a segment
    DexelSegment* findAtQuote(float h, std::size_t& index) const;
    bool isFull(float h) const;
    DexelSegment* getSegment(std::size_t n) const;
    bool getPrevNode(DexelNode& node, float h) const;
    bool getNextNode(DexelNode& node, float h) const;

    // Fills a column of surface lattice points from the ray (defined with the
    // surface grid): 8 / s + 1 points, `stride` apart, along `axis`, the first
    // at height `start`, each next one `step` higher.
    void updateGrid(float start, float step, GridPoint* first, std::size_t stride, std::size_t axis, std::size_t s);

    // 88 bytes per segment (the segment with its list entry).
    std::size_t getMemoryUsage() const;

    // Diagnostics. `debug` draws into a batch of GL lines the caller began.
    void debug(const Eigen::Vector3f& origin, const Eigen::Vector3f& direction) const;
    void sOutSegmet() const;

    // List access for the splitters and the surface code.
    template <typename Seg>
    class Iter {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = DexelSegment;
        using difference_type = std::ptrdiff_t;
        using pointer = Seg*;
        using reference = Seg&;
        explicit Iter(Seg* s = nullptr) : s_(s) {}
        reference operator*() const { return *s_; }
        pointer operator->() const { return s_; }
        Iter& operator++() {
            s_ = s_->next;
            return *this;
        }
        Iter operator++(int) {
            Iter t = *this;
            s_ = s_->next;
            return t;
        }
        bool operator==(const Iter& o) const { return s_ == o.s_; }
        bool operator!=(const Iter& o) const { return s_ != o.s_; }

    private:
        Seg* s_;
    };
    using iterator = Iter<DexelSegment>;
    using const_iterator = Iter<const DexelSegment>;
    iterator begin() { return iterator(head_); }
    iterator end() { return iterator(); }
    const_iterator begin() const { return const_iterator(head_); }
    const_iterator end() const { return const_iterator(); }
    std::size_t size() const;

    // Exchanges the two segment lists; no segment is copied.
    void swap(DexelData& other) noexcept {
        DexelSegment* h = head_;
        head_ = other.head_;
        other.head_ = h;
    }

    // Moves, in order, every segment for which pred(segment) holds to the
    // end of out; the others stay in order. Ownership moves with them.
    template <typename Pred>
    void moveIf(Pred pred, DexelData& out);

private:
    DexelSegment** tailLink();
    // The link of the first segment from `from` on that an interval of
    // these heights changes; the list's end when there is none.
    static DexelSegment** firstChange(DexelSegment** from, float lowT, float highT);
    // Sets `at` at the first segment from `from` on that the interval changes.
    static bool findChange(DexelSegment** from, float lowT, float highT, SpanStart& at);
    // update from the link `from`: the segments before it are ones the
    // interval [lowT, highT] leaves unchanged. ends.entry() and ends.exit()
    // give the new ends' geometry, built on first use.
    template <typename Ends>
    bool updateFrom(DexelSegment** from, float lowT, float highT, Ends& ends, const Dexel& dexel);
    // As updateFrom, `link` being the first segment the interval changes.
    template <typename Ends>
    static bool rewriteFrom(DexelSegment** link, float lowT, float highT, Ends& ends, const Dexel& dexel);
    // What update does to the ray's last segment: nothing, a trim of its
    // upper or lower end in place, or the rewrite from it (a drop or a split).
    enum class LastCut { None, TrimUpper, TrimLower, Rewrite };
    static LastCut lastCut(float lo, float up, float lowT, float highT);
    // The link of the first segment the interval [lowT, highT] changes, with
    // the ray's last segment (the only one of most rays) sorted by lastCut in
    // the same pass over its heights; `cut` is None when no segment changes,
    // Rewrite for a changed segment that is not the last.
    DexelSegment** findCut(float lowT, float highT, LastCut& cut);
    // update(ends, dexel) from the first segment the interval changes.
    static bool updateAt(DexelSegment** link, const PieceEnds& ends, const Dexel& dexel);
    // Writes a new end of a cut: the height and piece-frame normal given,
    // the offset of the face through its point on the cursor's ray, the
    // cursor's colour.
    static void placeEnd(DexelNode& to, float height, const Eigen::Vector3f& normal, const Dexel& dexel);
    // Moves the chain from *from to the end of the list to the end of out,
    // re-expressing its nodes relative to an origin shifted along axis.
    static void moveTail(DexelSegment** from, DexelData& out, float shift, const Eigen::Vector3f& axis);
    static void shiftChain(DexelSegment* s, float shift, const Eigen::Vector3f& axis);
    // Moves the leading run up to (not including) the link `end` to out.
    void moveHead(DexelSegment** end, DexelData& out);
    DexelSegment** cutAtPlane(DexelSegment** link, float h, const Eigen::Vector3f& axis,
                              const Eigen::Vector3f& origin, bool upward, const Eigen::Vector3f& nA,
                              const Eigen::Vector3f& nB);

    DexelSegment* head_ = nullptr;
};

template <typename Pred>
void DexelData::moveIf(Pred pred, DexelData& out) {
    DexelSegment** dst = out.tailLink();
    DexelSegment** link = &head_;
    while (DexelSegment* s = *link) {
        if (pred(static_cast<const DexelSegment&>(*s))) {
            *link = s->next;
            s->next = nullptr;
            *dst = s;
            dst = &s->next;
        } else {
            link = &s->next;
        }
    }
}

// Whether update changes a segment of these heights: the cases of update
// that drop, trim or split one.
inline bool changesSegment(float lo, float up, float lowT, float highT) {
    // up < highT || up >= highT, asked as one test: whether up lies below
    // highT or not depends on the data, whether the two compare at all
    // hardly ever does.
    const bool ordered = !std::isunordered(up, highT);
    return lo > lowT ? lo <= highT && ordered : lo <= lowT && up > lowT && ordered;
}

// Inline: cutters ask it for nearly every ray they walk.
inline bool DexelData::wouldChange(float lowT, float highT) const {
    for (const DexelSegment* s = head_; s; s = s->next)
        if (changesSegment(s->m_lower.height, s->m_upper.height, lowT, highT)) return true;
    return false;
}

inline DexelSegment** DexelData::firstChange(DexelSegment** from, float lowT, float highT) {
    DexelSegment** link = from;
    while (*link && !changesSegment((*link)->m_lower.height, (*link)->m_upper.height, lowT, highT))
        link = &(*link)->next;
    return link;
}

// R . n, summed in column order: a normal of the cutters' frame turned into
// the piece frame by the cursor's rotation R.
inline Eigen::Vector3f turnToPiece(const Eigen::Matrix3f& r, const Eigen::Vector3f& n) {
    Eigen::Vector3f out;
    for (int i = 0; i < 3; ++i) out[i] = r(i, 0) * n[0] + r(i, 1) * n[1] + r(i, 2) * n[2];
    return out;
}

// The offset -(p . normal) of the face through the point p, summed in
// component order.
inline float offsetThrough(const Eigen::Vector3f& p, const Eigen::Vector3f& normal) {
    return -(p[0] * normal[0] + p[1] * normal[1] + p[2] * normal[2]);
}

// The offset of the face through the point at `height` on the ray
// origin + axis * height.
inline float planeOffset(float height, const Eigen::Vector3f& normal, const Eigen::Vector3f& axis,
                         const Eigen::Vector3f& origin) {
    Eigen::Vector3f p;
    for (int i = 0; i < 3; ++i) p[i] = axis[i] * height + origin[i];
    return offsetThrough(p, normal);
}

// One end of a cut as the rays of one axis write it: its height, its normal
// in the piece frame and the part axis * height of its point, which each ray
// adds its own origin to.
struct EndFace {
    float height = 0.0f;
    Eigen::Vector3f normal = Eigen::Vector3f::Zero(), lift = Eigen::Vector3f::Zero();
    void aim(float h, const Eigen::Vector3f& n, const Eigen::Vector3f& axis) {
        height = h;
        normal = n;
        for (int i = 0; i < 3; ++i) lift[i] = axis[i] * h;
    }
    // Writes the node as an update of the cursor with this origin and colour
    // writes this end.
    void place(DexelNode& to, const Eigen::Vector3f& origin, ColorId color) const {
        to.height = height;
        to.normal = normal;
        Eigen::Vector3f p;
        for (int i = 0; i < 3; ++i) p[i] = lift[i] + origin[i];
        to.d = offsetThrough(p, normal);
        to.color = color;
    }
};

inline void DexelData::placeEnd(DexelNode& to, float height, const Eigen::Vector3f& normal, const Dexel& dexel) {
    to.height = height;
    to.normal = normal;
    to.d = planeOffset(height, normal, dexel.direction, dexel.origin);
    to.color = dexel.color;
}

inline DexelData::LastCut DexelData::lastCut(float lo, float up, float lowT, float highT) {
    // The cases of changesSegment, each split where a trim of one end parts
    // from a drop or a split; an unordered pair changes nothing.
    if (lo > lowT) {
        if (!(lo <= highT)) return LastCut::None;
        if (up >= highT) return LastCut::TrimLower;
        return up < highT ? LastCut::Rewrite : LastCut::None;
    }
    if (!(lo <= lowT) || !(up > lowT)) return LastCut::None;
    if (up < highT) return LastCut::TrimUpper;
    return up >= highT ? LastCut::Rewrite : LastCut::None;
}

inline DexelSegment** DexelData::findCut(float lowT, float highT, LastCut& cut) {
    DexelSegment** link = &head_;
    DexelSegment* s = head_;
    if (!s) {
        cut = LastCut::None;
        return link;
    }
    for (;;) {
        const float lo = s->m_lower.height, up = s->m_upper.height;
        DexelSegment* const next = s->next;
        if (!next) {
            cut = lastCut(lo, up, lowT, highT);
            return link;
        }
        if (changesSegment(lo, up, lowT, highT)) {
            cut = LastCut::Rewrite;
            return link;
        }
        link = &s->next;
        s = next;
    }
}

inline bool DexelData::update(const PieceEnds& ends, const Dexel& dexel) {
    LastCut cut;
    DexelSegment** link = findCut(ends.low, ends.high, cut);
    // Most changes trim the ray's last segment from below or from above:
    // one end rewritten in place, and no segment after it to walk.
    switch (cut) {
        case LastCut::None: return false;
        case LastCut::TrimUpper: placeEnd((*link)->m_upper, ends.low, ends.lowNormal, dexel); return true;
        case LastCut::TrimLower: placeEnd((*link)->m_lower, ends.high, ends.highNormal, dexel); return true;
        case LastCut::Rewrite: break;
    }
    return updateAt(link, ends, dexel);
}

template <typename PieceNormals>
inline bool DexelData::update(float low, float high, PieceNormals&& normals, const Dexel& dexel) {
    // The trims in place of update(PieceEnds), each asking for the normal of
    // the end it writes only.
    struct Placed {
        PieceNormals& normals;
        float low, high;
        const Dexel& dexel;
        void upper(DexelNode& to) { placeEnd(to, low, normals.entry(), dexel); }
        void lower(DexelNode& to) { placeEnd(to, high, normals.exit(), dexel); }
    };
    return update(low, high, normals, Placed{normals, low, high, dexel}, dexel);
}

template <typename PieceNormals, typename Trims>
inline bool DexelData::update(float low, float high, PieceNormals&& normals, Trims&& trims, const Dexel& dexel) {
    LastCut cut;
    DexelSegment** link = findCut(low, high, cut);
    switch (cut) {
        case LastCut::None: return false;
        case LastCut::TrimUpper: trims.upper((*link)->m_upper); return true;
        case LastCut::TrimLower: trims.lower((*link)->m_lower); return true;
        case LastCut::Rewrite: break;
    }
    PieceEnds ends;
    ends.low = low;
    ends.high = high;
    ends.lowNormal = normals.entry();
    ends.highNormal = normals.exit();
    return updateAt(link, ends, dexel);
}

// Emits the two GL vertices p and p + n into a batch of lines.
void drawNormal(const Eigen::Vector3f& p, Eigen::Vector3f& n);

}  // namespace modifier
