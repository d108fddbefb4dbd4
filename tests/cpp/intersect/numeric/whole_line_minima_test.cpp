// Distance minima between a whole line and a B-spline curve, which the
// general search takes as the segment of the line's window: judged by exact
// answers for shapes built in the line's own frame (a dip inside a span 0.001
// wide, C0 corners, ends) and by dense sampling of each span with a ring
// check around every reported minimum, the line first and second alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "intersect/numeric/curve_curve_minima.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

// The line through kOrigin along kAlong (a line's parameter is its arc
// length); points are given in the frame of kAlong, kAcross and kUp, so that
// (x, y, z) lies at distance √(y² + z²) from the line, over its parameter x.
const Point3D kOrigin{1.0, -1.0, 2.0};
const Vector3D kAlong{0.6, 0.8, 0.0};
const Vector3D kAcross{-0.8, 0.6, 0.0};
const Vector3D kUp{0.0, 0.0, 1.0};

Point3D F(double x, double y, double z) { return kOrigin + x * kAlong + y * kAcross + z * kUp; }
CurveArg the_line() { return whole(line(kOrigin, 2.0 * kAlong)); }

double line_distance(Point3D p) {
    const Vector3D w = p - kOrigin;
    return magnitude(w - dot(w, kAlong) * kAlong);
}

// The minima of the whole line (first) and the curve; with the line second
// the same minima come back, their parameters exchanged.
std::vector<CurveCurveExtremum> minima_against(const CurveArg& curve) {
    const std::vector<CurveCurveExtremum> found = curve_curve_minima(the_line(), curve, kTol).minima();
    const std::vector<CurveCurveExtremum> back = curve_curve_minima(curve, the_line(), kTol).minima();
    EXPECT_EQ(found.size(), back.size());
    for (const CurveCurveExtremum& e : found) {
        EXPECT_TRUE(std::any_of(back.begin(), back.end(),
                                [&](const CurveCurveExtremum& x) {
                                    return std::abs(x.first_param - e.second_param) <= 1e-9 &&
                                           std::abs(x.second_param - e.first_param) <= 1e-9 &&
                                           std::abs(x.distance - e.distance) <= 1e-12;
                                }))
            << "line second misses (" << e.first_param << ", " << e.second_param << ")";
    }
    return found;
}

// Every reported minimum is a true pair (its distance the distance of its
// points, the line's point the foot of the curve's) with no lower point on a
// small ring around it; every local minimum of a dense sampling of each span
// (the ends included) has a reported minimum next to it, no farther.
void expect_sound_and_complete(const CurveArg& curve, const BSplineCurve3D& spline,
                               const std::vector<CurveCurveExtremum>& found) {
    const CurveArg l = the_line();
    const auto [lo, hi] = curve.bounds();
    const auto d = [&](double t) { return line_distance(curve.eval_point(t)); };
    for (const CurveCurveExtremum& e : found) {
        const Point3D p = curve.eval_point(e.second_param);
        EXPECT_NEAR(e.distance, line_distance(p), 1e-12);
        EXPECT_NEAR(e.distance, distance(l.eval_point(e.first_param), p), 1e-12);
        for (const double h : {1e-7, 1e-6}) {
            if (e.second_param - h >= lo) {
                EXPECT_GE(d(e.second_param - h), e.distance - 1e-12) << e.second_param;
            }
            if (e.second_param + h <= hi) {
                EXPECT_GE(d(e.second_param + h), e.distance - 1e-12) << e.second_param;
            }
        }
    }
    std::vector<double> ts;
    std::vector<double> cuts{lo};
    for (double k : spline.knots()) {
        if (k > lo && k < hi) cuts.push_back(k);
    }
    cuts.push_back(hi);
    constexpr int PER_SPAN = 2000;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        for (int j = 0; j < PER_SPAN; ++j) ts.push_back(cuts[i] + (cuts[i + 1] - cuts[i]) * j / PER_SPAN);
    }
    ts.push_back(hi);
    std::vector<double> ds;
    for (double t : ts) ds.push_back(d(t));
    for (std::size_t i = 0; i < ts.size(); ++i) {
        const bool below_left = i == 0 || ds[i] < ds[i - 1];
        const bool below_right = i + 1 == ts.size() || ds[i] <= ds[i + 1];
        if (!below_left || !below_right) continue;
        const double reach = 2.0 *
                             std::max(i > 0 ? ts[i] - ts[i - 1] : 0.0, i + 1 < ts.size() ? ts[i + 1] - ts[i] : 0.0);
        const bool matched = std::any_of(found.begin(), found.end(), [&](const CurveCurveExtremum& e) {
            return std::abs(e.second_param - ts[i]) <= reach && e.distance <= ds[i] + 1e-9;
        });
        EXPECT_TRUE(matched) << "sampled minimum at t = " << ts[i] << ", distance " << ds[i];
    }
}

