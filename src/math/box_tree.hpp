#pragma once
// BoxTree: a tree of two-way splits over a row-major grid of axis-aligned boxes
// (one per B-spline span or patch), searched nearest box first.
//
// The node list is read directly by other code, so its layout is fixed: node 0
// is the root; nodes are in pre-order (an inner node, then its whole first
// subtree, then its second); a leaf carries its box number r·(row length) + c;
// an inner node carries the indices of its two children and the union of their
// boxes, where a NaN bound of one child gives way to the other's. A block of
// the grid is split across its longer index range (rows on a tie) at
// floor((start + end) / 2), the lower half becoming the first child.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "values/bounding_box_3d.hpp"
#include "values/fp.hpp"
#include "values/point.hpp"

namespace tavrilon {

namespace detail {

// A queued node: its distance as a key whose unsigned order is the IEEE total
// order of the distance, and its node index.
struct QueuedNode {
    std::uint64_t key;
    std::size_t node;
};

}  // namespace detail

class BoxTree {
public:
    struct Leaf {
        std::size_t box_index;  // number of the box in the grid
        friend bool operator==(const Leaf&, const Leaf&) = default;
    };
    struct Inner {
        std::size_t first;   // node index of the first (lower) half
        std::size_t second;  // node index of the second (upper) half
        friend bool operator==(const Inner&, const Inner&) = default;
    };
    struct Node {
        BoundingBox3D box;
        std::variant<Leaf, Inner> kind;
    };

    // A node waiting in the search queue with its distance from the point.
    struct Pending {
        double distance;
        std::size_t node;
    };

    // The tree over `boxes`, a grid of rows of `row_length` boxes. Needs at
    // least one box, row_length >= 1 and a whole number of rows (a broken
    // contract throws InternalFailure).
    static BoxTree make(std::span<const BoundingBox3D> boxes, std::size_t row_length);

    const std::vector<Node>& nodes() const noexcept { return nodes_; }

    // Queue storage a caller keeps between searches: the queue lives in a fixed
    // buffer of QUEUE_BUFFER entries on the stack (4 KiB; a search over a grid
    // of 256 x 256 boxes typically queues about 30 nodes, rarely over 150) and
    // moves here only when more nodes wait at once; once this has grown, later
    // searches reuse it.
    struct QueueStorage {
        std::vector<detail::QueuedNode> entries;
    };
    static constexpr std::size_t QUEUE_BUFFER = 256;

    // Visits the leaves in order of increasing distance from p to their boxes
    // (BoundingBox3D::distance_ignoring_nan),
    // calling leaf(box_index), which returns the best distance its own search
    // has reached so far. Stops at the first queued node whose distance is not
    // below that bound (a tie stops), or when nothing is left. Equally near
    // nodes leave the queue in node order. Allocates nothing unless more than
    // QUEUE_BUFFER nodes wait at once; with `storage` kept by the caller, not
    // even then once the storage has grown to the largest queue met.
    template <class LeafFn>
    void nearest_first(const Point3D& p, LeafFn&& leaf) const;
    template <class LeafFn>
    void nearest_first(const Point3D& p, LeafFn&& leaf, QueueStorage& storage) const;

private:
    std::vector<Node> nodes_;

    std::size_t build(std::span<const BoundingBox3D> boxes, std::size_t row_length, std::size_t r0, std::size_t r1,
                      std::size_t c0, std::size_t c1);
};

namespace detail {

// The IEEE total order as the unsigned order of a key: a negative value (sign
// bit set) has every bit flipped, any other value only its sign bit.
// from_total_order_key undoes it, so the distance comes back bit for bit.
constexpr std::uint64_t total_order_key(double x) noexcept {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    return bits ^ ((bits >> 63) != 0 ? ~std::uint64_t{0} : std::uint64_t{1} << 63);
}
constexpr double from_total_order_key(std::uint64_t key) noexcept {
    return std::bit_cast<double>(key ^ ((key >> 63) != 0 ? std::uint64_t{1} << 63 : ~std::uint64_t{0}));
}

// Min-heap of pending nodes by distance in the IEEE total order, ties by node
// index, so the visiting order does not depend on the heap's internals. The
// entries live in `buffer` until it is full, then in `overflow`, which keeps
// its capacity for the next search when the caller keeps it.
class PendingHeap {
public:
    PendingHeap(std::span<QueuedNode> buffer, std::vector<QueuedNode>& overflow) noexcept
        : items_(buffer.data()), capacity_(buffer.size()), overflow_(&overflow) {}

    bool empty() const noexcept { return size_ == 0; }

    void push(BoxTree::Pending pending) {
        if (size_ == capacity_) grow();
        const QueuedNode item{total_order_key(pending.distance), pending.node};
        std::size_t k = size_++;
        while (k > 0) {
            const std::size_t parent = (k - 1) / 2;
            if (!before(item, items_[parent])) break;
            items_[k] = items_[parent];
            k = parent;
        }
        items_[k] = item;
    }

    BoxTree::Pending pop() noexcept {
        const QueuedNode top = items_[0];
        const QueuedNode last = items_[--size_];
        const std::size_t n = size_;
        std::size_t k = 0;
        for (;;) {
            const std::size_t l = 2 * k + 1;
            if (l >= n) break;
            const std::size_t r = l + 1;
            const std::size_t child = r < n && before(items_[r], items_[l]) ? r : l;
            if (!before(items_[child], last)) break;
            items_[k] = items_[child];
            k = child;
        }
        if (n > 0) items_[k] = last;
        return {from_total_order_key(top.key), top.node};
    }

private:
    QueuedNode* items_;
    std::size_t size_ = 0;
    std::size_t capacity_;
    std::vector<QueuedNode>* overflow_;

    void grow();
    static bool before(const QueuedNode& a, const QueuedNode& b) noexcept {
        return a.key < b.key || (a.key == b.key && a.node < b.node);
    }
};

}  // namespace detail

template <class LeafFn>
void BoxTree::nearest_first(const Point3D& p, LeafFn&& leaf) const {
    QueueStorage storage;  // stays empty, and unallocated, unless the buffer overflows
    nearest_first(p, leaf, storage);
}

template <class LeafFn>
void BoxTree::nearest_first(const Point3D& p, LeafFn&& leaf, QueueStorage& storage) const {
    std::array<detail::QueuedNode, QUEUE_BUFFER> buffer;
    detail::PendingHeap queue(buffer, storage.entries);
    double bound = std::numeric_limits<double>::infinity();
    queue.push({nodes_[0].box.distance_ignoring_nan(p), 0});
    while (!queue.empty()) {
        const Pending next = queue.pop();
        if (next.distance >= bound) return;
        const Node& node = nodes_[next.node];
        if (const Inner* inner = std::get_if<Inner>(&node.kind)) {
            queue.push({nodes_[inner->first].box.distance_ignoring_nan(p), inner->first});
            queue.push({nodes_[inner->second].box.distance_ignoring_nan(p), inner->second});
        } else {
            bound = leaf(std::get<Leaf>(node.kind).box_index);
        }
    }
}

}  // namespace tavrilon
