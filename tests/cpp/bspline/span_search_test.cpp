#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <span>
#include <vector>

#include "bspline/span_search.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace basis;

using testing_support::kNaN;

// Random clamped knot vectors with repeated interior knots, against a linear
// scan: the open span holds the clamped parameter and is never empty.
TEST(SpanSearch, OpenSpanAgainstALinearScan) {
    std::mt19937 rng(11);
    for (int trial = 0; trial < 500; ++trial) {
        const std::size_t p = 1 + rng() % 4;
        std::vector<double> k(p + 1, 0.0);
        const int interior = static_cast<int>(rng() % 6);
        for (int i = 0; i < interior; ++i) {
            const double knot = static_cast<double>(1 + rng() % 4);
            const std::size_t mult = 1 + rng() % p;
            for (std::size_t m = 0; m < mult; ++m) k.push_back(knot);
        }
        std::sort(k.begin() + static_cast<std::ptrdiff_t>(p) + 1, k.end());
        k.insert(k.end(), p + 1, 5.0);
        const std::size_t last = k.size() - 1 - p;
        for (double u : {-1.0, 0.0, 0.5, 1.0, 2.0, 2.5, 3.0, 4.0, 4.75, 5.0, 6.0}) {
            double clamped = u;
            const std::size_t s = open_span(k, p, clamped);
            ASSERT_EQ(clamped, std::clamp(u, 0.0, 5.0));
            // The span is not empty and holds the parameter, the last span
            // holding the domain end.
            ASSERT_LT(k[s], k[s + 1]) << "trial " << trial << ", u " << u;
            ASSERT_GE(s, p);
            ASSERT_LT(s, last);
            ASSERT_LE(k[s], clamped);
            if (clamped < 5.0) {
                ASSERT_LT(clamped, k[s + 1]);
            } else {
                ASSERT_EQ(k[s + 1], 5.0);
            }
            // The halving search is the last knot at or below u.
            const std::size_t scan = static_cast<std::size_t>(
                                         std::upper_bound(k.begin() + static_cast<std::ptrdiff_t>(p),
                                                          k.begin() + static_cast<std::ptrdiff_t>(last), clamped) -
                                         k.begin()) -
                                     1;
            ASSERT_EQ(last_at_or_below(k, p, last - p, clamped), std::max(scan, p));
        }
    }
}

// Even, uneven and repeated knots of degrees 0 to 4 (degree 0 is a list of
// breaks), at random parameters, at every knot and its neighbours and beyond
// the ends, against the definition: the last knot of k[p .. L - 2 - p] at or
// below the clamped u, stepped left over empty spans at the domain end.
TEST(SpanSearch, OpenSpanMatchesItsDefinitionOnAnyKnotSpacing) {
    std::mt19937_64 rng(29);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double inf = std::numeric_limits<double>::infinity();
    for (int trial = 0; trial < 400; ++trial) {
        const std::size_t p = trial % 5;
        const int spacing = (trial / 5) % 3;  // even, uneven, uneven with repeats
        const std::size_t spans = 1 + rng() % 12;
        std::vector<double> k(p + 1, -1.5);
        double x = -1.5;
        for (std::size_t i = 1; i < spans; ++i) {
            x += spacing == 0 ? 0.25 : 0.01 + unit(rng);
            const std::size_t mult = spacing == 2 && p > 0 ? 1 + rng() % p : 1;
            k.insert(k.end(), mult, x);
        }
        x += spacing == 0 ? 0.25 : 0.01 + unit(rng);
        k.insert(k.end(), p + 1, x);
        const std::size_t last = k.size() - 1 - p;
        std::vector<double> us{-inf, inf, k.front() - 1.0, k.back() + 1.0};
        for (double knot : k) {
            us.insert(us.end(), {knot, std::nextafter(knot, -inf), std::nextafter(knot, inf)});
        }
        for (int i = 0; i < 20; ++i) us.push_back(k.front() + (k.back() - k.front()) * unit(rng));
        for (const double u : us) {
            const double clamped = std::clamp(u, k[p], k[last]);
            std::size_t expected = p;
            for (std::size_t i = p; i < last; ++i) {
                if (k[i] <= clamped) expected = i;
            }
            while (expected > p && k[expected] >= k[expected + 1]) --expected;
            double w = u;
            ASSERT_EQ(open_span(k, p, w), expected) << "trial " << trial << ", u " << u;
            ASSERT_EQ(w, clamped);
        }
    }
}

TEST(SpanSearch, NaNStaysAtTheFirstSpan) {
    const std::vector<double> k{0, 0, 0, 1, 2, 3, 3, 3};
    double u = kNaN;
    EXPECT_EQ(open_span(k, 2, u), 2u);
    EXPECT_TRUE(std::isnan(u));
    EXPECT_EQ(last_at_or_below(k, 0, k.size(), kNaN), 0u);
}

TEST(SpanSearch, PeriodicSpanAmongTheFirstKnots) {
    // Period [0, 4) with knots 0, 1, 1, 2.5 repeated: a wrapped parameter's
    // span is the last of the first n knots at or below it.
    const std::vector<double> k{0, 1, 1, 2.5, 4, 5, 5, 6.5};
    const std::size_t n = 4;
    struct Row {
        double w;
        std::size_t span;
    };
    for (const Row r : {Row{0.0, 0}, Row{0.5, 0}, Row{1.0, 2}, Row{2.0, 2}, Row{2.5, 3}, Row{3.999, 3}, Row{-0.5, 0}}) {
        EXPECT_EQ(periodic_span(k, n, r.w), r.span) << r.w;
    }
}

}  // namespace
}  // namespace tavrilon
