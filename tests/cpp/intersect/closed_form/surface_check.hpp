/*
 * Visits a surface-pair result and measures the distance from points of its curves, or from its
 * single point, to the two input surfaces. expect_result_on_both dispatches on the variant, OnBoth
 * picks a parameter range for the curve type, and expect_on_both does the sampling.
 */
#pragma once
// Checks that every curve of a surface-pair result lies on both surfaces at
// 41 sampled parameters.

#include <gtest/gtest.h>

#include <variant>

#include "intersect/closed_form/surface_results.hpp"
#include "intersect_support.hpp"

namespace tavrilon::itest {

template <class Curve, class S1, class S2>
void expect_on_both(const Curve& curve, double lo, double hi, const S1& s1, const S2& s2, double tol) {
    for (int i = 0; i <= 40; ++i) {
        // Both ends are included: over -5 to 5 the step is 0.25. A NaN distance fails the
        // comparisons below.
        const Point3D p = curve.eval_point(lo + (hi - lo) * i / 40);
        EXPECT_LE(surface_distance(s1, p), tol) << "sample " << i;
        EXPECT_LE(surface_distance(s2, p), tol) << "sample " << i;
    }
}

template <class S1, class S2>
struct OnBoth {
    // Held by reference, so the surfaces must outlive the visitor; expect_result_on_both uses it
    // within one call.
    const S1& s1;
    const S2& s2;
    double tol;
    void curve(const Circle3D& c) const { expect_on_both(c, 0.0, kTwoPi, s1, s2, tol); }
    void curve(const Ellipse3D& c) const { expect_on_both(c, 0.0, kTwoPi, s1, s2, tol); }
    // Lines, parabolas and hyperbolas have no end, so only a finite window around parameter 0 is
    // checked.
    void curve(const Line3D& c) const { expect_on_both(c, -5.0, 5.0, s1, s2, tol); }
    void curve(const Parabola3D& c) const { expect_on_both(c, -3.0, 3.0, s1, s2, tol); }
    void curve(const Hyperbola3D& c) const { expect_on_both(c, -1.5, 1.5, s1, s2, tol); }
    void point(Point3D p) const {
        EXPECT_LE(surface_distance(s1, p), tol);
        EXPECT_LE(surface_distance(s2, p), tol);
    }
    void operator()(const intersection::Line& x) const { curve(x.line); }
    void operator()(const intersection::Circle& x) const { curve(x.circle); }
    void operator()(const intersection::TwoCircles& x) const {
        curve(x.first);
        curve(x.second);
    }
    void operator()(const intersection::TangentCircle& x) const { curve(x.circle); }
    void operator()(const intersection::Ellipse& x) const { curve(x.ellipse); }
    void operator()(const intersection::Parabola& x) const { curve(x.parabola); }
    void operator()(const intersection::Hyperbola& x) const {
        curve(x.first);
        curve(x.second);
    }
    void operator()(const intersection::TwoLines& x) const {
        curve(x.first);
        curve(x.second);
    }
    void operator()(const intersection::TangentLine& x) const { curve(x.line); }
    void operator()(const intersection::TangentPoint& x) const { point(x.point); }
    void operator()(const intersection::ApexPoint& x) const { point(x.point); }
    void operator()(const intersection::Rings& x) const {
        for (const LatitudeRing& r : x.rings) curve(r.circle);
    }
    // Takes the alternatives without an overload above and checks nothing, so a caller must test
    // the kind separately. A new alternative that carries a curve needs its own overload to be
    // sampled.
    template <class Other>
    void operator()(const Other&) const {}
};

template <class Result, class S1, class S2>
void expect_result_on_both(const Result& r, const S1& s1, const S2& s2, double tol = kConf) {
    std::visit(OnBoth<S1, S2>{s1, s2, tol}, r);
}

}  // namespace tavrilon::itest
