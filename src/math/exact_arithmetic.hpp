#pragma once
// Error-free transformations (Dekker's split and product, Knuth's sum) and the
// quadratic discriminant that uses the exact square of its middle coefficient.

namespace tavrilon {

// Dekker's splitting constant 2^27 + 1.
inline constexpr double SPLIT_CONSTANT = 134217729.0;

struct SplitDouble {
    double hi;
    double lo;
};

// x = hi + lo exactly, each half with at most 26 significant bits.
constexpr SplitDouble dekker_split(double x) noexcept {
    const double t = x * SPLIT_CONSTANT;
    const double hi = t - (t - x);
    return {hi, x - hi};
}

struct ExactResult {
    double value;  // the rounded result
    double error;  // exact result minus value
};

// a*b with its rounding error (Dekker's TwoProduct).
constexpr ExactResult two_product(double a, double b) noexcept {
    const double p = a * b;
    const SplitDouble x = dekker_split(a);
    const SplitDouble y = dekker_split(b);
    const double e = (((x.hi * y.hi - p) + x.hi * y.lo) + x.lo * y.hi) + x.lo * y.lo;
    return {p, e};
}

// a+b with its rounding error (Knuth's TwoSum).
constexpr ExactResult two_sum(double a, double b) noexcept {
    const double s = a + b;
    const double z = s - a;
    const double e = (b - z) + (a - (s - z));
    return {s, e};
}

// b^2 - 4c for the monic quadratic y^2 + b*y + c. The square enters exactly
// (its rounding error is added back), so the only errors left are those of the
// two final additions.
constexpr double monic_discriminant(double b, double c) noexcept {
    const double p = b * b;
    const SplitDouble s = dekker_split(b);
    const double e = ((s.hi * s.hi - p) + s.hi * s.lo + s.hi * s.lo) + s.lo * s.lo;
    return ((-4.0) * c + p) + e;
}

}  // namespace tavrilon
