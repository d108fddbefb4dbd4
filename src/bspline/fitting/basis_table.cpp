/*
 * Tabulates the non-zero basis values of every parameter in one forward pass over the knots.
 * Degrees 1 to 7 go through an instance compiled for that degree, others through the general
 * basis_at; both fill the same layout.
 */
#include "bspline/fitting/basis_table.hpp"

#include <array>

#include "bspline/basis.hpp"

namespace tavrilon {

namespace {

// The P + 1 basis values at t on span s into out, with the degree fixed at
// compile time so that the triangle unrolls.
template <std::size_t P>
inline void span_values(std::size_t s, const double* knots, double t, double* out) noexcept {
    const auto knot = [&](std::ptrdiff_t j) { return knots[static_cast<std::ptrdiff_t>(s) + j]; };
    const std::array<double, P + 1> n = basis::fixed_basis<P>(t, knot);
    for (std::size_t k = 0; k <= P; ++k) out[k] = n[k];
}

using SpanValues = void (*)(std::size_t, const double*, double, double*) noexcept;

// The unrolled instance for degrees 1 to 7, nothing above.
SpanValues span_values_for(std::size_t degree) noexcept {
    switch (degree) {
        case 1: return &span_values<1>;
        case 2: return &span_values<2>;
        case 3: return &span_values<3>;
        case 4: return &span_values<4>;
        case 5: return &span_values<5>;
        case 6: return &span_values<6>;
        case 7: return &span_values<7>;
        default: return nullptr;
    }
}

}  // namespace

BasisTable::BasisTable(std::span<const double> knots, std::size_t degree, std::span<const double> parameters)
    : first_poles_(parameters.size()), values_(parameters.size() * (degree + 1)), order_(degree + 1) {
    const std::size_t p = degree;
    // Index of the last span a parameter may fall in. The subtraction is unsigned, so at least p +
    // 2 knots are needed.
    const std::size_t last = knots.size() - p - 2;
    const SpanValues fixed = span_values_for(p);
    KnotDifferences<LARGE_BASIS> left;
    KnotDifferences<LARGE_BASIS> right;
    std::size_t s = p;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const double t = parameters[i];
        if (s < last) {
            // The search resumes from the previous span, so first poles never decrease. For p = 3
            // and knots 0 0 0 0 0.3 0.6 1 1 1 1, last is 5; t = 0.6 passes both inner knots,
            // giving span 5 and first pole 2. Repeated knots are stepped over together.
            std::size_t next = s + 1;
            while (next <= last && t >= knots[next]) ++next;
            s = next - 1;
        }
        first_poles_[i] = s - p;
        double* out = values_.data() + i * order_;
        if (fixed != nullptr) {
            fixed(s, knots.data(), t, out);
        } else {
            const auto n = basis_at(p, s, knots, t, left, right);
            for (std::size_t k = 0; k <= p; ++k) out[k] = n[k];
        }
    }
}

}  // namespace tavrilon
