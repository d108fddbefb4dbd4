// The proof that a curve piece lies within a distance of a patch: arcs on a
// rational sphere patch and curves on a flat patch, proven where they stay
// within the distance and refused where any point of them strays beyond it
// (a middle that rises past it between ends on the patch, an arc just off
// the sphere, a piece running past the patch's edge).

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "bspline/span_bezier.hpp"
#include "intersect/numeric/bezier_on_patch.hpp"
#include "intersect/numeric/curve_evaluator.hpp"
#include "numeric_support.hpp"
#include "surfaces/surface_conversion.hpp"

namespace tavrilon::itest {
namespace {

constexpr double kDistance = 1e-7;
const double kHalfPi = 0.5 * std::acos(-1.0);

// A single-span surface's poles as its Bezier net (homogeneous with weights).
std::vector<double> net_of(const BSplineSurface& s) {
    std::vector<double> net;
    const bool rational = s.is_rational();
    for (std::size_t i = 0; i < s.u_pole_count(); ++i) {
        for (std::size_t j = 0; j < s.v_pole_count(); ++j) {
            const std::size_t k = i * s.v_pole_count() + j;
            const Point3D p = s.poles()[k];
            const double w = rational ? (*s.weights())[k] : 1.0;
            net.insert(net.end(), {w * p.x, w * p.y, w * p.z});
            if (rational) net.push_back(w);
        }
    }
    return net;
}

// The one Bezier piece of a single-span curve.
Bezier piece_of(const BSplineCurve3D& c) {
    Bezier out;
    out.degree = c.degree();
    out.lo = c.bounds().start;
    out.hi = c.bounds().end;
    for (std::size_t i = 0; i <= out.degree; ++i) {
        const double w = c.is_rational() ? (*c.weights())[i] : 1.0;
        const Point3D p = c.poles()[i];
        out.h[i] = {w * p.x, w * p.y, w * p.z, w};
    }
    return out;
}

struct Case {
    const char* name;
    std::vector<Point3D> poles;
    std::optional<std::vector<double>> weights;
    bool proven;
};

std::optional<LyingBezier> lies(const BSplineSurface& surface, const Case& c) {
    const std::size_t n = c.poles.size();
    std::vector<double> flat(n, 0.0);
    flat.resize(2 * n, 1.0);
    const CurveArg curve = whole(bspline(n - 1, c.poles, flat, c.weights));
    const CurveEvaluator eval(curve);
    const std::vector<double> net = net_of(surface);
    const PatchNetView view{
        net,
        surface.u_pole_count(),
        surface.v_pole_count(),
        surface.is_rational() ? 4u : 3u,
        {surface.u_bounds().start, surface.u_bounds().end, surface.v_bounds().start, surface.v_bounds().end}};
    const Bezier piece = piece_of(std::get<BSplineCurve3D>(curve.curve().variant()));
    // The feet are sought from the start's projection, as the search asks
    // from a part of the patch beside the piece.
    const SurfaceProjection start = surface.project_point(c.poles.front(), Tolerance{});
    return BezierOnPatch(surface, eval, 1.0).lies_within(piece, view, kDistance, start.u, start.v);
}

TEST(BezierOnPatchTest, ArcsOnARationalSpherePatch) {
    // The octant x, y, z >= 0 of the unit sphere: one rational biquadratic.
    const BSplineSurface octant = to_bspline_patch(*Sphere::make({0, 0, 0}, 1.0), 0.0, kHalfPi, 0.0, kHalfPi).value();
    ASSERT_EQ(octant.u_pole_count(), 3u);
    ASSERT_EQ(octant.v_pole_count(), 3u);
    const double w = std::sqrt(0.5);
    const auto quarter = [&](double r, double z) { return std::vector<Point3D>{{r, 0, z}, {r, r, z}, {0, r, z}}; };
    const double lat = 0.6;
    const double rho = std::sqrt(1.0 - lat * lat);
    const std::vector<Case> cases{
        {"equator", quarter(1.0, 0.0), std::vector<double>{1, w, 1}, true},
        {"latitude circle", quarter(rho, lat), std::vector<double>{1, w, 1}, true},
        {"half the distance outside", quarter(1.0 + 0.5 * kDistance, 0.0), std::vector<double>{1, w, 1}, true},
        {"twice the distance outside", quarter(1.0 + 2.0 * kDistance, 0.0), std::vector<double>{1, w, 1}, false},
        {"twice the distance inside", quarter(1.0 - 2.0 * kDistance, 0.0), std::vector<double>{1, w, 1}, false},
        // The chord of the quarter: its ends on the sphere, its middle far inside.
        {"chord", {{1, 0, 0}, {0, 1, 0}}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const std::optional<LyingBezier> l = lies(octant, c);
        EXPECT_EQ(l.has_value(), c.proven) << c.name;
        if (l) {
            EXPECT_LE(l->largest_gap, kDistance) << c.name;
        }
    }
}

TEST(BezierOnPatchTest, CurvesOnAFlatPatch) {
    const BSplineSurface square = BSplineSurface::make(1, 1, {{{-1, -1, 0}, {-1, 1, 0}}, {{1, -1, 0}, {1, 1, 0}}},
                                                       {0.0, 1.0}, {2, 2}, {0.0, 1.0}, {2, 2}, false, false)
                                      .value();
    // A parabola's middle rises by half its middle control point's height.
    const std::vector<Case> cases{
        {"segment", {{-0.5, -0.2, 0}, {0.7, 0.4, 0}}, std::nullopt, true},
        {"parabola rising to 0.8 of the distance",
         {{-0.5, 0, 0}, {0, 0, 1.6 * kDistance}, {0.5, 0, 0}},
         std::nullopt,
         true},
        {"parabola rising to twice the distance",
         {{-0.5, 0, 0}, {0, 0, 4 * kDistance}, {0.5, 0, 0}},
         std::nullopt,
         false},
        {"cubic crossing within the distance",
         {{-0.5, 0, -0.5 * kDistance}, {0, 0, 0}, {0.2, 0, 0}, {0.5, 0, 0.5 * kDistance}},
         std::nullopt,
         true},
        {"segment past the edge", {{0.5, 0, 0}, {1.5, 0, 0}}, std::nullopt, false},
        {"segment along the edge", {{-1, 1, 0}, {1, 1, 0}}, std::nullopt, true},
    };
    for (const Case& c : cases) EXPECT_EQ(lies(square, c).has_value(), c.proven) << c.name;
}

}  // namespace
}  // namespace tavrilon::itest
