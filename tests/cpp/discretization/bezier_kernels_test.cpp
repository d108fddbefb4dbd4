/*
 * Compares kernel results bit for bit with reference forms. A generator with a fixed seed feeds
 * random Bezier pieces through the degree checks, which bound them two at a time and singly, with
 * the degree fixed at compile time or read at run time, and compare evaluated points with de
 * Casteljau's. The generator is passed by reference, so the order of the calls decides which
 * pieces each degree gets. A separate test compares the segment count taken from a chord bound
 * with a search for the smallest sufficient count.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "bspline/de_casteljau.hpp"
#include "bspline/span_bezier.hpp"
#include "discretization/bezier_bounds.hpp"
#include "discretization/bezier_kernels.hpp"
#include "discretization/count_search.hpp"

namespace tavrilon::discretization {
namespace {

// Bits of a double, so that -0 and +0 and NaN payloads are told apart.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Repeatable pseudo-random source: the same seed gives the same pieces in every run, so a failure
// can be reproduced.
struct Lcg {
    std::uint64_t state = 987654321;
    double next() {
        // Unsigned overflow is intended here: the product and sum wrap modulo 2^64.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits fit a double exactly, so the result lies in [0, 1) and cannot round up
        // to 1.
        return static_cast<double>(state >> 11) * 0x1p-53;
    }
};

// Builds a piece of degree m on [0, 1], which needs room for m + 1 poles. Shape 0 keeps the
// coordinates as drawn, in about [-5, 5). The draws come before the shape is applied, so every
// shape uses up equally many random numbers.
Bezier random_piece(Lcg& rng, std::size_t m, bool rational, int shape) {
    Bezier b{};
    b.lo = 0.0;
    b.hi = 1.0;
    b.degree = m;
    for (std::size_t i = 0; i <= m; ++i) {
        double x = 10 * rng.next() - 5;
        double y = 10 * rng.next() - 5;
        double z = 10 * rng.next() - 5;
        if (shape == 1) {  // nearly straight: small turning, large counts
            x = static_cast<double>(i) + 1e-3 * x;
            y = 1e-3 * y;
            z = 1e-3 * z;
        }
        if (shape == 2 && i == 1) {  // coincident poles: no tangent at the start
            // Stored poles are multiplied by their weight, so dividing by it recovers the
            // position. At degree 1 this collapses the whole piece to a point.
            x = b.h[0][0] / b.h[0][3];
            y = b.h[0][1] / b.h[0][3];
            z = b.h[0][2] / b.h[0][3];
        }
        if (shape == 3 && i == m) {  // a NaN coordinate
            x = std::numeric_limits<double>::quiet_NaN();
        }
        // Weights stay at or above 0.3, which keeps the divisions above valid.
        const double w = rational ? 0.3 + 2.7 * rng.next() : 1.0;
        b.h[i] = {w * x, w * y, w * z, w};
    }
    return b;
}

// M is the compile-time degree, and 0 means the degree is taken from m. Both pieces must share one
// degree, since only a's is read; a goes to lane 0 and b to lane 1.
template <std::size_t M, bool Rational>
void check_pairs_match_singles(const Bezier& a, const Bezier& b, const Context& context) {
    const std::size_t m = a.degree;
    const auto q = kernels::pair_points<M>(a.h.data(), b.h.data(), m);
    const kernels::Pair chord = kernels::chord_bound_lanes<M, Rational, kernels::Pair>(q.data(), m);
    EXPECT_EQ(bits(chord[0]), bits(kernels::chord_bound<0, Rational>(a.h.data(), m)));
    EXPECT_EQ(bits(chord[1]), bits(kernels::chord_bound<0, Rational>(b.h.data(), m)));
    const auto turning = kernels::turning_lanes<M, Rational, kernels::Pair>(q.data(), m, context);
    const std::optional<double> ta = piece_turning(a, Rational, context);
    const std::optional<double> tb = piece_turning(b, Rational, context);
    // Existence is settled before any value: a lane without a turning bound has no number to
    // compare.
    ASSERT_EQ(turning.exists[0] != 0, ta.has_value());
    ASSERT_EQ(turning.exists[1] != 0, tb.has_value());
    if (ta) {
        EXPECT_EQ(bits(turning.bound[0]), bits(*ta));
    }
    if (tb) {
        EXPECT_EQ(bits(turning.bound[1]), bits(*tb));
    }
    // The fixed-degree single forms agree as well.
    if constexpr (M > 0) {
        const std::optional<double> fixed = kernels::turning<M, Rational>(a.h.data(), m, context);
        // A mismatch leaves the function here, before an empty optional could be dereferenced
        // below.
        ASSERT_EQ(fixed.has_value(), ta.has_value());
        if (ta) {
            EXPECT_EQ(bits(*fixed), bits(*ta));
        }
        EXPECT_EQ(bits(kernels::chord_bound<M, Rational>(a.h.data(), m)),
                  bits(kernels::chord_bound<0, Rational>(a.h.data(), m)));
    }
}

// For M above 0, m must equal M; with M = 0 any degree that fits the piece will do.
template <std::size_t M>
void check_degree(Lcg& rng, std::size_t m) {
    for (int rational = 0; rational < 2; ++rational) {
        const Context context = Context::make(*DiscretizationCriteria::make(1e-3, 0.1), m, rational == 1);
        for (int shape = 0; shape < 4; ++shape) {
            for (int trial = 0; trial < 20; ++trial) {
                const Bezier a = random_piece(rng, m, rational == 1, shape);
                // b's shape cycles while a's stays put, so 20 trials meet each pairing of shapes
                // five times, including a lane with a NaN beside an ordinary one.
                const Bezier b = random_piece(rng, m, rational == 1, trial % 4);
                if (rational == 1) {
                    check_pairs_match_singles<M, true>(a, b, context);
                } else {
                    check_pairs_match_singles<M, false>(a, b, context);
                }
                // Points of many fractions agree with de Casteljau's.
                const kernels::PointEvaluator<M> eval(a.h.data(), m);
                for (int k = 0; k <= 16; ++k) {
                    // Sixteenths are exact in binary, and k = 0 and 16 hit both ends exactly.
                    const double u = k / 16.0;
                    const Point3D p = eval(u);
                    // A fresh copy for each fraction, so no evaluation starts from values an
                    // earlier one left behind.
                    std::array<HomogeneousPoint, BEZIER_CAPACITY> q = a.h;
                    const Point3D r = de_casteljau::cartesian(de_casteljau::value(q, m, u));
                    EXPECT_EQ(bits(p.x), bits(r.x));
                    EXPECT_EQ(bits(p.y), bits(r.y));
                    EXPECT_EQ(bits(p.z), bits(r.z));
                }
            }
        }
    }
}

// Two pieces bounded at once, one per lane, give exactly the bounds of each
// piece bounded alone, also where no turning exists or data are NaN; the
// fixed-degree forms give the run-time form's bits.
TEST(PieceKernels, PairedAndFixedDegreeFormsMatchTheSingleForm) {
    Lcg rng;
    check_degree<1>(rng, 1);
    check_degree<2>(rng, 2);
    check_degree<3>(rng, 3);
    check_degree<4>(rng, 4);
    check_degree<5>(rng, 5);
    // Degrees 1 to 3 run again through the run-time form; 25 needs 26 poles.
    for (std::size_t m : {1, 2, 3, 6, 9, 25}) check_degree<0>(rng, m);
}

// The direct check of the guess gives the count search's result.
TEST(PieceKernels, ChordSegmentsEqualTheCountSearch) {
    // Reference answer: the smallest n with chord / n² <= s. For s = 1, a chord of 4 gives 2,
    // while 4.000000000001 needs 3.
    const auto searched = [](double chord, double s) {
        return smallest_count(
            [&](std::uint64_t n) {
                const double dn = static_cast<double>(n);
                return s >= chord / (dn * dn);
            },
            1.0);
    };
    // A chord of 0 is met by one segment. For NaN or infinity the condition holds for no n, so
    // both sides must also agree on what they return then.
    const std::vector<double> chords{0.0, 5e-324,         1e-300, 1e-10, 0.5,      1.0, 3.999999999999,
                                     4.0, 4.000000000001, 1e6,    1e300, INFINITY, NAN};
    const std::vector<double> tolerances{5e-324, 1e-300, 1e-12, 1e-3, 0.1, 1.0, 1e300};
    for (double chord : chords) {
        for (double s : tolerances) {
            EXPECT_EQ(chord_segments(chord, s), searched(chord, s)) << chord << " " << s;
        }
    }
    // Chords at and next to the squares of counts, where rounding decides.
    for (std::uint64_t n = 1; n < 3000; ++n) {
        const double dn = static_cast<double>(n);
        for (double s : {1e-3, 0.1, 7.0}) {
            const double chord = dn * dn * s;
            // With n = 2 and s = 7 the chord is 28: it and the double below need 2 segments, the
            // double above needs 3.
            for (double c : {std::nextafter(chord, 0.0), chord, std::nextafter(chord, INFINITY)}) {
                EXPECT_EQ(chord_segments(c, s), searched(c, s)) << c << " " << s;
            }
        }
    }
}

}  // namespace
}  // namespace tavrilon::discretization
