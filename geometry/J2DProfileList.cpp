#include "geometry/J2DProfileList.h"

#include <utility>

namespace parametric {

J2DProfileList::~J2DProfileList() {
    // First to last: the vector alone leaves the order unspecified.
    for (std::unique_ptr<JA2DProfile>& element : elements_) element.reset();
}

void J2DProfileList::append(std::unique_ptr<JA2DProfile> element) {
    if (element == nullptr) return;
    elements_.push_back(std::move(element));  // freed if the storage cannot grow
}

void J2DProfileList::appendClones(const J2DProfileList& elements) {
    elements_.reserve(elements_.size() + elements.size());
    for (const JA2DProfile* element : elements) append(element->clone());
}

}  // namespace parametric
