#pragma once
// Real roots, with multiplicities, of a real polynomial of degree 1 to 4.
//
// The tolerance is relative above magnitude 1 and absolute below it: roots, or
// a complex pair, whose half-distance is at most (|x| + 1)·tol around their
// midpoint x count as one double root; so does a pair closer than the floating-
// point noise of evaluating the polynomial can resolve.

#include <cstdint>
#include <span>

#include "math/inline_list.hpp"

namespace tavrilon {

struct RealRoot {
    double value = 0.0;
    std::uint32_t multiplicity = 0;
    friend bool operator==(const RealRoot&, const RealRoot&) = default;
};

using RealRootList = InlineList<RealRoot, 4>;

// Coefficients lowest degree first, any length. Ascending, at most four roots;
// empty for an empty or all-zero list, a non-finite coefficient, or a degree
// outside 1..4 once zero high coefficients are dropped. A negative or NaN tol
// counts as 0.
RealRootList real_roots(std::span<const double> coefficients, double tol);

// p(x) by the compensated Horner scheme, with p'(x) taken alongside by the
// plain scheme. `coefficients` lowest degree first, at least one.
struct CompensatedValue {
    double value;
    double derivative;
};
CompensatedValue compensated_horner(std::span<const double> coefficients, double x) noexcept;

}  // namespace tavrilon
