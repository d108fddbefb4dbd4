// Whether a point and a traced segment lie on one sheet of each surface: a
// sheet folded back over itself gives points close in space but on two
// sheets; one smooth sheet, a sphere's pole and its seam give one.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "intersect/marching/march_limits.hpp"
#include "intersect/marching/sheet_check.hpp"
#include "marching_support.hpp"

namespace tavrilon::itest {
namespace {

// A cubic-by-linear sheet over y in [-1, 1] that runs out along x from 0,
// turns over at about x = 1.5 and runs back a tenth above itself.
BSplineSurface hairpin() {
    std::vector<std::vector<Point3D>> poles;
    for (const Point3D p : {P(0, 0, 0), P(2, 0, 0), P(2, 0, 0.1), P(0, 0, 0.1)}) {
        poles.push_back({P(p.x, -1, p.z), P(p.x, 1, p.z)});
    }
    return spline_surface(3, 1, std::move(poles));
}

// The traced point of a and b at parameters q (only its point and
// parameters count here).
TracedPoint at_params(const Surface& a, const ParamQuad& q) {
    TracedPoint t;
    t.point = a.eval_point(q[0], q[1]);
    t.at = q;
    return t;
}

// Parameters on b of a's point at (u, v).
ParamQuad on_both(const Surface& a, const Surface& b, double u, double v) {
    const SurfaceProjection f = b.project_point(a.eval_point(u, v), {0.0, 1e-12, 1e-9});
    return {u, v, f.u, f.v};
}

struct Case {
    const char* name;
    Surface a;
    Surface b;
    // (u, v) on a of the point and of the segment's two ends.
    std::array<double, 2> point;
    std::array<double, 2> from;
    std::array<double, 2> to;
    bool one_sheet;
};

std::vector<Case> cases() {
    const Surface fold{hairpin()};
    const Surface cut{plane(P(0.5, 0, 0), V(1, 0, 0))};
    // The plane x = 0.5 meets the lower sheet at u ≈ 0.1 and the upper one
    // at u ≈ 0.9, a tenth apart in space.
    const BSplineSurface& h = *fold.get_if<BSplineSurface>();
    // Bisection from `out` (where x < 0.5) to `in` (where x > 0.5).
    const auto u_at = [&](double out, double in) {
        for (int i = 0; i < 60; ++i) {
            const double mid = 0.5 * (out + in);
            (h.eval_point(mid, 0.5).x < 0.5 ? out : in) = mid;
        }
        return 0.5 * (out + in);
    };
    const double lower = u_at(0.0, 0.5);
    const double upper = u_at(1.0, 0.5);
    const Surface near_pole{plane(P(0, 0, 0.999), V(0, 0, 1))};
    const double pole_v = std::asin(0.999);
    const double kPi = std::acos(-1.0);
    return {
        {"along one sheet", fold, cut, {lower, 0.5}, {lower, 0.4}, {lower, 0.6}, true},
        {"beside one sheet", fold, cut, {lower + 0.01, 0.5}, {lower, 0.4}, {lower, 0.6}, true},
        {"over the fold", fold, cut, {upper, 0.5}, {lower, 0.4}, {lower, 0.6}, false},
        {"under the fold", fold, cut, {lower, 0.5}, {upper, 0.4}, {upper, 0.6}, false},
        {"across a sphere's seam", kUnitSphere, kPlaneZ0, {2.0 * kPi - 0.01, 0.0}, {0.0, 0.0}, {0.05, 0.0}, true},
        {"across a sphere's pole", kUnitSphere, near_pole, {0.2, pole_v}, {kPi, pole_v}, {kPi + 0.3, pole_v}, true},
    };
}

class SheetCheck : public ::testing::TestWithParam<Case> {};

TEST_P(SheetCheck, TellsSheetsApart) {
    const Case& c = GetParam();
    const MarchLimits limits = march_limits(c.a, c.b, kTol);
    const TracedPoint p = at_params(c.a, on_both(c.a, c.b, c.point[0], c.point[1]));
    const TracedPoint p0 = at_params(c.a, on_both(c.a, c.b, c.from[0], c.from[1]));
    const TracedPoint p1 = at_params(c.a, on_both(c.a, c.b, c.to[0], c.to[1]));
    EXPECT_EQ(on_one_sheet(c.a, c.b, p.point, p.at, p0, p1, limits), c.one_sheet) << c.name;
    // Either order of the surfaces.
    const auto swapped = [](const TracedPoint& t) { return ParamQuad{t.at[2], t.at[3], t.at[0], t.at[1]}; };
    TracedPoint q0 = p0;
    TracedPoint q1 = p1;
    q0.at = swapped(p0);
    q1.at = swapped(p1);
    q0.point = c.b.eval_point(q0.at[0], q0.at[1]);
    q1.point = c.b.eval_point(q1.at[0], q1.at[1]);
    const ParamQuad q = swapped(p);
    EXPECT_EQ(on_one_sheet(c.b, c.a, c.b.eval_point(q[0], q[1]), q, q0, q1, march_limits(c.b, c.a, kTol)), c.one_sheet)
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SheetCheck, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             std::string name = param.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace tavrilon::itest
