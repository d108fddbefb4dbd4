// Which minima of the distance between two curves are one contact: one
// minimum found twice (parameters within `parametric`, across a periodic
// curve's seam too) or one contact run, however long, is one; crossings with
// the curves parting between them stay apart, as do a trimmed turn's two
// ends. One contact run is one whatever the curves' speeds: the curves stay
// together, not their points at equal fractions of the parameter way.
// Curve × curve intersection reports exactly these, one hit each.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "curves/conversion.hpp"
#include "intersect/numeric/minima_families.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

struct ContactCase {
    const char* name;
    CurveArg a;
    CurveArg b;
    std::vector<SeedPair> at;  // the parameters of each minimum found
    bool isolated;             // crossings are; points of a contact run are not
    std::size_t contacts;
};

TEST(MinimaFamiliesTest, OneContactIsOneMinimum) {
    const Circle3D unit = circle(P(0, 0, 0), V(0, 0, 1), 1.0);
    const CurveArg axis = whole(line(P(0, 0, 0), V(1, 0, 0)));
    const CurveArg through = whole(line(P(-5, 0, 0), V(1, 0, 0)));
    const CurveArg tangent = whole(line(P(1, -5, 0), V(0, 1, 0)));
    // A quadratic within half a confusion of the axis, crossing it at
    // t = 1/2 ∓ √2/4, its x running ahead of t by 2·δ·t·(1 − t) (δ = 20
    // confusions): halfway along the straight parameter way between the
    // crossings it lies δ/4 from the axis's point there.
    const double e = 0.5 * kConf;
    const double delta = 20.0 * kConf;
    const CurveArg uneven = whole(bspline(2, {P(0, -e, 0), P(0.5 + delta, 3 * e, 0), P(1, -e, 0)}, {0, 0, 0, 1, 1, 1}));
    const auto uneven_at = [&](double t) { return t + 2.0 * delta * t * (1.0 - t); };
    const double lo = 0.5 - std::sqrt(2.0) / 4.0;
    const double hi = 0.5 + std::sqrt(2.0) / 4.0;
    const ContactCase cases[] = {
        {"a crossing found twice",
         axis,
         whole(line(P(3, 0, 0), V(0, 1, 0))),
         {{3.0, 0.0}, {3.0 + 1e-10, 0.0}},
         true,
         1},
        {"two crossings 1e-4 apart, the curves parting between them",
         axis,
         whole(circle(P(0, 0, 0), V(0, 0, 1), 5e-5)),
         {{-5e-5, kPi}, {5e-5, 0.0}},
         true,
         2},
        {"a contact run within √confusion", axis, axis, {{3.0, 3.0}, {3.0001, 3.0001}}, false, 1},
        {"a contact run far longer than √confusion",
         axis,
         axis,
         {{3.0, 3.0}, {1.0, 1.0}, {5.0, 5.0}, {8.0, 8.0}},
         false,
         1},
        {"a crossing at parameters agreeing across the seam",
         whole(unit),
         through,
         {{1e-12, 6.0}, {kTwoPi - 1e-12, 6.0}},
         true,
         1},
        {"the same, the circle second", through, whole(unit), {{6.0, 1e-12}, {6.0, kTwoPi - 1e-12}}, true, 1},
        {"a tangency's run across the seam",
         whole(unit),
         tangent,
         {{1e-5, 5.0 + 1e-5}, {kTwoPi - 1e-5, 5.0 - 1e-5}},
         false,
         1},
        {"a periodic B-spline's seam",
         whole(to_bspline(unit).value()),
         through,
         {{1e-12, 6.0}, {kTwoPi - 1e-12, 6.0}},
         true,
         1},
        {"a contact run crossing twice, the second curve's speed uneven: the curves stay within confusion "
         "between the crossings while the straight parameter way parts beyond it",
         axis,
         uneven,
         {{uneven_at(lo), lo}, {uneven_at(hi), hi}},
         true,
         1},
        {"two crossings half a turn apart", whole(unit), through, {{0.0, 6.0}, {kPi, 4.0}}, true, 2},
        {"the two ends of a whole trimmed turn",
         trimmed(unit, 0.0, kTwoPi),
         through,
         {{0.0, 6.0}, {kTwoPi, 6.0}},
         true,
         2},
    };
    for (const ContactCase& c : cases) {
        const ParamDomain da = ParamDomain::of(c.a);
        const ParamDomain db = ParamDomain::of(c.b);
        std::vector<RefinedMinimum> found;
        for (const SeedPair& st : c.at) {
            const double d = distance(c.a.eval_point(st[0]), c.b.eval_point(st[1]));
            found.push_back({{st[0], st[1], d}, c.isolated});
        }
        // Ascending by distance, as the minimiser gives them.
        std::stable_sort(found.begin(), found.end(), [](const RefinedMinimum& x, const RefinedMinimum& y) {
            return x.extremum.distance < y.extremum.distance;
        });
        for (const bool kept : {true, false}) {
            const std::vector<CurveCurveExtremum> one = kept ? absorb_minima(c.a, da, c.b, db, found, {}, P(0, 0, 0),
                                                                             kTol)
                                                             : absorb_minima(c.a, da, c.b, db, {}, found, P(0, 0, 0),
                                                                             kTol);
            EXPECT_EQ(one.size(), c.contacts) << c.name << (kept ? ", kept" : ", new");
        }
    }
}

