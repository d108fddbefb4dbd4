/*
 * Checks the three Tolerance fields and the two methods that use them. angular_for_extent gives
 * the larger of confusion / extent and angular, where a NaN on one side yields to the other.
 * report_distance turns a distance within confusion into 0 and passes others through. Fields are
 * stored as given, so both methods are also tried with negative, infinite or NaN values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "test_support.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// ---------------------------------------------------------------------------
// Tolerance.

TEST(ToleranceValues, DefaultsAndConstant) {
    const Tolerance t = Tolerance::default_tolerance();
    EXPECT_EQ(t.confusion, 1e-7);
    EXPECT_EQ(t.angular, 1e-12);
    EXPECT_EQ(t.parametric, 1e-9);
    EXPECT_EQ(Tolerance::MODEL_SIZE, 100000.0);
    // Compared exactly: the quotient 1e-7 / 100000 must round to the very double written as 1e-12.
    EXPECT_EQ(t.angular, t.confusion / Tolerance::MODEL_SIZE);
    EXPECT_EQ(Tolerance{}, t);
}

TEST(ToleranceValues, StoredUnvalidated) {
    const Tolerance t{-1.0, kInf, 0.0};
    EXPECT_EQ(t.confusion, -1.0);
    EXPECT_EQ(t.angular, kInf);
    EXPECT_EQ(t.parametric, 0.0);
    const Tolerance n{kNaN, kNaN, kNaN};
    EXPECT_TRUE(std::isnan(n.confusion) && std::isnan(n.angular) && std::isnan(n.parametric));
    EXPECT_NE(n, n);  // IEEE comparison field by field
}

struct ExtentRow {
    Tolerance tol;
    double extent;
    double expected;
};

// GoogleTest finds this overload through the namespace of ExtentRow, so the two must stay
// together. Without it a failing row would be shown as raw bytes.
void PrintTo(const ExtentRow& r, std::ostream* os) {
    *os << "confusion " << r.tol.confusion << ", angular " << r.tol.angular << ", extent " << r.extent;
}

class AngularForExtent : public ::testing::TestWithParam<ExtentRow> {};

TEST_P(AngularForExtent, Row) {
    const ExtentRow& r = GetParam();
    const double got = r.tol.angular_for_extent(r.extent);
    // NaN is unequal to itself, so an expected NaN needs its own branch.
    if (std::isnan(r.expected)) {
        EXPECT_TRUE(std::isnan(got)) << got;
    } else {
        EXPECT_EQ(got, r.expected) << "extent " << r.extent;
    }
}

// An extent of 10 gives 1e-7 / 10 = 1e-8, above the angular 1e-12, while 1e9 gives 1e-16 and
// angular wins. Zero gives +infinity, which is returned, but -0.0 gives -infinity, which loses to
// angular.
INSTANTIATE_TEST_SUITE_P(Defaults, AngularForExtent,
                         ::testing::Values(ExtentRow{{}, 1.0, 1e-7}, ExtentRow{{}, 10.0, 1e-8},
                                           ExtentRow{{}, 100000.0, 1e-12}, ExtentRow{{}, 1e9, 1e-12},
                                           ExtentRow{{}, 0.0, kInf}, ExtentRow{{}, -5.0, 1e-12},
                                           ExtentRow{{}, -0.0, 1e-12}, ExtentRow{{}, kInf, 1e-12},
                                           ExtentRow{{}, kNaN, 1e-12}, ExtentRow{{}, 0.5, 2e-7}));

INSTANTIATE_TEST_SUITE_P(Custom, AngularForExtent,
                         ::testing::Values(
        // A zero confusion over a zero extent is NaN, and so gives angular.
                             ExtentRow{{0.0, 1e-12, 1e-9}, 0.0, 1e-12},
        // A NaN angular gives the quotient.
                             ExtentRow{{1e-7, kNaN, 1e-9}, 10.0, 1e-8},
                             // No clamp beyond the maximum: a negative angular lets a negative quotient through.
                             ExtentRow{{1e-7, -1.0, 1e-9}, -1.0, -1e-7},
                             // Infinite extent: the larger of 0 and angular.
                             ExtentRow{{1e-7, -1.0, 1e-9}, kInf, 0.0},
                             // Both NaN: NaN.
                             ExtentRow{{kNaN, kNaN, 1e-9}, 1.0, kNaN}));

TEST(ToleranceValues, ReportDistanceAtConfusion) {
    const Tolerance t;
    EXPECT_EQ(t.report_distance(1e-7), 0.0);
    // The next double above confusion shows that the limit itself is included: 1e-7 reads as 0,
    // and one step further the distance comes back unchanged.
    const double above = std::nextafter(1e-7, kInf);
    EXPECT_EQ(t.report_distance(above), above);
    EXPECT_EQ(t.report_distance(0.0), 0.0);
    EXPECT_EQ(t.report_distance(5e-8), 0.0);
    EXPECT_EQ(t.report_distance(2.5), 2.5);
    EXPECT_EQ(t.report_distance(kInf), kInf);
    EXPECT_TRUE(std::isnan(t.report_distance(kNaN)));
    // With a NaN confusion the test is false and the distance comes back as given.
    EXPECT_EQ((Tolerance{kNaN, 1e-12, 1e-9}).report_distance(0.0), 0.0);
    EXPECT_EQ((Tolerance{kNaN, 1e-12, 1e-9}).report_distance(1e-9), 1e-9);
}

}  // namespace
}  // namespace tavrilon
