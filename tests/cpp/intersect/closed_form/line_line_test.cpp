// Two straight lines in space: every kind of result, and gaps too small to
// square still count as gaps.

#include <gtest/gtest.h>

#include "intersect/closed_form/line_line.hpp"
#include "intersect_support.hpp"

namespace tavrilon::itest {
namespace {

TEST(LineLine, EveryKind) {
    const Line3D a = line(P(1, 2, 3), V(1, 0, 0));
    const auto& m = as<intersection::LinesMeet>(intersect(a, line(P(4, -1, 3), V(0, 1, 0)), kTol));
    EXPECT_NEAR(m.s, 3.0, 1e-12);
    EXPECT_NEAR(m.t, 3.0, 1e-12);
    EXPECT_TRUE(near(m.point, P(4, 2, 3), 1e-12));
    EXPECT_EQ(kind_of(intersect(a, line(P(-7, 2, 3), V(-1, 0, 0)), kTol)), "coincident");
    EXPECT_NEAR(as<intersection::LinesParallel>(intersect(a, line(P(0, 3, 3), V(1, 0, 0)), kTol)).distance, 1.0, 1e-12);
    const auto& sk = as<intersection::LinesSkew>(intersect(a, line(P(5, 0, 5), V(0, 1, 0)), kTol));
    EXPECT_NEAR(sk.s, 4.0, 1e-12);
    EXPECT_NEAR(sk.t, 2.0, 1e-12);
    EXPECT_NEAR(sk.distance, 2.0, 1e-12);
}

// A gap whose square sinks below the normal range is still a gap: with a
// confusion of 0, lines 1e-200 apart are parallel or skew, not coincident or
// meeting.
TEST(LineLine, TinyGapsAreGaps) {
    const Tolerance exact{0.0, 1e-12, 1e-9};
    const Line3D a = line(P(0, 0, 0), V(1, 0, 0));
    EXPECT_EQ(kind_of(intersect(a, line(P(0, 1e-200, 0), V(1, 0, 0)), exact)), "parallel");
    EXPECT_EQ(kind_of(intersect(a, line(P(0, 0, 1e-200), V(0, 1, 0)), exact)), "skew");
    EXPECT_EQ(kind_of(intersect(a, line(P(5e-201, 0, 0), V(-1, 0, 0)), exact)), "coincident");
    EXPECT_EQ(kind_of(intersect(a, line(P(0, 0, 1e-200), V(0, 1, 0)), Tolerance{2e-200, 1e-12, 1e-9})), "point");
}

}  // namespace
}  // namespace tavrilon::itest