// A quadratic with C0 knots at 0.5 and 0.501: far from the line except in
// the narrow span between them, whose Bezier piece dips to its lowest at its
// middle (y = 0.1, z = 0.5, x = 0), which 256 even samples step over.
TEST(WholeLineMinimaTest, FindsAMinimumInsideASpanOneThousandthWide) {
    const BSplineCurve3D spline = bspline(
        2, {F(-3, 3, 0.5), F(-1, 2, 0.5), F(-0.1, 1, 0.5), F(0, -0.8, 0.5), F(0.1, 1, 0.5), F(1, 2, 0.5), F(3, 3, 0.5)},
        {0, 0, 0, 0.5, 0.5, 0.501, 0.501, 1, 1, 1});
    const CurveArg curve = whole(spline);
    const std::vector<CurveCurveExtremum> found = minima_against(curve);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].second_param, 0.5005, 1e-12);
    EXPECT_NEAR(found[0].first_param, 0.0, 1e-12);
    EXPECT_NEAR(found[0].distance, std::sqrt(0.26), 1e-12);
    expect_sound_and_complete(curve, spline, found);
}

// A quadratic with C0 knots at 0.5 and 0.501: the outer spans each dip to
// their own minimum and rise to the knots, so the samples next to the narrow
// span between them are no minima; its Bezier piece dips lower, to its lowest
// at its middle (y = 0.1, z = 0.5, x = 0), which 256 even samples step over.
// The curve's offsets from the line fold back on themselves across the narrow
// span (their velocity is zero at the dip, where the curve moves along the
// line), so a search over the offsets alone can stop at the first outer minimum.
TEST(WholeLineMinimaTest, FindsADipInsideANarrowSpanBetweenRisingNeighbours) {
    const BSplineCurve3D spline = bspline(2,
                                          {F(-3, 2, 0.5), F(-1.5, 0.3, 0.5), F(-0.1, 1, 0.5), F(0, -0.8, 0.5),
                                           F(0.1, 1, 0.5), F(1.5, 0.3, 0.5), F(3, 2, 0.5)},
                                          {0, 0, 0, 0.5, 0.5, 0.501, 0.501, 1, 1, 1});
    const CurveArg curve = whole(spline);
    const std::vector<CurveCurveExtremum> found = minima_against(curve);
    // The dip first (lowest), then one minimum in each outer span.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_NEAR(found[0].second_param, 0.5005, 1e-12);
    EXPECT_NEAR(found[0].first_param, 0.0, 1e-12);
    EXPECT_NEAR(found[0].distance, std::sqrt(0.26), 1e-12);
    expect_sound_and_complete(curve, spline, found);
}

