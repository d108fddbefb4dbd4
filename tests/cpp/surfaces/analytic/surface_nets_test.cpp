// Surface nets: structure, range checks in order, and the oracle that each net,
// evaluated by an independent tensor-product rational evaluator on a 41 x 41
// grid, lies on its analytic surface and passes through it at the knots.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "de_boor_oracle.hpp"
#include "surfaces/analytic/surface_nets.hpp"
#include "surfaces/surface.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
using testing_support::kNaN;
constexpr double kInf = std::numeric_limits<double>::infinity();

// One direction of a net as a clamped knot sequence over the same poles: a
// periodic direction whose knots all have multiplicity = degree is the
// clamped one with the first pole repeated at the end.
struct Direction {
    std::size_t degree;
    // Each knot repeated as often as its multiplicity, in ascending order.
    std::vector<double> flat;
    std::vector<std::size_t> pole_index;  // clamped pole k -> net pole

    // A full turn of degree 2 has five knots of multiplicity 2 and 8 poles. Raising the end knots
    // to multiplicity 3 gives 3 + 2 + 2 + 2 + 3 = 12 flat knots, and repeating pole 0 gives 9
    // poles, so 12 = 9 + 2 + 1 holds.
    Direction(std::size_t p, std::span<const double> knots, std::span<const std::uint32_t> mults, std::size_t count,
              bool periodic)
        : degree(p) {
        for (std::size_t i = 0; i < knots.size(); ++i) {
            std::uint32_t m = mults[i];
            // A clamped end needs degree + 1 equal knots; the periodic net stores one fewer there
            // because its two ends are the same knot.
            if (periodic && (i == 0 || i + 1 == knots.size())) m = static_cast<std::uint32_t>(p + 1);
            for (std::uint32_t k = 0; k < m; ++k) flat.push_back(knots[i]);
        }
        for (std::size_t k = 0; k < count; ++k) pole_index.push_back(k);
        // The last basis function closes the loop by carrying the first pole again.
        if (periodic) pole_index.push_back(0);
        // Every basis function must have exactly one pole; otherwise the index lookup in evaluate
        // would run past pole_index or leave poles out.
        EXPECT_EQ(flat.size(), pole_index.size() + p + 1);
    }

    // The values at t of the basis functions that carry poles.
    std::vector<double> basis(double t) const { return testing_support::cox_de_boor_basis(flat, degree, t); }
};

// std::span has no operator==, so the tests copy the items into a vector to compare them with a
// literal list.
template <class T>
std::vector<T> to_vector(std::span<const T> items) {
    return {items.begin(), items.end()};
}

// Sums the poles weighted by basis value times weight, then divides by the sum of those factors.
// The knots are expanded again on each call, which is slow but keeps the function free of state.
// Nets without stored weights, such as the plane's, take the same path through net.weight.
Point3D evaluate(const SurfaceNet& net, double u, double v) {
    const Direction du(net.u_degree(), net.u_knots(), net.u_multiplicities(), net.u_basis.pole_count(),
                       net.u_periodic());
    const Direction dv(net.v_degree(), net.v_knots(), net.v_multiplicities(), net.v_count(), net.v_periodic());
    const std::vector<double> bu = du.basis(u);
    const std::vector<double> bv = dv.basis(v);
    double x = 0, y = 0, z = 0, w = 0;
    for (std::size_t i = 0; i < bu.size(); ++i) {
        for (std::size_t j = 0; j < bv.size(); ++j) {
            // Basis functions are numbered along the clamped direction, so the index has to go
            // through the map: in a periodic direction the last one lands on pole 0.
            const std::size_t pi = du.pole_index[i];
            const std::size_t pj = dv.pole_index[j];
            const double c = bu[i] * bv[j] * net.weight(pi, pj);
            const Point3D& q = net.pole(pi, pj);
            x += c * q.x;
            y += c * q.y;
            z += c * q.z;
            w += c;
        }
    }
    return {x / w, y / w, z / w};
}

