#pragma once
// Binomial coefficients as doubles, for the Bernstein products, degree
// raisings and projection polynomials of several searches: one running
// product, so that a coefficient has the same bits wherever it is formed.

#include <array>
#include <cstddef>

namespace tavrilon {

// C(n, 0 .. n) into row[0 .. n], as the running product c_0 = 1,
// c_{k+1} = c_k·(n − k) / (k + 1): exact while the products stay below 2^53
// (every n up to 50). Every binomial here is formed so, to the bit.
template <class Row>
constexpr void binomial_row(std::size_t n, Row& row) noexcept {
    double c = 1.0;
    for (std::size_t k = 0; k <= n; ++k) {
        row[k] = c;
        c = c * static_cast<double>(n - k) / static_cast<double>(k + 1);
    }
}

// C(n, k) alone, by the same running product.
constexpr double binomial(std::size_t n, std::size_t k) noexcept {
    double c = 1.0;
    for (std::size_t i = 0; i < k; ++i) c = c * static_cast<double>(n - i) / static_cast<double>(i + 1);
    return c;
}

// C(m, k) at [m][k] for m below N (zero for k > m).
template <std::size_t N>
constexpr std::array<std::array<double, N>, N> binomial_table() {
    std::array<std::array<double, N>, N> c{};
    for (std::size_t m = 0; m < N; ++m) binomial_row(m, c[m]);
    return c;
}

}  // namespace tavrilon