// A closed quadratic that runs into the origin and back along itself (the
// poles on either side of (0, 0, 0) coincide, so its speed is zero at the
// tip, t = 3.5), against the z axis through the tip's neighbourhood, whole
// and as a segment, in both orders: five minima, two of them exact (the tip
// at distance √0.3125 and t = 2 at √2.5). A start at the lowest point between
// two profile samples leads nowhere at the tip; the sample itself finds it.
TEST(WholeLineMinimaTest, FindsEveryMinimumOfAClosedCurveThatDoublesBack) {
    const std::vector<Point3D> poles{{-2, -2, -1}, {2, 0, 0}, {-1, 2, 0}, {2, 1, 1}, {0, 0, 0}, {2, 1, 1}};
    const CurveArg curve = whole(
        BSplineCurve3D::make(2, poles, std::nullopt, {0, 1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1, 1}, true).value());
    // (on the line, on the curve, distance), ascending by distance.
    const std::vector<CurveCurveExtremum> expected{{-0.1206495612261, 4.936666909083137, 0.3992039877380452},
                                                   {-0.25, 3.5, std::sqrt(0.3125)},
                                                   {0.373664594015162, 0.1355179654669947, 0.8715937518930077},
                                                   {0.0022152100161428, 0.9334385995318187, 1.1043438079926295},
                                                   {-0.5, 2.0, std::sqrt(2.5)}};
    const Curve3D axis = line({0, 0, 0}, {0, 0, -1});
    for (const CurveArg& l : {whole(axis), trimmed(axis, -5.1, 5.1)}) {
        for (const bool line_first : {true, false}) {
            const std::vector<CurveCurveExtremum> found =
                (line_first ? curve_curve_minima(l, curve, kTol) : curve_curve_minima(curve, l, kTol)).minima();
            ASSERT_EQ(found.size(), expected.size()) << line_first;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                const double s = line_first ? found[i].first_param : found[i].second_param;
                const double t = line_first ? found[i].second_param : found[i].first_param;
                EXPECT_NEAR(s, expected[i].first_param, 1e-9) << i << " " << line_first;
                EXPECT_NEAR(t, expected[i].second_param, 1e-9) << i << " " << line_first;
                EXPECT_NEAR(found[i].distance, expected[i].distance, 1e-12) << i << " " << line_first;
            }
        }
    }
}

// C0 corners pointing at the line, on a polyline and on a quadratic with a
// double knot: the minimum sits exactly on the corner's knot.
TEST(WholeLineMinimaTest, FindsTheMinimumAtACorner) {
    struct Case {
        BSplineCurve3D spline;
        double t;
    };
    const Case cases[] = {
        {bspline(1, {F(-2, 3, 1), F(0.3, 0.4, 1), F(2, 3, 1)}, {0, 0, 0.7, 2, 2}), 0.7},
        {bspline(2, {F(-2, 3, 1), F(-1, 1.5, 1), F(0.3, 0.4, 1), F(1, 1.5, 1), F(2, 3, 1)},
                 {0, 0, 0, 0.5, 0.5, 1, 1, 1}),
         0.5},
        // A corner a whisker (ten times confusion) off the line, at an uneven knot.
        {bspline(1, {F(-2, 3, 1), F(0.3, 1e-6, 0), F(2, 3, 1)}, {0, 0, 0.4995, 1, 1}), 0.4995},
    };
    for (const Case& c : cases) {
        const CurveArg curve = whole(c.spline);
        const std::vector<CurveCurveExtremum> found = minima_against(curve);
        ASSERT_EQ(found.size(), 1u) << "corner at " << c.t;
        EXPECT_NEAR(found[0].second_param, c.t, 1e-12);
        EXPECT_NEAR(found[0].first_param, 0.3, 1e-12);
        EXPECT_NEAR(found[0].distance, line_distance(c.spline.eval_point(c.t)), 1e-12);
        expect_sound_and_complete(curve, c.spline, found);
    }
}

