#pragma once
// a·s^2 + b·s + c = 0 with a tangency allowance: two roots closer than the
// evaluation noise plus the confusion distance (relative to |vertex| + 1) are
// one touching root at the vertex. Below the caller's linear threshold on |a|
// (and for a = 0, whatever the threshold) the equation is solved as linear.
// Coefficients whose squares or products would overflow or underflow are
// scaled exactly first, and no root is reported beyond the double range.

#include <cstdint>
#include <limits>

namespace tavrilon {

struct QuadraticSolution {
    enum class Kind : std::uint8_t {
        Two,         // first < second (or equal)
        Touching,    // first: the vertex
        One,         // first: the root of the linear equation
        Degenerate,  // linear with |b| <= confusion, or b = 0
        None,
    };

    Kind kind = Kind::None;
    double first = std::numeric_limits<double>::quiet_NaN();
    double second = std::numeric_limits<double>::quiet_NaN();

    static QuadraticSolution solve(double a, double b, double c, double linear_threshold, double confusion) noexcept;

    friend bool operator==(const QuadraticSolution&, const QuadraticSolution&) = default;
};

}  // namespace tavrilon