// A scale for the shapes of a test and an offset moving them from the origin.
struct ScaleAndOffset {
    double k;
    double off;
};

// A family of equal minima along a straight run whose parameter runs unevenly
// (a rational polyline, weights 2 and 1/2 at its ends), a line at distance
// k alongside: its minima near one end and at the other are one family, the
// valley between them followed along its own course (the foot on the run
// moves unevenly with the line's parameter, far from the straight parameter
// way). Both argument orders, scaled and moved far from the origin with the
// confusion alike.
class RationalRunFamilyTest : public ::testing::TestWithParam<ScaleAndOffset> {};

TEST_P(RationalRunFamilyTest, OneFamilyAlongTheRun) {
    const auto [k, off] = GetParam();
    const auto at = [&](double x, double y) { return P(k * x + off, k * y + off, off); };
    const CurveArg run = whole(
        bspline(1, {at(0, 3), at(1, 1), at(4, 1), at(5, 3)}, {0, 0, 1, 2, 3, 3}, std::vector{1.0, 2.0, 0.5, 1.0}));
    const CurveArg straight = whole(line(at(0, 0), V(1, 0, 0)));
    Tolerance tol;
    tol.confusion *= k;
    // The run's x at its parameter t in [1, 2], in units of k.
    const auto x_at = [](double t) { return 2.0 / (3.5 - 1.5 * t); };
    // Along the line, its parameter is the distance from its origin.
    const std::vector<SeedPair> members = {{k * x_at(1.1), 1.1}, {4.0 * k, 2.0}};
    for (const bool swap : {false, true}) {
        const CurveArg& a = swap ? run : straight;
        const CurveArg& b = swap ? straight : run;
        std::vector<RefinedMinimum> found;
        for (const SeedPair& st : members) {
            const double s = swap ? st[1] : st[0];
            const double t = swap ? st[0] : st[1];
            // The one at the run's corner is a strict minimum there.
            found.push_back({{s, t, distance(a.eval_point(s), b.eval_point(t))}, st[1] == 2.0});
        }
        const std::vector<CurveCurveExtremum> one = absorb_minima(a, ParamDomain::of(a), b, ParamDomain::of(b), {},
                                                                  found, at(2.5, 0.5), tol);
        ASSERT_EQ(one.size(), 1u) << k << " " << off << " " << swap;
        EXPECT_NEAR(one[0].distance, k, 1e-12 * (k + off)) << k << " " << off << " " << swap;
    }
}

INSTANTIATE_TEST_SUITE_P(ScaledAndMoved, RationalRunFamilyTest,
                         ::testing::Values(ScaleAndOffset{0x1p-20, 0.0}, ScaleAndOffset{1.0, 0.0},
                                           ScaleAndOffset{0x1p26, 0.0}, ScaleAndOffset{0x1p-20, 1e6},
                                           ScaleAndOffset{1.0, 1e6}, ScaleAndOffset{0x1p26, 1e6}));