// A crossing just before a C0 corner (a rational quartic, from a seeded
// corpus): the refinement inside the crossing's piece must not be held on the
// corner by the derivative of the span beyond it, where the curve comes nearer
// the line again.
TEST(WholeLineMinimaTest, ACrossingNextToACorner) {
    const double corner = 0.6867283786826461;
    const BSplineCurve3D spline = bspline(
        4,
        {P(-1.6154991365948745, -1.187128802420258, 0), P(-0.8325432999435911, 0.04255646677511704, 0),
         P(0.6272705780723884, -0.9232212948813618, 0), P(1.9694304364114155, 0.9218359577272888, 0),
         P(-1.7472119012089504, -0.29974290332089426, 0), P(0.12620250484744666, -2.844662121518437, 0),
         P(-1.2545050604581263, -1.783707010615309, 0), P(2.648464788133624, -2.0566507373233307, 0),
         P(-1.0965202091097994, 1.3789345367616601, 0), P(-2.3881077301903915, 1.3183705046110168, 0)},
        {0, 0, 0, 0, 0, 0.6064024467460771, corner, corner, corner, corner, 1, 1, 1, 1, 1},
        std::vector<double>{0.784986147966471, 1.8467532218627944, 1.7265640113735856, 1.7233464370468268,
                            1.8002106322930858, 0.9141972292933971, 0.9367945742866814, 1.8009663950962318,
                            0.8887549895303544, 1.8297107577088596});
    const CurveArg l = whole(
        line(P(1.5590913543446168, -0.8244609109635861, 0), V(-0.7296761770689647, -0.6837928609001566, 0)));
    const CurveArg curve = whole(spline);
    const std::vector<CurveCurveExtremum> found = curve_curve_near_minima(l, curve, kTol).minima();
    const std::vector<CurveCurveExtremum> back = curve_curve_near_minima(curve, l, kTol).minima();
    // Crossings where the signed offset from the line changes sign.
    const Vector3D across{0.6837928609001566, -0.7296761770689647, 0};
    std::vector<double> expected;
    double previous = dot(spline.eval_point(0.0) - P(1.5590913543446168, -0.8244609109635861, 0), across);
    for (int i = 1; i <= 100000; ++i) {
        const double t = i / 100000.0;
        const double now = dot(spline.eval_point(t) - P(1.5590913543446168, -0.8244609109635861, 0), across);
        if ((now < 0.0) != (previous < 0.0)) expected.push_back(t);
        previous = now;
    }
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_LT(expected[0], corner);
    EXPECT_GT(expected[0], corner - 0.01);
    for (const double t : expected) {
        EXPECT_TRUE(std::any_of(
            found.begin(), found.end(),
            [&](const CurveCurveExtremum& e) { return e.distance <= kConf && std::abs(e.second_param - t) <= 2e-5; }))
            << "crossing near " << t;
        EXPECT_TRUE(std::any_of(
            back.begin(), back.end(),
            [&](const CurveCurveExtremum& e) { return e.distance <= kConf && std::abs(e.first_param - t) <= 2e-5; }))
            << "crossing near " << t << ", line second";
    }
}

// Ends that are minima (the curve leaves the line from there), on a whole and
// on a trimmed curve, a wave crossing the line, and random cubics.
TEST(WholeLineMinimaTest, EndsAndCrossingsAgainstDenseSampling) {
    const BSplineCurve3D leaving = bspline(3, {F(0, 0.5, 0.5), F(1, 1, 1), F(2, 2, 1), F(3, 4, 2)},
                                           {0, 0, 0, 0, 1, 1, 1, 1});
    const BSplineCurve3D wave = bspline(
        3, {F(-3, 1, 0), F(-2, -1, 0), F(-1, 1, 0), F(0, -1, 0), F(1, 1, 0), F(2, -1, 0)}, clamped_uniform(6, 3));
    const CurveArg whole_leaving = whole(leaving);
    const std::vector<CurveCurveExtremum> at_end = minima_against(whole_leaving);
    ASSERT_FALSE(at_end.empty());
    EXPECT_EQ(at_end[0].second_param, 0.0);
    EXPECT_NEAR(at_end[0].distance, std::sqrt(0.5), 1e-12);
    expect_sound_and_complete(whole_leaving, leaving, at_end);

    const CurveArg trimmed_leaving = trimmed(leaving, 0.3, 0.8);
    const std::vector<CurveCurveExtremum> at_trim = minima_against(trimmed_leaving);
    ASSERT_FALSE(at_trim.empty());
    EXPECT_EQ(at_trim[0].second_param, 0.3);
    expect_sound_and_complete(trimmed_leaving, leaving, at_trim);

    const CurveArg waving = whole(wave);
    const std::vector<CurveCurveExtremum> crossings = minima_against(waving);
    // As many meetings as the side of the line changes along dense samples.
    int sides = 0;
    double previous = dot(waving.eval_point(0.0) - kOrigin, kAcross);
    for (int i = 1; i <= 20000; ++i) {
        const double y = dot(waving.eval_point(i / 20000.0) - kOrigin, kAcross);
        if ((y < 0.0) != (previous < 0.0)) ++sides;
        previous = y;
    }
    EXPECT_GE(sides, 3);
    EXPECT_EQ(std::count_if(crossings.begin(), crossings.end(),
                            [](const CurveCurveExtremum& e) { return e.distance <= kConf; }),
              sides);
    expect_sound_and_complete(waving, wave, crossings);

    Random rng(11);
    for (int trial = 0; trial < 12; ++trial) {
        const BSplineCurve3D spline = random_cubic(rng, 7, 2.0, trial % 2 == 0);
        const CurveArg curve = whole(spline);
        expect_sound_and_complete(curve, spline, minima_against(curve));
    }
}

