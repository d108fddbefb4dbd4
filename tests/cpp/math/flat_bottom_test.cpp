/*
 * Checks when two nearly equal minima count as one flat bottom, and how long a stretch stays flat
 * to within rounding. The first part is a table of two distances, their rounding and a function
 * for the distance between them; the second compares a computed stretch with the true rise over a
 * plane.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "math/flat_bottom.hpp"

namespace tavrilon {
namespace {

struct BottomCase {
    const char* name;
    double first;
    double second;
    double rounding;
    // Takes a fraction of the way between the two minima. Two cases rise only at exactly 0.5 or
    // 0.75, so both places must be sampled for the expected false.
    std::function<double(double)> between;
    bool one;
};

void PrintTo(const BottomCase& c, std::ostream* os) { *os << c.name; }

class FlatBottom : public ::testing::TestWithParam<BottomCase> {};

TEST_P(FlatBottom, OneMinimumOnlyWithoutARiseBetween) {
    const BottomCase& c = GetParam();
    EXPECT_EQ(one_flat_bottom(c.first, c.second, c.rounding, c.between), c.one);
}

// Distances near 1 far from the origin, resolved to about 1e-9.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlatBottom,
    ::testing::Values(
        BottomCase{"flat between", 1.0, 1.0 - 2e-10, 1e-9, [](double) { return 1.0 + 3e-10; }, true},
        BottomCase{"dip of the rounding", 1.0, 1.0 - 1e-9, 1e-9, [](double) { return 1.0; }, true},
        BottomCase{"deeper second", 1.0, 1.0 - 1e-8, 1e-9, [](double) { return 1.0; }, false},
        BottomCase{"rise in the middle", 1.0, 1.0, 1e-9, [](double f) { return f == 0.5 ? 1.0 + 1e-8 : 1.0; }, false},
        BottomCase{"rise off the middle", 1.0, 1.0, 1e-9, [](double f) { return f == 0.75 ? 1.0 + 1e-8 : 1.0; }, false},
        BottomCase{"not a number between", 1.0, 1.0, 1e-9, [](double) { return std::nan(""); }, false}));

// A point's distance to a plane rises by s²/(2d) over a stretch s: at the
// flat stretch, by the rounding.
TEST(FlatStretch, RiseOverThePlaneIsTheRounding) {
    for (const double d : {1e-3, 1.0, 2.5, 1e6}) {
        for (const double rounding : {1e-15, 4e-8}) {
            const double s = flat_stretch(rounding, d);
            // Solving s²/(2d) = rounding for d = 1 and 4e-8 gives s of about 2.8e-4. The 4e-16 * d
            // term allows for the rounding of hypot itself, which outweighs a rounding of 1e-15 at
            // d = 1e6.
            EXPECT_NEAR(std::hypot(d, s) - d, rounding, 1e-3 * rounding + 4e-16 * d) << d << " " << rounding;
        }
    }
}

}  // namespace
}  // namespace tavrilon
