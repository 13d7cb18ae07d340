#pragma once
// A profile: the ordered elements of an extrusion's outline or a
// revolution's half-section, each joining the next end to start.

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "geometry/JA2DProfile.h"

namespace parametric {

// The list owns its elements: destroying it deletes them, first to last.
// Elements are only appended. Reading gives plain pointers to the elements,
// which stay the list's.
class J2DProfileList {
    using Elements = std::vector<std::unique_ptr<JA2DProfile>>;

public:
    // Walks the elements in order, giving each as a pointer.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = const JA2DProfile*;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = value_type;

        explicit const_iterator(Elements::const_iterator at) : at_(at) {}
        const JA2DProfile* operator*() const { return at_->get(); }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(at_++); }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

    private:
        Elements::const_iterator at_;
    };

    J2DProfileList() = default;
    J2DProfileList(J2DProfileList&& other) noexcept = default;  // leaves `other` empty
    J2DProfileList(const J2DProfileList&) = delete;
    J2DProfileList& operator=(const J2DProfileList&) = delete;
    J2DProfileList& operator=(J2DProfileList&&) = delete;
    ~J2DProfileList();

    // Appends `element`; a null element is ignored.
    void append(std::unique_ptr<JA2DProfile> element);
    // Appends a clone of every element of `elements`, in order.
    void appendClones(const J2DProfileList& elements);

    std::size_t size() const { return elements_.size(); }
    bool empty() const { return elements_.empty(); }
    const JA2DProfile* operator[](std::size_t i) const { return elements_[i].get(); }
    const JA2DProfile* front() const { return elements_.front().get(); }
    const JA2DProfile* back() const { return elements_.back().get(); }
    const_iterator begin() const { return const_iterator(elements_.begin()); }
    const_iterator end() const { return const_iterator(elements_.end()); }

private:
    Elements elements_;
};

}  // namespace parametric
