#include "geometry/J2DProfileList.h"

#include <memory>

namespace parametric {

J2DProfileList::~J2DProfileList() {
    for (JA2DProfile* element : *this) delete element;
}

void J2DProfileList::append(JA2DProfile* element) {
    if (element == nullptr) return;
    std::unique_ptr<JA2DProfile> owned(element);  // freed if the storage cannot grow
    push_back(element);
    owned.release();
}

void J2DProfileList::appendClones(const std::vector<JA2DProfile*>& elements) {
    reserve(size() + elements.size());
    for (const JA2DProfile* element : elements) append(element->clone());
}

}  // namespace parametric
