#pragma once
// A profile: the ordered elements of an extrusion's outline or a
// revolution's half-section, each joining the next end to start.

#include <vector>

#include "geometry/JA2DProfile.h"

namespace parametric {

// A vector of element pointers that owns its elements: destroying the list
// deletes them, first to last. Elements are only appended.
class J2DProfileList : public std::vector<JA2DProfile*> {
public:
    J2DProfileList() = default;
    J2DProfileList(J2DProfileList&& other) noexcept = default;  // leaves `other` empty
    J2DProfileList(const J2DProfileList&) = delete;
    J2DProfileList& operator=(const J2DProfileList&) = delete;
    J2DProfileList& operator=(J2DProfileList&&) = delete;
    ~J2DProfileList();

    // Takes ownership of `element` and appends it; a null element is ignored.
    void append(JA2DProfile* element);
    // Appends a clone of every element of `elements`, in order.
    void appendClones(const std::vector<JA2DProfile*>& elements);
};

}  // namespace parametric
