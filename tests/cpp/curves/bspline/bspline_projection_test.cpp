#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "allocation_count.hpp"
#include "bspline_test_support.hpp"
#include "curves/bspline/bspline_curve.hpp"
#include "curves/bspline/bspline_projection.hpp"
#include "param_name.hpp"

namespace tavrilon {
namespace {

using testing_support::catalogue_curve;
using testing_support::CatalogueCase;
using testing_support::kInf;
using testing_support::kNaN;
using testing_support::near;
using testing_support::ParamName;

const Tolerance kTol{};

// Parameter u moved by delta, kept in the domain (wrapped on a periodic curve).
double moved(const BSplineCurve3D& c, double u, double delta) {
    const Domain d = c.bounds();
    double t = u + delta;
    if (c.is_periodic()) return t;  // evaluation wraps
    return std::clamp(t, d.start, d.end);
}

// The nearest break strictly below (above) u, continued periodically.
double break_before(const BSplineCurve3D& c, double u) {
    const std::vector<double> b = c.knot_vector().breaks();
    const double period = b.back() - b.front();
    for (std::size_t i = b.size(); i-- > 0;) {
        if (b[i] < u) return b[i];
    }
    return c.is_periodic() ? b[b.size() - 2] - period : u;
}
double break_after(const BSplineCurve3D& c, double u) {
    const std::vector<double> b = c.knot_vector().breaks();
    const double period = b.back() - b.front();
    for (double x : b) {
        if (x > u) return x;
    }
    return c.is_periodic() ? b[1] + period : u;
}

// The nearest distance by dense sampling, polished by golden-section search
// around the best sample.
struct Sampled {
    double parameter;
    double distance;
};

Sampled dense_nearest(const BSplineCurve3D& c, Point3D p, int per_span = 3000) {
    const std::vector<double> breaks = c.knot_vector().breaks();
    const int kPerSpan = per_span;
    std::vector<double> ts;
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        for (int k = 0; k < kPerSpan; ++k) ts.push_back(breaks[i] + (breaks[i + 1] - breaks[i]) * k / kPerSpan);
    }
    ts.push_back(breaks.back());
    std::size_t best = 0;
    double best_d = kInf;
    for (std::size_t i = 0; i < ts.size(); ++i) {
        const double d = distance(p, c.eval_point(ts[i]));
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    double lo = ts[best == 0 ? 0 : best - 1];
    double hi = ts[best + 1 == ts.size() ? best : best + 1];
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int it = 0; it < 200 && hi > lo; ++it) {
        const double a = hi - g * (hi - lo);
        const double b = lo + g * (hi - lo);
        if (distance(p, c.eval_point(a)) < distance(p, c.eval_point(b))) {
            hi = b;
        } else {
            lo = a;
        }
    }
    const double t = (lo + hi) / 2.0;
    const double d = distance(p, c.eval_point(t));
    return d < best_d ? Sampled{t, d} : Sampled{ts[best], best_d};
}

class ProjectionOracle : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(ProjectionOracle, AgreesWithDenseSampling) {
    const BSplineCurve3D curve = catalogue_curve(GetParam(), 2024);
    testing_support::Random rng(31);
    for (int i = 0; i < 15; ++i) {
        const Point3D p = rng.point(7.0);
        const CurveProjection proj = curve.project_point(p, kTol);
        const Sampled s = dense_nearest(curve, p);
        const Domain d = curve.bounds();
        EXPECT_GE(proj.parameter, d.start);
        EXPECT_LE(proj.parameter, d.end);
        if (curve.is_periodic()) {
            EXPECT_LT(proj.parameter, d.end);
        }
        EXPECT_EQ(proj.distance, kTol.report_distance(distance(p, curve.eval_point(proj.parameter))));
        // Never worse than sampling, and as good as its polished minimum.
        EXPECT_LE(proj.distance, s.distance + 1e-12 * (1.0 + s.distance)) << "point " << p;
        EXPECT_NEAR(proj.distance, s.distance, 1e-7 * (1.0 + s.distance)) << "point " << p;
    }
}

// Every entry is a local minimum of the distance, or an end of an open curve;
// the list is sorted and starts with the projection.
TEST_P(ProjectionOracle, ExtremaAreLocalMinima) {
    const BSplineCurve3D curve = catalogue_curve(GetParam(), 2024);
    const Domain d = curve.bounds();
    const double width = d.end - d.start;
    testing_support::Random rng(41);
    for (int i = 0; i < 10; ++i) {
        const Point3D p = rng.point(7.0);
        const std::vector<CurveProjection> ex = curve.extrema(p, kTol);
        ASSERT_FALSE(ex.empty());
        const CurveProjection proj = curve.project_point(p, kTol);
        EXPECT_EQ(ex.front().distance, proj.distance);
        for (std::size_t k = 0; k < ex.size(); ++k) {
            if (k > 0) {
                EXPECT_LE(ex[k - 1].distance, ex[k].distance);
            }
            const double t = ex[k].parameter;
            EXPECT_EQ(ex[k].distance, kTol.report_distance(distance(p, curve.eval_point(t))));
            for (std::size_t j = 0; j < k; ++j) {
                EXPECT_GT(distance(curve.eval_point(t), curve.eval_point(ex[j].parameter)), kTol.confusion);
            }
            if (!curve.is_periodic() && (t == d.start || t == d.end)) continue;
            const double dk = distance(p, curve.eval_point(t));
            // A minimum next to a crease need not stay one past the crease:
            // stay within the spans next to t.
            const double room_left = t - break_before(curve, t);
            const double room_right = break_after(curve, t) - t;
            for (double delta : {1e-7, 1e-5, 1e-3}) {
                for (double sign : {-1.0, 1.0}) {
                    const double step = std::min(delta * width, 0.5 * (sign < 0 ? room_left : room_right));
                    const double nearby = distance(p, curve.eval_point(moved(curve, t, sign * step)));
                    EXPECT_GE(nearby, dk - 1e-10 * (1.0 + dk))
                        << "entry " << k << " at t = " << t << " is not a minimum (delta " << sign * delta << ")";
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ProjectionOracle, ::testing::ValuesIn(testing_support::catalogue()), ParamName{});

// ---- a seeded random corpus ----

// A random curve: degree 1 to 5, with or without weights, open or periodic,
// spans of mixed widths (some a millionth of the others), C0 corners (interior
// knots of multiplicity p), sometimes more spans than a direct scan takes, at
// a scale from 1e-6 to 1e6 and away from the origin.
struct CorpusCurve {
    BSplineCurve3D curve;
    double size;  // largest pole coordinate
};

CorpusCurve corpus_curve(testing_support::Random& rng) {
    for (;;) {
        const std::size_t p = 1 + static_cast<std::size_t>(rng.index(5));
        const bool periodic = rng.index(4) == 0;
        const bool rational = rng.index(2) == 0;
        const int spans = rng.index(8) == 0 ? 65 + rng.index(40) : 1 + rng.index(10);
        const double scale = std::pow(10.0, 3 * (rng.index(5) - 2));
        std::vector<double> knots{0.0};
        std::vector<std::uint32_t> mults{periodic ? 1u : static_cast<std::uint32_t>(p + 1)};
        for (int i = 1; i <= spans; ++i) {
            knots.push_back(knots.back() + (rng.index(6) == 0 ? 1e-6 : rng.uniform(0.2, 2.0)));
            mults.push_back(rng.index(5) == 0 ? static_cast<std::uint32_t>(p) : 1u);
        }
        mults.back() = mults.front();
        std::uint32_t sum = 0;
        for (std::uint32_t m : mults) sum += m;
        const std::size_t n = periodic ? sum - mults.front() : sum - p - 1;
        const Vector3D offset = rng.vector(30.0);
        std::vector<Point3D> poles;
        std::vector<double> weights;
        double size = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const Point3D q = Point3D{0, 0, 0} + (offset + rng.vector(5.0)) * scale;
            size = std::max({size, std::abs(q.x), std::abs(q.y), std::abs(q.z)});
            poles.push_back(q);
            weights.push_back(rng.uniform(0.3, 3.0));
        }
        auto curve = BSplineCurve3D::make(p, poles, rational ? std::optional(weights) : std::nullopt, knots, mults,
                                          periodic);
        if (curve) return {*curve, size};
    }
}

// The nearest point is no farther than every minimum the full scan of all
// spans finds (extrema, which builds each span's polynomial for the point) and
// than dense sampling; its distance is that of its parameter.
TEST(ProjectionCorpus, NearestOfAllMinimaAndSamples) {
    testing_support::Random rng(8086);
    for (int c = 0; c < 48; ++c) {
        const CorpusCurve cc = corpus_curve(rng);
        const BSplineCurve3D& curve = cc.curve;
        const Domain d = curve.bounds();
        const bool many_spans = curve.knot_vector().breaks().size() > 65;
        for (int i = 0; i < 10; ++i) {
            // Half anywhere around the curve, half just off a curve point.
            const Point3D on = curve.eval_point(rng.uniform(d.start, d.end));
            const Point3D p = i % 2 == 0 ? on + rng.vector(0.3 * cc.size)
                                         : on + rng.vector(0.01 * cc.size) * rng.uniform(0.0, 1.0);
            const CurveProjection proj = curve.project_point(p, kTol);
            const double slack = 1e-10 * (cc.size + proj.distance);
            EXPECT_GE(proj.parameter, d.start);
            EXPECT_LE(proj.parameter, d.end);
            EXPECT_EQ(proj.distance, kTol.report_distance(distance(p, curve.eval_point(proj.parameter))));
            const std::vector<CurveProjection> all = curve.extrema(p, kTol);
            for (const CurveProjection& e : all) {
                EXPECT_LE(proj.distance, e.distance + slack) << "curve " << c << " point " << i;
            }
            const Sampled s = dense_nearest(curve, p, many_spans ? 40 : 400);
            EXPECT_LE(proj.distance, s.distance + slack) << "curve " << c << " point " << i;
        }
    }
}

// The distance from the line through o along the unit d.
double line_gap(Point3D o, Vector3D d, Point3D q) {
    const Vector3D w = q - o;
    return magnitude(w - dot(w, d) * d);
}

// Every local minimum of a dense profile of the distance from a line (each
// sample no higher than its neighbours, across the seam of a periodic curve)
// lies within a sample of a candidate: minima inside spans, at corners and
// on the ends. Lines in random and axis directions, through a curve point and
// beside it, their origin near the curve or far along the line.
TEST(ProjectionCorpus, LineCandidatesHoldEveryMinimumOfTheProfile) {
    testing_support::Random rng(4711);
    for (int c = 0; c < 40; ++c) {
        const CorpusCurve cc = corpus_curve(rng);
        const BSplineCurve3D& curve = cc.curve;
        const std::vector<double> breaks = curve.knot_vector().breaks();
        if (breaks.size() > 40) continue;
        const bool periodic = curve.is_periodic();
        for (int i = 0; i < 6; ++i) {
            const Domain dom = curve.bounds();
            const Point3D on = curve.eval_point(rng.uniform(dom.start, dom.end));
            const Vector3D axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            const Vector3D d = i < 3 ? axes[i] : *normalized(rng.direction());
            const Point3D through = i % 2 == 0 ? on : on + rng.vector(0.2 * cc.size);
            const Point3D o = through + rng.uniform(-2.0, 2.0) * cc.size * d;
            const std::vector<double> got = curve.extremum_candidates(o, d);
            // The samples: 200 per span; a candidate within a sample of each
            // minimum found.
            std::vector<double> ts;
            std::vector<double> step;
            for (std::size_t k = 0; k + 1 < breaks.size(); ++k) {
                const double h = (breaks[k + 1] - breaks[k]) / 200.0;
                for (int j = 0; j < 200; ++j) {
                    ts.push_back(breaks[k] + h * j);
                    step.push_back(h);
                }
            }
            if (!periodic) {
                ts.push_back(breaks.back());
                step.push_back(step.back());
            }
            std::vector<double> f;
            for (const double t : ts) f.push_back(line_gap(o, d, curve.eval_point(t)));
            const std::size_t n = ts.size();
            const double period = dom.end - dom.start;
            for (std::size_t j = 0; j < n; ++j) {
                const bool first = j == 0;
                const bool last = j + 1 == n;
                const double left = first ? (periodic ? f[n - 1] : kInf) : f[j - 1];
                const double right = last ? (periodic ? f[0] : kInf) : f[j + 1];
                // Clearly below one side: runs of equal samples, and the
                // rounding of a curve that stands still, are skipped.
                const double clear = 1e-12 * cc.size;
                if (!(f[j] <= left && f[j] <= right && (f[j] + clear < left || f[j] + clear < right))) continue;
                const double reach = 1.01 * std::max(step[j], step[first ? n - 1 : j - 1]);
                const bool held = std::any_of(got.begin(), got.end(), [&](double u) {
                    const double gap = std::abs(u - ts[j]);
                    return gap <= reach || (periodic && std::abs(gap - period) <= reach);
                });
                EXPECT_TRUE(held) << "curve " << c << " line " << i << " minimum near " << ts[j] << " of " << f[j];
            }
        }
    }
}

// ---- edge cases ----

BSplineCurve3D arc() {
    return *BSplineCurve3D::make(3, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {6, -1, 0}}, {0, 1, 2}, {4, 1, 4},
                                 false);
}

BSplineCurve3D closed() {
    return *BSplineCurve3D::make(3, {{0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {1, 3, 0}, {-1, 2, 0}}, {0, 1, 2, 3, 4, 5},
                                 {1, 1, 1, 1, 1, 1}, true);
}

TEST(Projection, PointOnTheCurveHasDistanceZero) {
    const BSplineCurve3D c = arc();
    for (double u : {0.0, 0.3, 1.0, 1.77, 2.0}) {
        const Point3D q = c.eval_point(u);
        const CurveProjection proj = c.project_point(q, kTol);
        EXPECT_EQ(proj.distance, 0.0);
        EXPECT_TRUE(near(c.eval_point(proj.parameter), q, 1e-7));
        EXPECT_TRUE(c.contains(q, kTol));
        EXPECT_FALSE(c.contains(q + Vector3D{0, 0, 1e-3}, kTol));
    }
}

TEST(Projection, NearestEndIsExact) {
    const BSplineCurve3D c = arc();
    const CurveProjection start = c.project_point({-1, -1, 0}, kTol);
    EXPECT_EQ(start.parameter, 0.0);
    EXPECT_EQ(start.distance, std::sqrt(2.0));
    const CurveProjection end = c.project_point({8, -2, 0}, kTol);
    EXPECT_EQ(end.parameter, 2.0);
    EXPECT_EQ(end.distance, distance(Point3D{8, -2, 0}, Point3D{6, -1, 0}));
}

TEST(Projection, PeriodicSeamReportsTheDomainStart) {
    const BSplineCurve3D c = closed();
    const Point3D seam = c.eval_point(0.0);
    const Vector3D tangent = c.eval_derivative(0.0, 1);
    const Vector3D normal{-tangent.y, tangent.x, 0};
    const CurveProjection proj = c.project_point(seam + normal * (0.01 / magnitude(normal)), kTol);
    EXPECT_TRUE(proj.parameter < 1e-6 || proj.parameter > 5.0 - 1e-6) << proj.parameter;
    EXPECT_LT(proj.parameter, 5.0);
    const CurveProjection exact = c.project_point(seam, kTol);
    EXPECT_EQ(exact.distance, 0.0);
    EXPECT_LT(exact.parameter, 5.0);
}

TEST(Projection, DegreeOneFindsTheFootOfThePerpendicular) {
    const auto c = BSplineCurve3D::make(1, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, {0, 1, 2}, {2, 1, 2}, false);
    const CurveProjection proj = c->project_point({1.5, 2, 1}, kTol);
    EXPECT_NEAR(proj.parameter, 0.375, 1e-15);
    EXPECT_NEAR(proj.distance, std::sqrt(5.0), 1e-15);
}

TEST(Projection, NonFinitePoints) {
    const BSplineCurve3D c = arc();
    const CurveProjection inf = c.project_point({kInf, 0, 0}, kTol);
    EXPECT_EQ(inf.parameter, 0.0);
    EXPECT_EQ(inf.distance, kInf);
    EXPECT_FALSE(c.contains({kInf, 0, 0}, kTol));
    const CurveProjection nan = c.project_point({1, kNaN, 0}, kTol);
    EXPECT_EQ(nan.parameter, 0.0);
    EXPECT_TRUE(std::isnan(nan.distance));
    EXPECT_FALSE(c.contains({1, kNaN, 0}, kTol));
}

TEST(Projection, ProjectPoints) {
    const BSplineCurve3D c = arc();
    EXPECT_TRUE(c.project_points({}, kTol).empty());
    const std::vector<Point3D> ps{{0, 0, 1}, {6, -1, 0}};
    const std::vector<CurveProjection> out = c.project_points(ps, kTol);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], c.project_point(ps[0], kTol));
    EXPECT_EQ(out[1], (CurveProjection{2.0, 0.0}));
}

TEST(Projection, SpanTreeIsBuiltOnceOnDemand) {
    const BSplineCurve3D c = arc();
    EXPECT_FALSE(c.has_span_tree());
    (void)c.project_point({1, 1, 1}, kTol);
    ASSERT_TRUE(c.has_span_tree());
    const SpanTree* first = &c.span_tree();
    (void)c.extrema({1, 1, 1}, kTol);
    EXPECT_EQ(&c.span_tree(), first);
    EXPECT_EQ(first->breaks, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(first->boxes.nodes().size(), 3u);

    const auto bezier = BSplineCurve3D::make(2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 1}, {3, 3}, false);
    EXPECT_EQ(bezier->span_tree().boxes.nodes().size(), 1u);
    // One interior minimum, and both ends.
    EXPECT_EQ(bezier->extrema({1, 5, 0}, kTol).size(), 3u);
}

TEST(Projection, SpanBoxesHoldTheSupportingPoles) {
    const BSplineCurve3D c = closed();
    const SpanTree& tree = c.span_tree();
    ASSERT_EQ(tree.breaks.size(), 6u);
    // The last span of the periodic cubic is supported by poles 4, 0, 1, 2.
    const auto& nodes = tree.boxes.nodes();
    for (const BoxTree::Node& node : nodes) {
        if (!std::holds_alternative<BoxTree::Leaf>(node.kind) || std::get<BoxTree::Leaf>(node.kind).box_index != 4)
            continue;
        EXPECT_EQ(node.box, (BoundingBox3D{{-1, 0, 0}, {3, 2, 0}}));
    }
}

TEST(Projection, SpanBoxesSkipNanCoordinates) {
    const auto c = BSplineCurve3D::make(1, {{0, 0, 0}, {kNaN, 1, kNaN}, {2, 2, 0}}, {0, 1, 2}, {2, 1, 2}, false);
    const std::vector<std::size_t> starts = c->knot_vector().span_starts();
    ASSERT_EQ(starts, (std::vector<std::size_t>{1, 2}));
    const std::vector<BoundingBox3D> boxes = span_boxes(c->knot_vector(), c->poles(), starts);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], (BoundingBox3D{{0, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(boxes[1], (BoundingBox3D{{2, 1, 0}, {2, 2, 0}}));
}

TEST(Projection, TiesKeepTheFirstOffer) {
    // Both ends of a symmetric arch are nearest: the span start is offered
    // first and keeps its place.
    const auto arch = BSplineCurve3D::make(2, {{-1, 0, 0}, {0, 2, 0}, {1, 0, 0}}, {0, 1}, {3, 3}, false);
    const CurveProjection proj = arch->project_point({0, -5, 0}, kTol);
    EXPECT_EQ(proj.parameter, 0.0);
    EXPECT_EQ(proj.distance, std::sqrt(26.0));
}

TEST(Projection, RefinementAtAnUpperBoundEvaluatesTheSpanToItsLeft) {
    const auto corner = BSplineCurve3D::make(1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2}, {2, 1, 2}, false);
    const Jet1D left = refine_projection(*corner, 1.0, {0, 0, 0}, 1.0);
    EXPECT_NEAR(left.slope, 1.0, 1e-15);
    const Jet1D right = refine_projection(*corner, 1.0, {0, 0, 0}, 2.0);
    EXPECT_EQ(right.slope, 0.0);
    EXPECT_EQ(right.value, 0.5);
    EXPECT_EQ(right.curvature, 1.0);
}

TEST(Extrema, OpenCurveListsBothEnds) {
    const auto line = BSplineCurve3D::make(1, {{0, 0, 0}, {10, 0, 0}}, {0, 1}, {2, 2}, false);
    const std::vector<CurveProjection> ex = line->extrema({3, 4, 0}, kTol);
    ASSERT_EQ(ex.size(), 3u);
    EXPECT_NEAR(ex[0].parameter, 0.3, 1e-15);
    EXPECT_EQ(ex[0].distance, 4.0);
    EXPECT_EQ(ex[1], (CurveProjection{0.0, 5.0}));
    EXPECT_EQ(ex[2].parameter, 1.0);

    // The projection is an end: that end is not listed twice.
    const std::vector<CurveProjection> at_end = line->extrema({-3, 4, 0}, kTol);
    ASSERT_EQ(at_end.size(), 2u);
    EXPECT_EQ(at_end[0], (CurveProjection{0.0, 5.0}));
    EXPECT_EQ(at_end[1].parameter, 1.0);
}

TEST(Extrema, CornerOfAPolylineIsAMinimum) {
    const auto c = BSplineCurve3D::make(1, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 1, 2}, {2, 1, 2}, false);
    const std::vector<CurveProjection> ex = c->extrema({1, 3, 0}, kTol);
    ASSERT_EQ(ex.size(), 3u);
    EXPECT_EQ(ex[0], (CurveProjection{1.0, 2.0}));
}

// A break of the spans is listed only where the distance rises into both
// spans: to second order where it is flat there (a farthest point at a knot is
// none), at first order at a corner. Expected from closed forms: the circle's
// rational images (periodic, and clamped at 0 and 2π) with knots at the
// quarter points, the lower half circle of the tests with its double
// knot at the bottom, and a polyline's corner.
TEST(Extrema, KnotsOnlyWhereTheDistanceRisesBothWays) {
    constexpr double kPi = 3.141592653589793;
    const double w = std::sqrt(0.5);
    std::vector<Point3D> ring;
    std::vector<double> ring_weights;
    for (int i = 0; i < 8; ++i) {
        const double a = kPi / 4.0 * i;
        const double r = i % 2 == 0 ? 1.0 : std::sqrt(2.0);
        ring.push_back({std::round(r * std::cos(a)), std::round(r * std::sin(a)), 0.0});
        ring_weights.push_back(i % 2 == 0 ? 1.0 : w);
    }
    const std::vector<double> quarters{0.0, kPi / 2, kPi, 3 * kPi / 2, 2 * kPi};
    const BSplineCurve3D periodic =
        BSplineCurve3D::make(2, ring, ring_weights, quarters, {2, 2, 2, 2, 2}, true).value();
    std::vector<Point3D> closed_poles = ring;
    closed_poles.push_back(ring.front());
    std::vector<double> closed_weights = ring_weights;
    closed_weights.push_back(1.0);
    const BSplineCurve3D clamped =
        BSplineCurve3D::make(2, closed_poles, closed_weights, quarters, {3, 2, 2, 2, 3}, false).value();
    const std::vector<Point3D> half_poles{{1, 2, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, 2, 0}};
    const std::vector<double> half_weights{1.0, w, 1.0, w, 1.0};
    const BSplineCurve3D lower_half =
        BSplineCurve3D::make(2, half_poles, half_weights, {0.0, 0.5, 1.0}, {3, 2, 3}, false).value();
    const BSplineCurve3D corner =
        BSplineCurve3D::make(1, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, std::nullopt, {0, 1, 2}, {2, 1, 2}, false).value();
    struct Case {
        const char* name;
        const BSplineCurve3D& curve;
        Point3D point;
        std::vector<double> parameters;  // ascending by distance
    };
    const Case cases[] = {
        {"periodic circle, farthest point at a knot", periodic, {3, 0, 0}, {0.0}},
        {"periodic circle, nearest point at a knot", periodic, {-3, 0, 0}, {kPi}},
        {"periodic circle, nearest at a quarter knot", periodic, {0, 3, 0}, {kPi / 2}},
        {"clamped circle, farthest point at a knot", clamped, {3, 0, 0}, {0.0}},
        {"clamped circle, nearest at a knot", clamped, {-3, 0, 0}, {kPi, 0.0}},
        {"lower half circle, farthest at its double knot", lower_half, {0, 5, 0}, {0.0, 1.0}},
        {"lower half circle, nearest at its double knot", lower_half, {0, -3, 0}, {0.5, 0.0, 1.0}},
        {"corner nearest", corner, {1, 3, 0}, {1.0, 0.0, 2.0}},
        {"corner farthest", corner, {1, -3, 0}, {0.0, 2.0}},
    };
    for (const Case& c : cases) {
        const std::vector<CurveProjection> ex = c.curve.extrema(c.point, kTol);
        ASSERT_EQ(ex.size(), c.parameters.size()) << c.name;
        for (std::size_t k = 0; k < ex.size(); ++k) EXPECT_NEAR(ex[k].parameter, c.parameters[k], 1e-12) << c.name;
    }
}

TEST(Extrema, PeriodicSeamOnlyWhenTheDistanceTurnsThere) {
    const BSplineCurve3D c = closed();
    const Domain d = c.bounds();
    // The point outside the seam: the seam is a minimum, found once.
    const Point3D seam = c.eval_point(0.0);
    const Vector3D tangent = c.eval_derivative(0.0, 1);
    const Vector3D out{tangent.y, -tangent.x, 0};
    for (const Point3D p : {seam + out * 0.1, seam - out * 0.1, Point3D{1, 1, 0}, Point3D{10, 10, 0}}) {
        const std::vector<CurveProjection> ex = c.extrema(p, kTol);
        for (const CurveProjection& e : ex) EXPECT_LT(e.parameter, d.end);
        std::size_t near_seam = 0;
        for (const CurveProjection& e : ex) {
            if (distance(c.eval_point(e.parameter), seam) < 1e-6) ++near_seam;
        }
        EXPECT_LE(near_seam, 1u);
    }
}

TEST(Extrema, HighDegreeBuffers) {
    // Degree 8 switches to the large buffers; degree 25 rational uses 75
    // coefficients.
    for (const std::size_t degree : {7u, 8u, 25u}) {
        testing_support::Random rng(degree);
        std::vector<Point3D> poles;
        std::vector<double> weights;
        for (std::size_t i = 0; i <= degree; ++i) {
            poles.push_back(rng.point(3.0));
            weights.push_back(rng.uniform(0.5, 2.0));
        }
        const auto u32 = static_cast<std::uint32_t>(degree + 1);
        const auto c = BSplineCurve3D::make(degree, poles, weights, {0, 1}, {u32, u32}, false);
        ASSERT_TRUE(c.has_value());
        const Point3D p = rng.point(3.0);
        const CurveProjection proj = c->project_point(p, kTol);
        EXPECT_NEAR(proj.distance, dense_nearest(*c, p).distance, 1e-7);
    }
}

// With the span tree built, project_point takes no heap memory at all: the
// box tree's nearest-first search keeps its queue in a fixed buffer.
TEST(ProjectionAllocation, WarmProjectionAllocatesNothing) {
    for (const CatalogueCase& c : testing_support::catalogue()) {
        const BSplineCurve3D curve = catalogue_curve(c, 3);
        // The first query builds the span tree and the nearest-point data.
        (void)curve.project_point(Point3D{0.0, 0.0, 0.0}, Tolerance{});
        testing_support::Random rng(21);
        std::vector<Point3D> points;
        for (int i = 0; i < 20; ++i) points.push_back(rng.point(8.0));
        points.push_back(curve.eval_point(curve.bounds().start));
        for (const Point3D& q : points) {
            const long before = allocations_so_far();
            const CurveProjection r = curve.project_point(q, Tolerance{});
            EXPECT_EQ(allocations_so_far() - before, 0) << c.name;
            EXPECT_TRUE(std::isfinite(r.distance));
        }
    }
}

}  // namespace
}  // namespace tavrilon