// The largest absolute coordinate of any pole, used to scale the tolerances. It counts the
// distance from the world origin as well as the patch's own extent, since rounding errors grow
// with the coordinates themselves.
double net_size(const SurfaceNet& net) {
    double m = 0.0;
    for (const Point3D& p : net.poles) m = std::max({m, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    return m;
}

// Evaluates the net on a 41 x 41 grid: every point within 1e-14 of the net's
// size from the surface (by `deviation`), and at every knot pair the surface
// point there.
void check_on_surface(const SurfaceNet& net, const std::function<double(Point3D)>& deviation, const Surface& surface) {
    const double scale = net_size(net);
    const double u0 = net.u_knots().front(), u1 = net.u_knots().back();
    const double v0 = net.v_knots().front(), v1 = net.v_knots().back();
    for (int i = 0; i <= 40; ++i) {
        for (int j = 0; j <= 40; ++j) {
            const double u = u0 + (u1 - u0) * i / 40.0;
            const double v = v0 + (v1 - v0) * j / 40.0;
            const Point3D p = evaluate(net, u, v);
            // A failed ASSERT returns from this function only, so one bad grid point stops the
            // remaining 1680 from being reported while the calling test goes on.
            ASSERT_LE(deviation(p), 1e-14 * scale) << u << " " << v;
        }
    }
    for (double u : net.u_knots()) {
        for (double v : net.v_knots()) {
            const Point3D p = evaluate(net, u, v);
            const Point3D q = surface.eval_point(u, v);
            EXPECT_LE(distance(p, q), 4e-15 * scale) << u << " " << v;
        }
    }
}

// The directions passed in are neither unit length nor perpendicular to each other, and no axis
// lines up with the world's, so a net that mixes up or skips a frame component shows up in the
// deviation.
Frame3D tilted() { return *Frame3D::make({0.5, -1.0, 2.0}, {0.3, -0.4, 0.86}, {0.9, 0.2, -0.1}); }

FrameCoordinates local(const Frame3D& f, Point3D p) { return frame_coordinates(f, p); }

TEST(SurfaceNets, CylinderPatchesLieOnTheCylinder) {
    const Frame3D f = tilted();
    const Cylinder cyl = *Cylinder::from_frame(f, 2.0);
    // In frame coordinates the axis is x = y = 0, so the distance from it must equal the radius at
    // any height.
    const auto deviation = [&](Point3D p) {
        const auto c = local(f, p);
        return std::fabs(std::hypot(c.x, c.y) - 2.0);
    };
    // A full turn, a single quarter, an open arc that starts below zero, and a full turn whose
    // seam is not at angle 0.
    for (auto [ua, ub] : {std::pair{0.0, kTwoPi}, {0.0, kHalfPi}, {-1.0, 2.5}, {3.0, 3.0 + kTwoPi}}) {
        const auto net = cylinder_patch_net(f, 2.0, ua, ub, -1.0, 3.0);
        ASSERT_TRUE(net.has_value());
        check_on_surface(*net, deviation, Surface(cyl));
    }
}

// A full turn is four quarter arcs. Each contributes two poles, its start and its corner, and the
// end of the last is the start of the first, which makes 8. The single quarter has nothing to
// share its end with and keeps 3 poles and clamped knots.
TEST(SurfaceNets, CylinderStructure) {
    const auto full = cylinder_patch_net(Frame3D::world(), 1.0, 0.0, kTwoPi, 0.0, 1.0);
    ASSERT_TRUE(full.has_value());
    EXPECT_TRUE(full->u_periodic());
    EXPECT_EQ(full->u_basis.pole_count(), 8u);
    EXPECT_EQ(full->v_count(), 2u);
    EXPECT_EQ(full->u_degree(), 2u);
    EXPECT_EQ(full->v_degree(), 1u);
    EXPECT_EQ(to_vector(full->v_knots()), (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(to_vector(full->v_multiplicities()), (std::vector<std::uint32_t>{2, 2}));
    EXPECT_EQ(to_vector(full->u_multiplicities()), (std::vector<std::uint32_t>{2, 2, 2, 2, 2}));
    // The v direction is a straight line of degree 1, so the weight depends on u alone.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(full->weight(i, 0), full->weight(i, 1));
    const auto quarter = cylinder_patch_net(Frame3D::world(), 1.0, 0.0, kHalfPi, 0.0, 1.0);
    EXPECT_EQ(quarter->u_basis.pole_count(), 3u);
    EXPECT_EQ(to_vector(quarter->u_multiplicities()), (std::vector<std::uint32_t>{3, 3}));
    EXPECT_FALSE(quarter->u_periodic());
}

// A span may exceed a full turn by 5e-12 and still count as one, but not by 1e-11. Falling short
// by 1e-11 makes an open arc, whose end pole is separate from its start: 9 poles instead of 8.
TEST(SurfaceNets, TurnLimits) {
    const Frame3D w = Frame3D::world();
    EXPECT_TRUE(cylinder_patch_net(w, 1.0, 0.0, kTwoPi + 5e-12, 0.0, 1.0)->u_periodic());
    EXPECT_EQ(cylinder_patch_net(w, 1.0, 0.0, kTwoPi + 1e-11, 0.0, 1.0).error(), BSplineConversionError::InvalidRange);
    const auto short_turn = cylinder_patch_net(w, 1.0, 0.0, kTwoPi - 1e-11, 0.0, 1.0);
    EXPECT_FALSE(short_turn->u_periodic());
    EXPECT_EQ(short_turn->u_basis.pole_count(), 9u);
}

TEST(SurfaceNets, RangeChecksInOrder) {
    const Frame3D w = Frame3D::world();
    const auto err = [&](double ua, double ub, double va, double vb) {
        return cylinder_patch_net(w, 1.0, ua, ub, va, vb).error();
    };
    // NaN is reported ahead of the infinity at the other end.
    EXPECT_EQ(err(kNaN, kInf, 0, 1), BSplineConversionError::InvalidRange);
    EXPECT_EQ(err(-kInf, 1, 0, 1), BSplineConversionError::Unbounded);
    EXPECT_EQ(err(1, 1, 0, 1), BSplineConversionError::InvalidRange);
    EXPECT_EQ(err(0, 1, 0, kInf), BSplineConversionError::Unbounded);
    // 7 exceeds a full turn of about 6.283, so u already fails before the infinite v is looked at.
    EXPECT_EQ(err(0, 7, 0, kInf), BSplineConversionError::InvalidRange);  // u first
    EXPECT_EQ(err(0, 1, 2, 1), BSplineConversionError::InvalidRange);
    EXPECT_TRUE(cylinder_patch_net(w, 1.0, 0, 1, -100, 100).has_value());  // no span limit in v
    EXPECT_TRUE(plane_patch_net(w, -100, 100, 0, 50).has_value());          // none in u either
    EXPECT_EQ(plane_patch_net(w, 0, 1, kNaN, 1).error(), BSplineConversionError::InvalidRange);
    // Latitudes must stay within a quarter turn of the equator, about 1.5708 either way: -2.0 and
    // 1.6 fall outside, while the exact limits are accepted below. An infinite latitude is still
    // reported as unbounded rather than out of range.
    EXPECT_EQ(sphere_patch_net(w, 1, 0, 1, -2.0, 0.0).error(), BSplineConversionError::InvalidRange);
    EXPECT_EQ(sphere_patch_net(w, 1, 0, 1, 0.0, 1.6).error(), BSplineConversionError::InvalidRange);
    EXPECT_EQ(sphere_patch_net(w, 1, 0, 1, 0.0, kInf).error(), BSplineConversionError::Unbounded);
    EXPECT_TRUE(sphere_patch_net(w, 1, 0, 1, -kHalfPi, kHalfPi).has_value());
    EXPECT_EQ(torus_patch_net(w, 3, 1, 0, 1, 0, kTwoPi + 1e-11).error(), BSplineConversionError::InvalidRange);
}

TEST(SurfaceNets, PlanePatch) {
    const Frame3D f = tilted();
    const auto net = plane_patch_net(f, 0.0, 1.0, 0.0, 2.0);
    ASSERT_TRUE(net.has_value());
    // A plane is polynomial, so the net carries no weights at all. The first pole index runs along
    // u and the second along v.
    EXPECT_FALSE(net->weights.has_value());
    EXPECT_TRUE(net->pole(0, 0) == f.origin);
    EXPECT_TRUE(net->pole(0, 1) == frame_point(f, 0.0, 2.0));
    EXPECT_TRUE(net->pole(1, 0) == frame_point(f, 1.0, 0.0));
    EXPECT_TRUE(net->pole(1, 1) == frame_point(f, 1.0, 2.0));
    const Plane plane = Plane::from_frame(f);
    check_on_surface(*net, [&](Point3D p) { return std::fabs(local(f, p).h); }, Surface(plane));
    // poles up to 1.4e308 from a finite origin still fit; past the double range they do not
    EXPECT_TRUE(plane_patch_net(f, 0, 1e308, 0, 1e308).has_value());
    // The pole at u = 1e308 would need the x coordinate 1e308 + 1e308 = 2e308, above the largest
    // double of about 1.8e308.
    const Frame3D far = *Frame3D::make({1e308, 1e308, 0}, {0, 0, 1}, {1, 0, 0});
    const auto overflow = plane_patch_net(far, 0, 1e308, 0, 1e308);
    ASSERT_FALSE(overflow.has_value());
    EXPECT_EQ(overflow.error(), BSplineConversionError::NotRepresentable);
}

TEST(SurfaceNets, ConePatches) {
    const Frame3D f = tilted();
    const double a = 0.5235987755982988;  // π/6
    const Cone cone = *Cone::from_frame(f, a, 1.0);
    // v runs along the slant, so the height is v cos a and the signed radius is 1 + v sin a. Past
    // the apex that radius is negative, hence the absolute value.
    const auto deviation = [&](Point3D p) {
        const auto c = local(f, p);
        const double v = c.h / std::cos(a);
        return std::fabs(std::hypot(c.x, c.y) - std::fabs(1.0 + v * std::sin(a)));
    };
    const auto net = cone_patch_net(f, a, 1.0, 0.0, kTwoPi, -2.0, 1.0);
    ASSERT_TRUE(net.has_value());
    // 1 + (-2) sin(π/6) is noise: the apex row lies on the axis exactly
    for (std::size_t i = 0; i < net->u_basis.pole_count(); ++i) EXPECT_TRUE(net->pole(i, 0) == net->pole(0, 0));
    check_on_surface(*net, deviation, Surface(cone));
    // The apex lies at v = -2, inside this range: the signed radius goes from 1 - 2.5 = -1.5 to 1
    // + 1.5 = 2.5, so one patch covers both nappes.
    const auto across = cone_patch_net(f, a, 1.0, 1.0, 4.0, -5.0, 3.0);
    check_on_surface(*across, deviation, Surface(cone));
}

TEST(SurfaceNets, SpheresLieOnTheSphere) {
    const Frame3D f = tilted();
    const Sphere sphere = *Sphere::from_frame(f, 1.5);
    const auto deviation = [&](Point3D p) { return std::fabs(distance(p, f.origin) - 1.5); };
    const auto whole = sphere_net(f, 1.5);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->u_basis.pole_count(), 8u);
    EXPECT_EQ(whole->v_count(), 5u);
    EXPECT_TRUE(whole->u_periodic());
    EXPECT_FALSE(whole->v_periodic());
    // The comparison is exact. The middle knot is the start plus half the span, which comes to 0,
    // the equator.
    EXPECT_EQ(to_vector(whole->v_knots()), (std::vector<double>{-kHalfPi, (1.0 / 2.0) * kPi + -kHalfPi, kHalfPi}));
    // Two quarter arcs from pole to pole share their middle pole: 5 poles, and 3 + 2 + 3 = 8 = 5 +
    // 2 + 1 knots.
    EXPECT_EQ(to_vector(whole->v_multiplicities()), (std::vector<std::uint32_t>{3, 2, 3}));
    for (std::size_t i = 0; i < 8; ++i) {
        // the first and last pole of every row are the poles of the sphere
        EXPECT_TRUE(whole->pole(i, 0) == frame_point(f, 0.0, 0.0, -1.5));
        EXPECT_TRUE(whole->pole(i, 4) == frame_point(f, 0.0, 0.0, 1.5));
    }
    check_on_surface(*whole, deviation, Surface(sphere));
    for (auto [va, vb] : {std::pair{-kHalfPi, kHalfPi}, {-0.3, 1.2}, {0.0, 0.1}}) {
        const auto patch = sphere_patch_net(f, 1.5, 0.5, 4.0, va, vb);
        ASSERT_TRUE(patch.has_value());
        check_on_surface(*patch, deviation, Surface(sphere));
    }
}

TEST(SurfaceNets, ToriLieOnTheTorus) {
    const Frame3D f = tilted();
    const double big = 5.0;
    const double small = 1.5;
    const Torus torus = *Torus::from_frame(f, big, small);
    // The inner hypot less the major radius is the offset from the tube's centre circle within the
    // meridian plane; together with the height it gives the distance from that circle, which must
    // be the minor radius.
    const auto deviation = [&](Point3D p) {
        const auto c = local(f, p);
        return std::fabs(std::hypot(std::hypot(c.x, c.y) - big, c.h) - small);
    };
    const auto whole = torus_net(f, big, small);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->u_basis.pole_count(), 8u);
    EXPECT_EQ(whole->v_count(), 8u);
    EXPECT_TRUE(whole->u_periodic() && whole->v_periodic());
    EXPECT_EQ(to_vector(whole->v_multiplicities()), (std::vector<std::uint32_t>{2, 2, 2, 2, 2}));
    check_on_surface(*whole, deviation, Surface(torus));
    const auto periodic_v = torus_patch_net(f, big, small, 0.0, 1.0, 0.0, kTwoPi);
    EXPECT_TRUE(periodic_v->v_periodic());
    const auto half_v = torus_patch_net(f, big, small, 0.0, 1.0, 0.0, kPi);
    // Half the tube is two quarter arcs, so 2 * 2 + 1 poles, with the end kept separate.
    EXPECT_EQ(half_v->v_count(), 5u);
    EXPECT_FALSE(half_v->v_periodic());
    check_on_surface(*half_v, deviation, Surface(torus));
    // a horn torus: the inner equator lies on the axis exactly
    const auto horn = torus_patch_net(Frame3D::world(), 1.0, 1.0, 0.0, kPi, 0.0, kTwoPi);
    ASSERT_TRUE(horn.has_value());
    // With two poles per quarter, index 4 is at v = π, where the distance from the axis is 1 + cos
    // π = 0.
    for (std::size_t i = 0; i < horn->u_basis.pole_count(); ++i) EXPECT_EQ(horn->pole(i, 4).x, 0.0);
}

TEST(SurfaceNets, OverflowIsNotRepresentable) {
    const Frame3D far = *Frame3D::make({1e308, 0, 0}, {0, 0, 1}, {1, 0, 0});
    const auto sphere = sphere_net(far, 1e308);
    ASSERT_FALSE(sphere.has_value());
    EXPECT_EQ(sphere.error(), BSplineConversionError::NotRepresentable);
    const auto torus = torus_net(Frame3D::world(), 1e308, 1e308);
    ASSERT_FALSE(torus.has_value());
    EXPECT_EQ(torus.error(), BSplineConversionError::NotRepresentable);
    // The radius alone is no obstacle: about the world origin no pole coordinate exceeds 1e308.
    // The sphere above fails because its centre adds another 1e308, and the torus because its
    // outer equator is at 1e308 + 1e308.
    EXPECT_TRUE(sphere_net(Frame3D::world(), 1e308).has_value());
}

}  // namespace
}  // namespace tavrilon
