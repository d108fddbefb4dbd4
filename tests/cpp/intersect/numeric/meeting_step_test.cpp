// One Gauss–Newton step towards a meeting point of two curves: exact on
// straight curves (crossing or skew), quadratic convergence on a curved
// crossing, and nothing when the tangents are parallel, zero or not finite.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "intersect/numeric/meeting_step.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

// a(s) = pa + s·da and b(t) = pb + t·db: one step from (s, t) lands on the
// pair of closest points, whatever the start.
TEST(MeetingStepTest, OneStepSolvesStraightCurves) {
    struct Case {
        Point3D pa;
        Vector3D da;
        Point3D pb;
        Vector3D db;
        double s;  // the closest pair
        double t;
    };
    const Case cases[] = {
        {P(0, 0, 0), V(1, 0, 0), P(0, 0, 0), V(0, 1, 0), 0.0, 0.0},
        {P(-3, 0, 0), V(2, 0, 0), P(1, -4, 0), V(0, 0.5, 0), 2.0, 8.0},
        // Skew: the common perpendicular joins s = 1 and t = -2.
        {P(0, 0, 0), V(1, 0, 0), P(1, 4, 1), V(0, 2, 0), 1.0, -2.0},
        // A shallow angle, scaled far from the origin.
        {P(1e3, 1e3, 0), V(1, 0, 0), P(1e3 + 5, 1e3, 0), V(1, 1e-3, 0), 5.0, 0.0},
    };
    for (const Case& c : cases) {
        for (const std::array<double, 2> start : {std::array<double, 2>{0.3, -0.7}, std::array<double, 2>{40.0, 9.0}}) {
            const Point3D a = c.pa + start[0] * c.da;
            const Point3D b = c.pb + start[1] * c.db;
            const std::optional<std::array<double, 2>> step = meeting_step(c.da, -1.0 * c.db, a - b);
            ASSERT_TRUE(step.has_value());
            const double scale = 1e-12 *
                                 (1.0 + std::abs(start[0]) + std::abs(start[1]) + std::abs(c.s) + std::abs(c.t));
            EXPECT_NEAR(start[0] - (*step)[0], c.s, scale * 1e3);
            EXPECT_NEAR(start[1] - (*step)[1], c.t, scale * 1e3);
        }
    }
}

// The unit circle and the line y = 0.5 cross at (√3/2, 0.5): Newton's steps
// from a rough start reach it to rounding, the error squaring on the way.
TEST(MeetingStepTest, ConvergesQuadraticallyOnACurvedCrossing) {
    const double s_true = std::asin(0.5);
    const double t_true = std::sqrt(3.0) / 2.0;
    double s = 0.8;
    double t = 0.6;
    double previous = std::abs(s - s_true);
    int steps = 0;
    while (previous > 1e-15 && steps < 8) {
        const Point3D a{std::cos(s), std::sin(s), 0.0};
        const Point3D b{t, 0.5, 0.0};
        const std::optional<std::array<double, 2>> step = meeting_step(V(-std::sin(s), std::cos(s), 0.0),
                                                                       V(-1.0, 0.0, 0.0), a - b);
        ASSERT_TRUE(step.has_value());
        s -= (*step)[0];
        t -= (*step)[1];
        const double error = std::abs(s - s_true);
        if (previous > 1e-7) {
            EXPECT_LE(error, 10.0 * previous * previous + 1e-15);
        }
        previous = error;
        ++steps;
    }
    EXPECT_LE(steps, 6);
    EXPECT_NEAR(s, s_true, 1e-15);
    EXPECT_NEAR(t, t_true, 1e-15);
}

TEST(MeetingStepTest, NothingForParallelZeroOrNonFiniteTangents) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Vector3D u;
        Vector3D v;
        Vector3D r;
    };
    const Case cases[] = {
        {V(1, 0, 0), V(-2, 0, 0), V(0, 1, 0)},    // parallel
        {V(1, 2, 3), V(1, 2, 3), V(0, 0, 0)},     // equal
        {V(0, 0, 0), V(0, 1, 0), V(1, 1, 0)},     // a zero tangent
        {V(1, 0, 0), V(0, 0, 0), V(1, 1, 0)},   {V(inf, 0, 0), V(0, 1, 0), V(1, 1, 0)},   // infinite
        {V(nan, 0, 0), V(0, 1, 0), V(1, 1, 0)},   // NaN tangent
        {V(1, 0, 0), V(0, 1, 0), V(nan, 0, 0)},   // NaN residual
        {V(1, 0, 0), V(0, 1, 0), V(inf, 0, 0)},   // infinite residual
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(meeting_step(c.u, c.v, c.r).has_value())
            << c.u.x << " " << c.u.y << " " << c.v.x << " " << c.v.y << " " << c.r.x;
    }
    // Nearly parallel but still independent: a step, and a finite one.
    const std::optional<std::array<double, 2>> narrow = meeting_step(V(1, 0, 0), V(-1, -1e-6, 0), V(0, 1e-6, 0));
    ASSERT_TRUE(narrow.has_value());
    EXPECT_TRUE(std::isfinite((*narrow)[0]) && std::isfinite((*narrow)[1]));
}

}  // namespace
}  // namespace tavrilon::itest