// Whole parabolas and hyperbolas built in the line's frame, whose minima are
// closed forms (s on the curve, t on the line): the apex or vertex facing the
// line, a parabola beside its axis's line, a hyperbola crossing it twice.
TEST(WholeLineMinimaTest, WholeParabolasAndHyperbolasMeetTheirClosedForms) {
    struct Case {
        const char* name;
        Curve3D curve;
        std::vector<CurveCurveExtremum> want;  // (t on the line, s, distance)
    };
    const double cross_t = std::acosh(3.0);
    const double cross_x = 2.0 * std::sinh(cross_t);
    // Parabola points apex + s²/4f·x + s·y, hyperbola points
    // centre + a·cosh s·x + b·sinh s·y; kUp × kAcross = −kAlong,
    // kUp × kAlong = kAcross, kAcross × kUp = kAlong.
    const std::vector<Case> cases{
        {"parabola facing the line: F(-s, 2 + s²/4, 0)",
         Curve3D(*Parabola3D::make(F(0, 2, 0), kUp, kAcross, 1.0)),
         {{0.0, 0.0, 2.0}}},
        {"parabola along the line above it: F(s²/2, 3 + s, 1)",
         Curve3D(*Parabola3D::make(F(0, 3, 1), kUp, kAlong, 0.5)),
         {{4.5, -3.0, 1.0}}},
        {"hyperbola facing the line: F(-sinh s / 2, 1.5 cosh s, 0)",
         Curve3D(*Hyperbola3D::make(F(0, 0, 0), kUp, kAcross, 1.5, 0.5)),
         {{0.0, 0.0, 1.5}}},
        {"hyperbola above the line across its plane: F(2 + sinh s, 0, 0.7 cosh s)",
         Curve3D(*Hyperbola3D::make(F(2, 0, 0), kAcross, kUp, 0.7, 1.0)),
         {{2.0, 0.0, 0.7}}},
        {"hyperbola crossing the line twice: F(-2 sinh s, cosh s - 3, 0)",
         Curve3D(*Hyperbola3D::make(F(0, -3, 0), kUp, kAcross, 1.0, 2.0)),
         {{-cross_x, cross_t, 0.0}, {cross_x, -cross_t, 0.0}}},
    };
    for (const Case& c : cases) {
        std::vector<CurveCurveExtremum> found = minima_against(whole(c.curve));
        std::sort(found.begin(), found.end(), [](const CurveCurveExtremum& x, const CurveCurveExtremum& y) {
            return x.first_param < y.first_param;
        });
        ASSERT_EQ(found.size(), c.want.size()) << c.name;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].first_param, c.want[i].first_param, 1e-9) << c.name;
            EXPECT_NEAR(found[i].second_param, c.want[i].second_param, 1e-9) << c.name;
            EXPECT_NEAR(found[i].distance, c.want[i].distance, 1e-12) << c.name;
        }
    }
}

}  // namespace
}  // namespace tavrilon::itest
