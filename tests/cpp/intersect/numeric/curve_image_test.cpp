// The searched forms of curve arguments: a curve with Bezier pieces searched
// as it is; any other an exact B-spline image whose points are the curve's at
// the mapped parameters (checked against the curve's own evaluation), with
// maps that increase, keep the arcs' ends and invert each other.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "curves/bspline/bspline_editing.hpp"
#include "curves/curve_boxes.hpp"
#include "intersect/numeric/curve_image.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

struct ImageCase {
    const char* name;
    CurveArg curve;
    std::optional<Bounds1D> window;
    bool cut;
};

std::vector<ImageCase> image_cases() {
    const Vector3D n = V(0.2, -0.3, 1.0);
    const Circle3D c = circle(P(1, 2, 3), n, 2.5);
    const Ellipse3D e = ellipse(P(-1, 0, 2), n, V(1, 1, 0), 3.0, 0.4);
    const Parabola3D p = parabola(P(0, 1, -1), n, V(0, 1, 0), 0.3);
    const Hyperbola3D h = hyperbola(P(2, 0, 0), n, V(1, 0, 0), 1.5, 0.7);
    const Line3D l = line(P(1, 1, 1), V(1, 2, -0.5));
    return {
        {"whole circle", whole(c), std::nullopt, false},
        {"whole ellipse", whole(e), std::nullopt, false},
        {"circle across the seam", trimmed(c, 5.0, 5.0 + 5.5), std::nullopt, false},
        {"ellipse arc", trimmed(e, -1.0, 0.5), std::nullopt, false},
        {"parabola window", whole(p), Bounds1D{-40.0, 25.0}, true},
        {"parabola piece", trimmed(p, 0.1, 3.0), std::nullopt, false},
        {"hyperbola window", whole(h), Bounds1D{-7.5, 3.2}, true},
        {"hyperbola piece", trimmed(h, -0.3, 0.4), std::nullopt, false},
        {"line window", whole(l), Bounds1D{-1e3, 17.0}, true},
    };
}

TEST(CurveImageTest, ImagesTraceTheCurveAtTheMappedParameters) {
    for (const ImageCase& k : image_cases()) {
        const std::optional<SearchedCurve> sc = SearchedCurve::of(k.curve, k.window);
        ASSERT_TRUE(sc.has_value()) << k.name;
        ASSERT_TRUE(sc->is_image()) << k.name;
        const auto [lo, hi] = sc->arg().bounds();
        const double size = magnitude(sc->box().diagonal());
        double previous = -INFINITY;
        for (int i = 0; i <= 2000; ++i) {
            const double u = i == 2000 ? hi : lo + (hi - lo) * i / 2000.0;
            const double x = sc->to_curve(u);
            EXPECT_GE(x, previous) << k.name << " at " << u;
            previous = x;
            // The image's point is the curve's at the mapped parameter.
            EXPECT_LE(distance(sc->arg().eval_point(u), k.curve.eval_point(x)), 1e-14 * size + 1e-15)
                << k.name << " at " << u;
            // And back (into the period of a whole closed curve).
            const double back = sc->to_image(x);
            const double gap = k.curve.period() ? std::remainder(back - u, *k.curve.period()) : back - u;
            EXPECT_NEAR(gap, 0.0, 1e-12 * (std::abs(u) + (hi - lo))) << k.name << " at " << u;
            EXPECT_EQ(sc->at_cut(x), k.cut && (i == 0 || i == 2000)) << k.name << " at " << u;
        }
        // The ends map onto themselves (a closed curve's onto its period).
        const auto [clo, chi] = k.curve.bounds();
        if (k.window) {
            EXPECT_EQ(sc->to_curve(lo), k.window->lo) << k.name;
            EXPECT_EQ(sc->to_curve(hi), k.window->hi) << k.name;
        } else {
            EXPECT_EQ(sc->to_curve(lo), clo) << k.name;
            EXPECT_EQ(sc->to_curve(hi), chi) << k.name;
        }
    }
}

