/*
 * Builds the tree by halving blocks of the grid until each holds a single box, and moves a full
 * search queue into larger storage. The grid's shape is checked before the recursion, which would
 * not end properly on an empty block.
 */
#include "math/box_tree.hpp"

#include <algorithm>
#include <string>

#include "values/internal_failure.hpp"

namespace tavrilon {

BoxTree BoxTree::make(std::span<const BoundingBox3D> boxes, std::size_t row_length) {
    if (row_length == 0) throw InternalFailure("BoxTree::make: row length must be at least 1");
    if (boxes.empty()) throw InternalFailure("BoxTree::make: no boxes");
    if (boxes.size() % row_length != 0) {
        throw InternalFailure("BoxTree::make: " + std::to_string(boxes.size()) + " boxes are not whole rows of " +
                              std::to_string(row_length));
    }
    BoxTree tree;
    // n boxes give n leaves and n - 1 inner nodes, so this reservation covers the whole build.
    tree.nodes_.reserve(2 * boxes.size());
    tree.build(boxes, row_length, 0, boxes.size() / row_length, 0, row_length);
    return tree;
}

std::size_t BoxTree::build(std::span<const BoundingBox3D> boxes, std::size_t row_length, std::size_t r0, std::size_t r1,
                           std::size_t c0, std::size_t c1) {
    const std::size_t index = nodes_.size();
    if (r1 - r0 == 1 && c1 - c0 == 1) {
        const std::size_t box_index = c0 + row_length * r0;
        nodes_.push_back({boxes[box_index], Leaf{box_index}});
        return index;
    }
    // The placeholder claims the parent's index before its children are appended, which gives the
    // pre-order layout; box and child indices are filled in once both subtrees exist.
    nodes_.push_back({BoundingBox3D{}, Inner{0, 0}});
    std::size_t first = 0;
    std::size_t second = 0;
    // The range being split has at least two entries here, so neither half is empty. For 3 rows by
    // 2 columns, mid = 1 gives row 0 and rows 1 to 2.
    if (r1 - r0 >= c1 - c0) {
        const std::size_t mid = (r0 + r1) / 2;
        first = build(boxes, row_length, r0, mid, c0, c1);
        second = build(boxes, row_length, mid, r1, c0, c1);
    } else {
        const std::size_t mid = (c0 + c1) / 2;
        first = build(boxes, row_length, r0, r1, c0, mid);
        second = build(boxes, row_length, r0, r1, mid, c1);
    }
    const BoundingBox3D united = nodes_[first].box.merged_ignoring_nan(nodes_[second].box);
    nodes_[index] = {united, Inner{first, second}};
    return index;
}

namespace detail {

void PendingHeap::grow() {
    // At least double, into the overflow storage; entries already there move
    // with it.
    const std::size_t wanted = std::max<std::size_t>(2 * capacity_, BoxTree::QUEUE_BUFFER);
    // Must be decided before the resize, which may reallocate and leave items_ pointing at the old
    // storage.
    const bool in_overflow = items_ == overflow_->data();
    if (overflow_->size() < wanted) overflow_->resize(wanted);
    if (!in_overflow) std::copy(items_, items_ + size_, overflow_->data());
    items_ = overflow_->data();
    capacity_ = overflow_->size();
}

}  // namespace detail
}  // namespace tavrilon
