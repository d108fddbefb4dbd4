#pragma once
// Bezier control nets of surface pieces during a subdivision: a pool that
// keeps the nets of one surface in one buffer and halves them in place.
//
// A net is `rows` x `cols` control points, row-major, the row index along u;
// a point is `dim` doubles (x, y, z, or w·x, w·y, w·z, w with weights).

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "surfaces/bspline/patch_net.hpp"

namespace tavrilon {

struct NetShape {
    std::size_t rows = 0;
    std::size_t cols = 0;
    std::size_t dim = 0;

    std::size_t length() const noexcept { return rows * cols * dim; }
};

// The nets of one surface back to back. A slot is the offset of a net's first
// double; released slots are reused last in, first out, before `data` grows.
// Subdivision searches take and halve nets in their inner loops, so all of it
// is inline.
class NetPool {
public:
    // Room for `reserved` nets is made up front.
    explicit NetPool(std::size_t net_len, std::size_t reserved = 0) : scratch_(net_len, 0.0), net_len_(net_len) {
        if (reserved > 0) {
            data_.reserve(reserved * net_len);
            free_.reserve(reserved);
        }
    }

    std::size_t take_slot() {
        if (!free_.empty()) {
            const std::size_t slot = free_.back();
            free_.pop_back();
            return slot;
        }
        const std::size_t slot = data_.size();
        data_.resize(slot + net_len_, 0.0);
        return slot;
    }
    void release_slot(std::size_t slot) { free_.push_back(slot); }
    // Splits the net at `slot` at the middle of u (`along_rows`) or of v: the
    // lower half stays at `slot`, the upper half goes to the returned slot.
    std::size_t halve(std::size_t slot, const NetShape& shape, bool along_rows) {
        const std::size_t upper = take_slot();
        std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(slot), net_len_, scratch_.begin());
        halve_net(scratch_, shape.rows, shape.cols, shape.dim, along_rows, net(slot), net(upper));
        return upper;
    }

    std::span<double> net(std::size_t slot) noexcept { return {data_.data() + slot, net_len_}; }
    std::span<const double> net(std::size_t slot) const noexcept { return {data_.data() + slot, net_len_}; }
    // The position of a slot's net in the buffer (0, 1, ...), for data a
    // caller keeps per net beside the pool.
    std::size_t index(std::size_t slot) const noexcept { return slot / net_len_; }
    // A work net for the caller between calls; halve() overwrites it.
    std::span<double> scratch() noexcept { return scratch_; }
    std::size_t net_len() const noexcept { return net_len_; }
    std::span<const std::size_t> free_slots() const noexcept { return free_; }

private:
    std::vector<double> data_;
    std::vector<std::size_t> free_;
    std::vector<double> scratch_;
    std::size_t net_len_;
};

}  // namespace tavrilon
