// The list of distance minima between two curves: sorted ascending by
// distance in the IEEE total order, stable among equal distances.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "intersect/numeric/curve_curve_extrema.hpp"

namespace tavrilon {
namespace {

TEST(CurveCurveExtremaTest, SortsByDistanceInTheTotalOrderKeepingTiesInOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // first_param tags the input position.
    std::vector<CurveCurveExtremum> list{{0, 0, nan},  {1, 0, 1.0}, {2, 0, 0.0}, {3, 0, -0.0}, {4, 0, 1.0},
                                         {5, 0, -nan}, {6, 0, inf}, {7, 0, 0.5}, {8, 0, 1.0},  {9, 0, 0.0}};
    const CurveCurveExtrema sorted = CurveCurveExtrema::by_distance(list);
    std::vector<double> order;
    for (const CurveCurveExtremum& e : sorted.minima()) order.push_back(e.first_param);
    // −NaN, −0, +0 (input order), 0.5, the three 1s (input order), ∞, NaN.
    EXPECT_EQ(order, (std::vector<double>{5, 3, 2, 9, 7, 1, 4, 8, 6, 0}));

    sort_by_distance(list);
    std::vector<double> in_place;
    for (const CurveCurveExtremum& e : list) in_place.push_back(e.first_param);
    EXPECT_EQ(in_place, order);
    // Taking the list from a temporary keeps it whole.
    EXPECT_EQ(CurveCurveExtrema::by_distance(list).minima().size(), list.size());
    EXPECT_EQ(CurveCurveExtrema::by_distance(list).into_minima().size(), list.size());
}

}  // namespace
}  // namespace tavrilon
