// Which curve × surface hits are one contact: a proven stretch joins the hits
// on it and is reported at its lowest member (across a closed curve's seam
// too, where it runs all round: at the first member); crossings farther apart
// stay apart; two hits of one touch give its nearer one.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "intersect/numeric/curve_surface_contacts.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

const Tolerance kTol{};

CurveSurfaceHit hit_at(const CurveArg& c, const Surface& s, double t) {
    const Point3D p = c.eval_point(t);
    const SurfaceProjection q = s.project_point(p, kTol);
    return {q.u, q.v, t, p};
}

LyingStretch stretch(const CurveArg& c, const Surface& s, double lo, double hi, bool level) {
    const CurveSurfaceHit a = hit_at(c, s, lo);
    const CurveSurfaceHit b = hit_at(c, s, hi);
    return {lo, hi, a.u, a.v, b.u, b.v, level};
}

std::vector<double> reported(const CurveArg& c, const Surface& s, FoundContacts found) {
    std::vector<double> ts;
    found.unit = 1.0;
    found.diagonal = 4.0;
    for (const CurveSurfaceHit& h : one_per_contact(c, s, std::move(found), kTol)) ts.push_back(h.t);
    return ts;
}

TEST(CurveSurfaceContactsTest, AStretchJoinsItsHitsAtItsLowestMember) {
    // A polyline whose middle leg lies in the plane z = 0 over [1, 2].
    const CurveArg poly = whole(bspline(1, {{0, 0, 1}, {1, 0, 0}, {2, 0, 0}, {3, 0, -1}}, {0, 0, 1, 2, 3, 3}));
    const Surface plane_z{plane({0, 0, 0}, {0, 0, 1})};
    FoundContacts found{{hit_at(poly, plane_z, 1.0), hit_at(poly, plane_z, 2.0)},
                        {stretch(poly, plane_z, 1.0, 1.5, true), stretch(poly, plane_z, 1.5, 2.0, true)}};
    EXPECT_EQ(reported(poly, plane_z, found), std::vector<double>{1.0});
    // Without the stretches the two ends, a unit apart and crossing, stay apart.
    EXPECT_EQ(reported(poly, plane_z, FoundContacts{found.hits, {}}), (std::vector<double>{1.0, 2.0}));
}

TEST(CurveSurfaceContactsTest, AStretchAllRoundAClosedCurveIsOneResult) {
    const CurveArg c = whole(circle({0, 0, 0.3}, {0, 0, 1}, 1.0));
    const Surface cyl{cylinder({0, 0, 0}, {0, 0, 1}, 1.0)};
    const double pi = std::numbers::pi;
    FoundContacts found{{hit_at(c, cyl, 0.5)}, {stretch(c, cyl, pi, 2.0 * pi, true), stretch(c, cyl, 0.0, pi, true)}};
    EXPECT_EQ(reported(c, cyl, found), std::vector<double>{0.0});
}

TEST(CurveSurfaceContactsTest, TwoHitsOfOneTouchGiveTheNearer) {
    // The x axis touching the circle's cylinder x² + (y − 1)² = 1 at x = 0.
    const CurveArg axis = trimmed(line({0, 0, 0}, {1, 0, 0}), -1.0, 1.0);
    const Surface cyl{cylinder({0, 1, 0}, {0, 0, 1}, 1.0)};
    const FoundContacts found{{hit_at(axis, cyl, -1e-5), hit_at(axis, cyl, 2e-6)}, {}};
    EXPECT_EQ(reported(axis, cyl, found), std::vector<double>{2e-6});
}

}  // namespace
}  // namespace tavrilon::itest
