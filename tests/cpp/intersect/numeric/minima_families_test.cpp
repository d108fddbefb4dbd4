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

}  // namespace
}  // namespace tavrilon::itest
