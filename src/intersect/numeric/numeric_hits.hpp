#pragma once
// The hits a numeric intersection returns, in the order it gives them.

#include <cstddef>
#include <utility>
#include <vector>

namespace tavrilon {

template <class Hit>
class NumericHits {
public:
    explicit NumericHits(std::vector<Hit> hits) noexcept : hits_(std::move(hits)) {}

    const std::vector<Hit>& hits() const& noexcept { return hits_; }
    // From a temporary: the list itself, so that it outlives the result.
    std::vector<Hit> hits() && noexcept { return std::move(hits_); }
    std::vector<Hit> into_hits() && noexcept { return std::move(hits_); }
    std::size_t size() const noexcept { return hits_.size(); }
    bool empty() const noexcept { return hits_.empty(); }
    auto begin() const noexcept { return hits_.begin(); }
    auto end() const noexcept { return hits_.end(); }

private:
    std::vector<Hit> hits_;
};

}  // namespace tavrilon
