// Two lines in the plane: the meeting point lies on both at both parameters,
// a scan of the side of the second line along the first finds a meeting
// exactly where one is reported, swapping the lines swaps the parameters,
// and NaN or negative tolerances act as 0.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string_view>
#include <vector>

#include "intersect/closed_form/line_line_2d.hpp"
#include "intersect_support.hpp"
#include "param_name.hpp"
#include "sample_source.hpp"

namespace tavrilon::itest {
namespace {

using testing_support::ParamName;
using testing_support::SampleSource;

using Meet = intersection::LinesMeetOf<Point2D>;

Line2D line2(double ox, double oy, double dx, double dy) { return Line2D::make(ox, oy, dx, dy).value(); }

// The signed distance of p from the line, positive to its left.
double side(const Line2D& l, Point2D p) {
    const Vector2D w = p - l.origin();
    return l.direction().x * w.y - l.direction().y * w.x;
}

const Tolerance kExact{0.0, 0.0, 1e-9};
const double kSlant = 1e-13;

struct LineLineCase {
    const char* name;
    Line2D first;
    Line2D second;
    Tolerance tol;
    std::string_view kind;
    double s = 0.0;  // for "point"
    double t = 0.0;
};

void PrintTo(const LineLineCase& c, std::ostream* os) { *os << c.name; }

class LineLine2DCases : public ::testing::TestWithParam<LineLineCase> {};

TEST_P(LineLine2DCases, KindAndMeeting) {
    const LineLineCase& c = GetParam();
    const LineLine2DIntersection r = intersect(c.first, c.second, c.tol);
    ASSERT_EQ(kind_of(r), c.kind);
    if (const auto* m = std::get_if<Meet>(&r)) {
        EXPECT_NEAR(m->s, c.s, 1e-14 * std::fabs(c.s));
        EXPECT_NEAR(m->t, c.t, 1e-14 * std::fabs(c.t));
        EXPECT_EQ(m->point, c.first.eval_point(m->s));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LineLine2DCases,
    ::testing::Values(
        LineLineCase{"square", line2(1, 2, 1, 0), line2(4, -1, 0, 1), kTol, "point", 3.0, 3.0},
        LineLineCase{"slanted", line2(0, 0, 1, 1), line2(2, 0, -1, 1), kTol, "point", std::sqrt(2.0), std::sqrt(2.0)},
        LineLineCase{"parallel", line2(0, 0, 1, 0), line2(0, 1, 1, 0), kTol, "parallel"},
        LineLineCase{"opposite_parallel", line2(0, 0, 1, 0), line2(5, -1, -1, 0), kTol, "parallel"},
        LineLineCase{"coincident", line2(0, 0, 1, 1), line2(-3, -3, -1, -1), kTol, "coincident"},
        LineLineCase{"within_confusion", line2(0, 0, 1, 0), line2(7, 5e-8, 1, 0), kTol, "coincident"},
        LineLineCase{"parallel_within_the_angle", line2(0, 0, 1, 0), line2(0, 1, 1, kSlant), kTol, "parallel"},
        LineLineCase{"slant_beyond_a_zero_angle", line2(0, 0, 1, 0), line2(0, 1, 1, kSlant), kExact, "point",
                     -1.0 / kSlant, -1.0 / kSlant},
        LineLineCase{"meeting_beyond_the_double_range", line2(0, 0, 1, 0), line2(0, 1e300, 1, 1e-300), kExact,
                     "parallel"},
        LineLineCase{"huge", line2(1e300, 0, 0, 1), line2(0, -1e300, 1, 0), kTol, "point", -1e300, 1e300},
        LineLineCase{"tiny", line2(1e-300, 0, 0, 1), line2(0, -1e-300, 1, 0), kExact, "point", -1e-300, 1e-300},
        LineLineCase{"tiny_gap_within_confusion", line2(0, 0, 1, 0), line2(0, 1e-300, 1, 0), kTol, "coincident"}),
    ParamName{});

// Two lines with origins within `scale` of each other; one in five nearly
// parallel, half of these within the angular tolerance.
struct Pair {
    Line2D first;
    Line2D second;
};
Pair random_pair(SampleSource& src, double scale) {
    const double a = src.uniform(0.0, kTwoPi);
    double b = src.uniform(0.0, kTwoPi);
    if (src.chance(0.2)) {
        const double slant = src.chance(0.5) ? 1e-9 : 1e-13;
        b = a + src.uniform(-slant, slant) + (src.chance(0.5) ? kPi : 0.0);
    }
    return {line2(src.uniform(-scale, scale), src.uniform(-scale, scale), std::cos(a), std::sin(a)),
            line2(src.uniform(-scale, scale), src.uniform(-scale, scale), std::cos(b), std::sin(b))};
}

TEST(LineLine2DOracle, MeetingLiesOnBothAndAScanAgrees) {
    SampleSource src(31);
    for (const double scale : {0x1p-600, 1e-7, 1.0, 1e7, 0x1p600}) {
        const Tolerance tol{1e-7 * scale, 1e-12, 1e-9};
        for (int i = 0; i < 400; ++i) {
            const auto [l1, l2] = random_pair(src, scale);
            const LineLine2DIntersection r = intersect(l1, l2, tol);
            const auto* m = std::get_if<Meet>(&r);
            if (m != nullptr) {
                const double extent = std::fabs(m->s) + std::fabs(m->t) + scale;
                EXPECT_EQ(m->point, l1.eval_point(m->s));
                EXPECT_LE(std::fabs(side(l2, m->point)), 1e-14 * extent) << "scale " << scale << " #" << i;
                // Along the lines the meeting moves by the sine of their angle
                // to one another less than across them.
                const Point2D q = l2.eval_point(m->t);
                const double sine = std::fabs(side(l1, l1.origin() + l2.direction()));
                EXPECT_LE(std::hypot(q.x - m->point.x, q.y - m->point.y), 1e-14 * extent / sine);
            }
            // The side of the second line sampled along 8 scales of the first
            // either side of its origin: a sign change clear of the line
            // brackets the meeting, and a meeting well inside has one.
            const double reach = 8.0 * scale;
            const auto height = [&](double s) { return side(l2, l1.eval_point(s)); };
            const std::vector<SignChange> changes = sign_changes(height, -reach, reach, 512, tol.confusion);
            for (const SignChange& c : changes) {
                if (!c.clear) continue;
                ASSERT_NE(m, nullptr) << "a meeting in [" << c.a << ", " << c.b << "] missed; scale " << scale;
                EXPECT_GE(m->s, c.a - 1e-9 * reach);
                EXPECT_LE(m->s, c.b + 1e-9 * reach);
            }
            if (m != nullptr && std::fabs(m->s) < 0.9 * reach && std::fabs(height(-reach)) > tol.confusion &&
                std::fabs(height(reach)) > tol.confusion) {
                EXPECT_FALSE(changes.empty()) << "a meeting at " << m->s << " with no sign change";
            }
            // Coincidence is held to the gap at every scale, tiny ones included.
            if (std::holds_alternative<intersection::Coincident>(r)) {
                EXPECT_LE(std::fabs(side(l2, l1.origin())), tol.confusion * (1 + 1e-9));
            }
        }
    }
}

TEST(LineLine2DOracle, SwappingTheLinesSwapsTheParameters) {
    SampleSource src(32);
    for (int i = 0; i < 500; ++i) {
        const auto [l1, l2] = random_pair(src, 10.0);
        const LineLine2DIntersection ab = intersect(l1, l2, kTol);
        const LineLine2DIntersection ba = intersect(l2, l1, kTol);
        ASSERT_EQ(ab.index(), ba.index()) << "#" << i;
        if (const auto* m = std::get_if<Meet>(&ab)) {
            const Meet& w = std::get<Meet>(ba);
            EXPECT_EQ(w.s, m->t);
            EXPECT_EQ(w.t, m->s);
            EXPECT_EQ(w.point, l2.eval_point(m->t));
        }
    }
}

TEST(LineLine2DTolerance, NaNOrNegativeActsAsZero) {
    SampleSource src(33);
    for (int i = 0; i < 300; ++i) {
        const auto [l1, l2] = random_pair(src, i % 2 == 0 ? 1.0 : 1e-7);
        for (const ToleranceAsZero& t : kTolerancesAsZero) {
            EXPECT_EQ(intersect(l1, l2, t.given), intersect(l1, l2, t.acts_as)) << "#" << i;
        }
    }
    const Line2D x = line2(0, 0, 1, 0);
    for (const Line2D& other : {line2(3, 0, -1, 0), line2(3, 1e-300, 1, 0), line2(0, 1, 1, kSlant)}) {
        for (const ToleranceAsZero& t : kTolerancesAsZero) {
            EXPECT_EQ(intersect(x, other, t.given), intersect(x, other, t.acts_as));
        }
    }
}

}  // namespace
}  // namespace tavrilon::itest