// A circle of radius 5 against a rim that runs round it at radius 6 across
// the circle's seam (a rational arc over t in [2, 3], ±30°) and dips to 5.5
// at corners on either side (t = 1 at −50°, t = 4 at 50°): two minima of
// one depth, the level arc between them falling into both. Points of the
// arc found on either side of the seam each lie on the slope of the dip on
// their side; the arc's points across the seam are one level stretch, which
// makes neither dip the other's. Both dips stay, at their own distance, in
// both argument orders, kept or new, scaled and moved far from the origin
// with the confusion alike.
class LevelStretchAcrossSeamTest : public ::testing::TestWithParam<ScaleAndOffset> {};

TEST_P(LevelStretchAcrossSeamTest, BothDipsStay) {
    const auto [k, off] = GetParam();
    const auto polar = [&](double r, double deg) {
        const double a = deg * kPi / 180.0;
        return P(k * r * std::cos(a) + off, k * r * std::sin(a) + off, off);
    };
    const auto mid = [](Point3D x, Point3D y) { return P(0.5 * (x.x + y.x), 0.5 * (x.y + y.y), 0.5 * (x.z + y.z)); };
    const double h = std::cos(kPi / 6.0);
    const std::vector<Point3D> ends = {polar(7, -70), polar(5.5, -50), polar(6, -30),
                                       polar(6, 30),  polar(5.5, 50),  polar(7, 70)};
    std::vector<Point3D> poles = {ends[0]};
    for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
        poles.push_back(i == 2 ? P(k * 6.0 / h + off, off, off) : mid(ends[i], ends[i + 1]));
        poles.push_back(ends[i + 1]);
    }
    std::vector<double> weights(poles.size(), 1.0);
    weights[5] = h;
    const CurveArg rim = whole(bspline(2, poles, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5}, weights));
    const CurveArg ring = whole(circle(P(off, off, off), V(0, 0, 1), 5.0 * k));
    Tolerance tol;
    tol.confusion *= k;
    // The dips (strict minima at corners), then three points of the arc on
    // either side of the seam.
    const std::vector<double> at_rim = {1.0, 4.0, 2.1, 2.2, 2.3, 2.7, 2.8, 2.9};
    for (const bool swap : {false, true}) {
        const CurveArg& a = swap ? rim : ring;
        const CurveArg& b = swap ? ring : rim;
        std::vector<RefinedMinimum> found;
        for (const double t : at_rim) {
            const Point3D q = rim.eval_point(t);
            double angle = std::atan2(q.y - off, q.x - off);
            if (angle < 0.0) angle += kTwoPi;
            const double s = swap ? t : angle;
            const double u = swap ? angle : t;
            found.push_back({{s, u, distance(a.eval_point(s), b.eval_point(u))}, t == 1.0 || t == 4.0});
        }
        std::stable_sort(found.begin(), found.end(), [](const RefinedMinimum& x, const RefinedMinimum& y) {
            return x.extremum.distance < y.extremum.distance;
        });
        for (const bool kept : {true, false}) {
            std::vector<CurveCurveExtremum> two = kept ? absorb_minima(a, ParamDomain::of(a), b, ParamDomain::of(b),
                                                                       found, {}, P(off, off, off), tol)
                                                       : absorb_minima(a, ParamDomain::of(a), b, ParamDomain::of(b), {},
                                                                       found, P(off, off, off), tol);
            const std::string where = std::to_string(k) + " " + std::to_string(off) + (swap ? " rim first" : "") +
                                      (kept ? " kept" : " new");
            ASSERT_EQ(two.size(), 2u) << where;
            std::vector<double> dips;
            for (const CurveCurveExtremum& m : two) {
                dips.push_back(swap ? m.first_param : m.second_param);
                EXPECT_NEAR(m.distance, 0.5 * k, tol.confusion + 1e-12 * (k + off)) << where;
            }
            std::sort(dips.begin(), dips.end());
            EXPECT_EQ(dips, (std::vector<double>{1.0, 4.0})) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ScaledAndMoved, LevelStretchAcrossSeamTest,
                         ::testing::Values(ScaleAndOffset{0x1p-20, 0.0}, ScaleAndOffset{1.0, 0.0},
                                           ScaleAndOffset{0x1p26, 0.0}, ScaleAndOffset{0x1p-10, 1e6},
                                           ScaleAndOffset{1.0, 1e6}, ScaleAndOffset{0x1p26, 1e6}));

}  // namespace
}  // namespace tavrilon::itest
