#pragma once
// Bernstein polynomials in scaled form, for the sign tests of a Bezier
// against a surface: coefficient i of degree n times C(n, i), so that
// f(s) = Σ c_i s^i (1 − s)^(n − i) and a product is a plain convolution.

#include <algorithm>
#include <array>
#include <cstddef>

namespace tavrilon {

// At most CAP coefficients; only the first n are written and read.
template <std::size_t CAP>
struct ScaledBernstein {
    std::array<double, CAP> c;
    std::size_t n = 0;  // coefficient count
};

template <std::size_t CAP>
ScaledBernstein<CAP> product(const ScaledBernstein<CAP>& a, const ScaledBernstein<CAP>& b) noexcept {
    ScaledBernstein<CAP> out;
    out.n = a.n + b.n - 1;
    std::fill_n(out.c.begin(), out.n, 0.0);
    for (std::size_t i = 0; i < a.n; ++i) {
        for (std::size_t j = 0; j < b.n; ++j) out.c[i + j] += a.c[i] * b.c[j];
    }
    return out;
}

}  // namespace tavrilon