TEST(CurveImageTest, CurvesWithPiecesAreSearchedAsTheyAre) {
    const BSplineCurve3D spline = bspline(2, {P(0, 0, 0), P(1, 2, 0), P(2, -1, 1), P(3, 0, 0)},
                                          {0, 0, 0, 0.4, 1, 1, 1});
    for (const CurveArg& c : {whole(spline), trimmed(spline, 0.1, 0.7), trimmed(line(P(0, 0, 0), V(1, 0, 0)), -2, 3)}) {
        const std::optional<SearchedCurve> sc = SearchedCurve::of(c);
        ASSERT_TRUE(sc.has_value());
        EXPECT_FALSE(sc->is_image());
        EXPECT_EQ(&sc->arg(), &c);
        EXPECT_EQ(sc->to_curve(0.3), 0.3);
        EXPECT_FALSE(sc->at_cut(0.1));
    }
    // A whole unbounded curve has no image without a window.
    EXPECT_FALSE(SearchedCurve::of(whole(line(P(0, 0, 0), V(1, 0, 0)))).has_value());
    EXPECT_FALSE(SearchedCurve::of(whole(parabola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 1.0))).has_value());
}

// The curve pair search's image of a whole line through the world origin is
// the segment of its window, as a trimmed line's is: its ends are the line's
// points at the window's ends, whatever the window's reach.
TEST(CurveImageTest, OneLineSpanIsTheWindowsSegment) {
    const CurveArg l = whole(line(P(0, 0, 0), V(1, 2, -0.5)));
    for (const Bounds1D w : {Bounds1D{-1.5, 2.0}, Bounds1D{-1e4, 1e4}, Bounds1D{0x1p-30, 3.0}}) {
        const std::optional<SearchedCurve> sc = SearchedCurve::of(l, w, true);
        ASSERT_TRUE(sc.has_value());
        const BSplineCurve3D* image = sc->arg().curve().get_if<BSplineCurve3D>();
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->poles().size(), 2u) << w.lo << " " << w.hi;
        EXPECT_EQ(image->poles()[0], l.eval_point(w.lo));
        EXPECT_EQ(image->poles()[1], l.eval_point(w.hi));
        EXPECT_EQ(sc->to_curve(0.5 * (w.lo + w.hi)), 0.5 * (w.lo + w.hi));
    }
    // Without it, spans grow away from the origin.
    const std::optional<SearchedCurve> grown = SearchedCurve::of(l, Bounds1D{-1e4, 1e4});
    ASSERT_TRUE(grown.has_value());
    EXPECT_GT(grown->arg().curve().get_if<BSplineCurve3D>()->poles().size(), 2u);
}

// The box of a searched whole B-spline (the curve as it is, or a whole
// circle's or ellipse's image, a window's parabola or hyperbola image) is
// the range box of its whole domain, to the bit; random splines, plain and
// rational, and the images of the table above.
TEST(CurveImageTest, TheBoxOfAWholeSplineIsItsRangeBox) {
    Random rng(91);
    std::vector<CurveArg> curves;
    for (int k = 0; k < 40; ++k) {
        curves.push_back(whole(random_spline(rng, 1 + k % 4, 5 + k % 7, k % 2 == 1)));
    }
    for (const ImageCase& c : image_cases()) curves.push_back(c.curve);
    std::vector<std::optional<Bounds1D>> windows(40, std::nullopt);
    for (const ImageCase& c : image_cases()) windows.push_back(c.window);
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const std::optional<SearchedCurve> sc = SearchedCurve::of(curves[i], windows[i], true);
        if (!sc) continue;
        const CurveArg& arg = sc->arg();
        if (std::holds_alternative<TrimmedCurve3D>(arg.variant())) continue;
        const auto [lo, hi] = arg.bounds();
        const BoundingBox3D want = range_box(arg.curve(), lo, hi);
        const BoundingBox3D got = sc->box();
        EXPECT_EQ(got.min, want.min) << i;
        EXPECT_EQ(got.max, want.max) << i;
    }
}

// A periodic B-spline trimmed across its seam is searched on its extracted
// piece, in the same parameter.
TEST(CurveImageTest, PeriodicSplineAcrossItsSeam) {
    const BSplineCurve3D ring = *BSplineCurve3D::make(2, {P(1, 0, 0), P(-0.5, 0.87, 0), P(-0.5, -0.87, 0.3)},
                                                      std::nullopt, {0.0, 1.0, 2.0, 3.0}, {1, 1, 1, 1}, true);
    const CurveArg across = trimmed(ring, 2.25, 3.75);
    const std::optional<SearchedCurve> sc = SearchedCurve::of(across);
    ASSERT_TRUE(sc.has_value());
    ASSERT_TRUE(sc->is_image());
    for (int i = 0; i <= 100; ++i) {
        const double t = 2.25 + 1.5 * i / 100.0;
        EXPECT_EQ(sc->to_curve(t), t);
        EXPECT_LE(distance(sc->arg().eval_point(t), across.eval_point(t)), 1e-14);
    }
}

}  // namespace
}  // namespace tavrilon::itest
