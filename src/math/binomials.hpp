#pragma once
// Binomial coefficients as doubles, built at compile time for the Bernstein
// products and degree raisings of several searches.

#include <array>
#include <cstddef>

namespace tavrilon {

// C(m, k) at [m][k] for m below N (zero for k > m), each row formed as the
// running product c_0 = 1, c_{k+1} = c_k·(m − k) / (k + 1): exact while the
// products stay below 2^53 (every m up to 50).
template <std::size_t N>
constexpr std::array<std::array<double, N>, N> binomial_table() {
    std::array<std::array<double, N>, N> c{};
    for (std::size_t m = 0; m < N; ++m) {
        c[m][0] = 1.0;
        for (std::size_t k = 0; k < m; ++k)
            c[m][k + 1] = c[m][k] * static_cast<double>(m - k) / static_cast<double>(k + 1);
    }
    return c;
}

}  // namespace tavrilon
