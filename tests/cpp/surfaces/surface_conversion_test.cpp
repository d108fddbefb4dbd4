// Exact B-spline surfaces of the analytic surfaces: every conversion, evaluated
// both by the library and by an independent de Boor evaluator on a 41 x 41
// grid, lies on its analytic surface within 1e-14 of its size and passes
// through the surface's own points at every knot pair; the structure of the
// results; the whole sphere and torus equal their full-range patches bit for
// bit and are built with one allocation per stored array.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "allocation_count.hpp"
#include "de_boor_oracle.hpp"
#include "param_name.hpp"
#include "surfaces/surface.hpp"
#include "surfaces/surface_conversion.hpp"
#include "surfaces/surface_support.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using testing_support::oracle_surface;

// Each literal is exactly twice the one before as a double, so knots built from them can be
// compared with == below.
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kInf = std::numeric_limits<double>::infinity();
using testing_support::kNaN;

// The two directions are neither unit nor perpendicular (the first has squared length 0.9896,
// their dot product is 0.104) and none follows a world axis, so mixed-up coordinates show in the
// results.
Frame3D tilted() { return *Frame3D::make({0.5, -1.0, 2.0}, {0.3, -0.4, 0.86}, {0.9, 0.2, -0.1}); }

template <class T>
std::vector<T> to_vector(std::span<const T> items) {
    return {items.begin(), items.end()};
}

// Largest absolute pole coordinate, used to scale the tolerances. It includes the offset of the
// frame from the world origin, because rounding error grows with the coordinates themselves and
// not just with the radius.
double size_of(const BSplineSurface& s) {
    double m = 0.0;
    for (const Point3D& p : s.poles()) m = std::max({m, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    return m;
}

// Distance of a point from each analytic surface, measured in its frame.
double deviation(const Surface& surface, Point3D p) {
    if (const auto* s = surface.get_if<Plane>()) return std::fabs(frame_coordinates(s->frame(), p).h);
    if (const auto* s = surface.get_if<Cylinder>()) {
        const auto c = frame_coordinates(s->frame(), p);
        return std::fabs(std::hypot(c.x, c.y) - s->radius());
    }
    if (const auto* s = surface.get_if<Cone>()) {
        const auto c = frame_coordinates(s->frame(), p);
        // v runs along the slanted generator, so the height is v times the cosine. The signed
        // radius turns negative past the apex, hence the fabs: with half-angle π/6 and reference
        // radius 1 it is 1 - 1.5 = -0.5 at v = -3, a circle of radius 0.5. The gap is measured
        // across the axis, which is never less than the perpendicular distance.
        const double v = c.h / std::cos(s->semi_angle());
        return std::fabs(std::hypot(c.x, c.y) - std::fabs(s->ref_radius() + v * std::sin(s->semi_angle())));
    }
    if (const auto* s = surface.get_if<Sphere>()) return std::fabs(distance(p, s->center()) - s->radius());
    // Whatever reaches this point must be a torus: the pointer is used without a test, so callers
    // may pass only the five analytic shapes.
    const auto* t = surface.get_if<Torus>();
    const auto c = frame_coordinates(t->frame(), p);
    // a point of a spindle torus with negative ρ lies across the axis
    const double s = std::hypot(c.x, c.y);
    // Both tube circles of the half-plane are tried, centred at +R and -R. For R = 1, r = 2 the
    // point at tube angle π has s = 1, h = 0: the first gives |0 - 2| = 2, the second |2 - 2| = 0,
    // and the minimum accepts it.
    const double r = t->minor_radius();
    return std::min(std::fabs(std::hypot(s - t->major_radius(), c.h) - r),
                    std::fabs(std::hypot(s + t->major_radius(), c.h) - r));
}

// The 41 x 41 grid and the knot pairs, through the library and the oracle.
void check_on_surface(const BSplineSurface& b, const Surface& surface) {
    // The ASSERT lines leave only this function when they fail, skipping the knot check; the
    // calling test goes on.
    const double scale = size_of(b);
    const auto [u0, u1] = b.u_bounds();
    const auto [v0, v1] = b.v_bounds();
    // A surface without weights hands the oracle an empty span.
    const std::span<const double> weights = b.weights() ? std::span<const double>(*b.weights())
                                                        : std::span<const double>();
    for (int i = 0; i <= 40; ++i) {
        for (int j = 0; j <= 40; ++j) {
            const double u = u0 + (u1 - u0) * i / 40.0;
            const double v = v0 + (v1 - v0) * j / 40.0;
            const Point3D p = b.eval_point(u, v);
            const Point3D q = oracle_surface(b.u_knot_vector(), b.v_knot_vector(), b.poles(), weights, u, v).point;
            // Away from the knots a point is only required to lie somewhere on the surface. A
            // rational quadratic arc does not run at constant angular speed, so its point at u is
            // in general not the analytic point at angle u.
            ASSERT_LE(deviation(surface, p), 1e-14 * scale) << u << " " << v;
            ASSERT_LE(deviation(surface, q), 1e-14 * scale) << u << " " << v;
            ASSERT_LE(distance(p, q), 1e-14 * scale) << u << " " << v;
        }
    }
    // At the knots the two parametrizations must agree, so here the points themselves are
    // compared, with a tighter bound. This also catches a net that lies on the right surface but
    // is turned, reversed or shifted along it.
    for (double u : b.u_knots()) {
        for (double v : b.v_knots()) {
            EXPECT_LE(distance(b.eval_point(u, v), surface.eval_point(u, v)), 4e-15 * scale) << u << " " << v;
        }
    }
}

// The four bounds are in the surface's own parameters: angles or lengths depending on the shape.
struct PatchCase {
    std::string name;
    Surface surface;
    double ua, ub, va, vb;
};

SurfaceConversion convert(const PatchCase& c) {
    return std::visit(
        [&](const auto& s) -> SurfaceConversion {
            // The visitor has to compile for each alternative of the variant and return one type.
            // A B-spline surface is not passed to the conversion; it gets an error, which the
            // has_value check in the test would report.
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(s)>, BSplineSurface>) {
                return std::unexpected(BSplineConversionError::InvalidRange);
            } else {
                return to_bspline_patch(s, c.ua, c.ub, c.va, c.vb);
            }
        },
        c.surface.variant());
}

std::vector<PatchCase> patch_cases() {
    const Frame3D f = tilted();
    const Surface plane(Plane::from_frame(f));
    const Surface cylinder(*Cylinder::from_frame(f, 2.0));
    const Surface cone(*Cone::from_frame(f, 0.5235987755982988, 1.0));
    // A negative half-angle narrows the cone as v grows. In the case below the signed radius goes
    // from about 3.93 at v = -1 to 3 - 4 · 0.932 = -0.73 at v = 4, so that patch crosses the apex
    // too.
    const Surface steep(*Cone::from_frame(f, -1.2, 3.0));
    const Surface sphere(*Sphere::from_frame(f, 1.5));
    const Surface torus(*Torus::from_frame(f, 5.0, 1.5));
    // The tube radius exceeds the major radius, so the distance 1 + 2 cos v turns negative beyond
    // v = 2π/3, about 2.09. The range up to 3 therefore covers the part across the axis that
    // deviation treats separately.
    const Surface spindle(*Torus::from_frame(f, 1.0, 2.0));
    return {
        {"plane", plane, -1.0, 3.0, 0.5, 2.0},
        {"cylinder_turn", cylinder, 0.0, kTwoPi, -1.0, 3.0},
        {"cylinder_quarter", cylinder, 0.0, kHalfPi, 0.0, 1.0},
        {"cylinder_shifted_turn", cylinder, 3.0, 3.0 + kTwoPi, -2.0, -1.0},
        {"cylinder_arc", cylinder, -1.0, 2.5, 10.0, 11.0},
        {"cone_apex", cone, 0.0, kTwoPi, -2.0, 1.0},
        {"cone_across_apex", cone, 1.0, 4.0, -5.0, 3.0},
        {"cone_negative_angle", steep, -0.5, 5.0, -1.0, 4.0},
        {"sphere_whole_range", sphere, 0.0, kTwoPi, -kHalfPi, kHalfPi},
        {"sphere_band", sphere, 0.5, 4.0, -0.3, 1.2},
        {"sphere_cap", sphere, -1.0, 1.0, 1.0, kHalfPi},
        {"torus_whole_range", torus, 0.0, kTwoPi, 0.0, kTwoPi},
        {"torus_half_tube", torus, 0.0, 1.0, 0.0, kPi},
        {"torus_shifted", torus, -2.0, 1.5, 2.0, 2.0 + kTwoPi},
        {"spindle_torus", spindle, 0.0, kPi, -1.0, 3.0},
    };
}

class Patches : public ::testing::TestWithParam<PatchCase> {};

// check_on_surface samples over the result's own bounds, so a patch covering the wrong range could
// pass most of it. The two comparisons of the bounds with the requested range close that gap, and
// they are exact.
TEST_P(Patches, LieOnTheSurfaceAndPassThroughItAtTheKnots) {
    const PatchCase& c = GetParam();
    const SurfaceConversion b = convert(c);
    ASSERT_TRUE(b.has_value());
    check_on_surface(*b, c.surface);
    // The parameter ranges become the knot domains.
    EXPECT_EQ(b->u_bounds(), (Domain{c.ua, c.ub}));
    EXPECT_EQ(b->v_bounds(), (Domain{c.va, c.vb}));
}

INSTANTIATE_TEST_SUITE_P(Table, Patches, ::testing::ValuesIn(patch_cases()), testing_support::ParamName{});

TEST(WholeSurfaces, LieOnTheSurface) {
    const Sphere sphere = *Sphere::from_frame(tilted(), 1.5);
    const Torus torus = *Torus::from_frame(tilted(), 5.0, 1.5);
    check_on_surface(*to_bspline(sphere), Surface(sphere));
    check_on_surface(*to_bspline(torus), Surface(torus));
}

// Equality is exact, so both routes have to produce the same knots, weights and poles, in an
// aligned frame as well as a tilted one. The horn torus has equal radii: its tube just touches the
// axis at v = π, where 1 + cos π is 0.
TEST(WholeSurfaces, EqualTheirFullRangePatches) {
    for (const Frame3D& f : {Frame3D::world(), tilted()}) {
        const Sphere sphere = *Sphere::from_frame(f, 1.5);
        const Torus torus = *Torus::from_frame(f, 5.0, 1.5);
        const Torus horn = *Torus::from_frame(f, 1.0, 1.0);
        EXPECT_TRUE(*to_bspline(sphere) == *to_bspline_patch(sphere, 0.0, kTwoPi, -kHalfPi, kHalfPi));
        EXPECT_TRUE(*to_bspline(torus) == *to_bspline_patch(torus, 0.0, kTwoPi, 0.0, kTwoPi));
        EXPECT_TRUE(*to_bspline(horn) == *to_bspline_patch(horn, 0.0, kTwoPi, 0.0, kTwoPi));
    }
}

TEST(WholeSurfaces, Structure) {
    const Sphere sphere = *Sphere::from_frame(tilted(), 1.5);
    const BSplineSurface s = *to_bspline(sphere);
    // The counts follow from the multiplicities. Periodic u drops the last knot's: 2 + 2 + 2 + 2 =
    // 8. Open v gives 3 + 2 + 3 = 8, less degree + 1 = 3, which is 5.
    EXPECT_EQ(s.u_pole_count(), 8u);
    EXPECT_EQ(s.v_pole_count(), 5u);
    EXPECT_EQ(s.u_degree(), 2u);
    EXPECT_EQ(s.v_degree(), 2u);
    EXPECT_TRUE(s.is_u_periodic());
    EXPECT_FALSE(s.is_v_periodic());
    EXPECT_TRUE(s.is_rational());
    EXPECT_EQ(to_vector(s.u_knots()), (std::vector<double>{0.0, kHalfPi, kPi, (3.0 / 4.0) * kTwoPi, kTwoPi}));
    EXPECT_EQ(to_vector(s.u_multiplicities()), (std::vector<std::uint32_t>{2, 2, 2, 2, 2}));
    EXPECT_EQ(to_vector(s.v_knots()), (std::vector<double>{-kHalfPi, 0.0, kHalfPi}));
    EXPECT_EQ(to_vector(s.v_multiplicities()), (std::vector<std::uint32_t>{3, 2, 3}));
    // Poles are stored with v running fastest, five to each u row. The first and last of a row
    // must coincide exactly with the sphere's two ends on the axis, so each end is repeated eight
    // times.
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_TRUE(s.poles()[i * 5] == frame_point(sphere.frame(), 0.0, 0.0, -1.5));
        EXPECT_TRUE(s.poles()[i * 5 + 4] == frame_point(sphere.frame(), 0.0, 0.0, 1.5));
    }
    const BSplineSurface t = *to_bspline(*Torus::from_frame(tilted(), 5.0, 1.5));
    EXPECT_EQ(t.u_pole_count(), 8u);
    EXPECT_EQ(t.v_pole_count(), 8u);
    EXPECT_TRUE(t.is_u_periodic() && t.is_v_periodic());
    EXPECT_EQ(to_vector(t.v_knots()), to_vector(t.u_knots()));
    EXPECT_EQ(to_vector(t.v_multiplicities()), (std::vector<std::uint32_t>{2, 2, 2, 2, 2}));
    // weights: the product of the angular and the meridian weight
    const double q = 0.7071067811865476;
    // Index 0 is the first pole in both directions, index 1 moves one step in v, and 8 + 1 moves
    // one step in both, so its weight is the product q · q, with no rounding allowance.
    EXPECT_EQ((*t.weights())[0], 1.0);
    EXPECT_EQ((*t.weights())[1], q);
    EXPECT_EQ((*t.weights())[8 + 1], q * q);
}

TEST(WholeSurfaces, OneAllocationPerStoredArray) {
    const Sphere sphere = *Sphere::from_frame(tilted(), 1.5);
    const Torus torus = *Torus::from_frame(tilted(), 5.0, 1.5);
    // The shared unit nets are computed on the first call.
    (void)to_bspline(sphere);
    (void)to_bspline(torus);
    // The count is read only after the warm-up calls, since the one-time cost of the nets would
    // otherwise be included. It is read again before the torus, so nothing done by the check in
    // between is charged to it.
    long before = allocations_so_far();
    const SurfaceConversion s = to_bspline(sphere);
    EXPECT_EQ(allocations_so_far() - before, 4);  // u knots, v knots, poles, weights
    before = allocations_so_far();
    const SurfaceConversion t = to_bspline(torus);
    EXPECT_EQ(allocations_so_far() - before, 4);
    EXPECT_TRUE(s.has_value() && t.has_value());
}

// The largest double is about 1.798e308. An origin at 1e308 plus a radius of 1e308 needs 2e308 and
// overflows, as does a torus whose two radii are both 1e308. The accepted sphere needs about
// 1.414e308, which still fits.
TEST(WholeSurfaces, OverflowingPolesAreNotRepresentable) {
    const Frame3D far = *Frame3D::make({1e308, 1e308, 0}, {0, 0, 1}, {1, 0, 0});
    // has_value is tested first, because error() may be read only when there is no value.
    const auto refused = [](const SurfaceConversion& r) {
        return !r.has_value() && r.error() == BSplineConversionError::NotRepresentable;
    };
    EXPECT_TRUE(refused(to_bspline(*Sphere::from_frame(far, 1e308))));
    EXPECT_TRUE(refused(to_bspline(*Torus::from_frame(Frame3D::world(), 1e308, 1e308))));
    EXPECT_TRUE(refused(to_bspline(*Torus::from_frame(far, 1e308, 1.0))));
    EXPECT_TRUE(refused(to_bspline_patch(*Cylinder::from_frame(far, 1e308), 0.0, 2.0, 0.0, 1.0)));
    EXPECT_TRUE(refused(to_bspline_patch(*Cone::from_frame(far, 0.5, 1e308), 0.0, 2.0, 0.0, 1.0)));
    EXPECT_TRUE(refused(to_bspline_patch(*Sphere::from_frame(far, 1e308), 0.0, 1.0, 0.0, 1.0)));
    EXPECT_TRUE(refused(to_bspline_patch(*Torus::from_frame(far, 1e308, 1.0), 0.0, 1.0, 0.0, 1.0)));
    EXPECT_TRUE(refused(to_bspline_patch(Plane::from_frame(far), 0.0, 1e308, 0.0, 1e308)));
    // large but representable: the sphere's poles reach √2 times the radius
    EXPECT_TRUE(to_bspline(*Sphere::from_frame(Frame3D::world(), 1e308)).has_value());
    EXPECT_TRUE(to_bspline(*Torus::from_frame(Frame3D::world(), 1e308, 1.0)).has_value());
    // The v range is 2e308 wide, which is itself infinite as a double, yet each corner coordinate
    // is at most 1e308. Success must depend on the poles and not on the width of the range.
    EXPECT_TRUE(to_bspline_patch(Plane::from_frame(Frame3D::world()), 0.0, 1e308, -1e308, 1e308).has_value());
}

TEST(PatchConversion, RangeChecksInOrder) {
    const Cylinder cyl = *Cylinder::from_frame(Frame3D::world(), 1.0);
    const auto err = [&](double ua, double ub, double va, double vb) {
        // Reads the error without testing for a value, so use it only for ranges that must be
        // refused.
        return to_bspline_patch(cyl, ua, ub, va, vb).error();
    };
    // These pairs fix which error wins when two apply. NaN beats infinity within a range, and u is
    // judged completely before v: (0, 7) exceeds a full turn and is reported although v is
    // infinite.
    EXPECT_EQ(err(kNaN, kInf, 0, 1), BSplineConversionError::InvalidRange);
    EXPECT_EQ(err(-kInf, 1, 0, 1), BSplineConversionError::Unbounded);
    EXPECT_EQ(err(1, 1, 0, 1), BSplineConversionError::InvalidRange);
    EXPECT_EQ(err(0, 1, 0, kInf), BSplineConversionError::Unbounded);
    EXPECT_EQ(err(0, 7, 0, kInf), BSplineConversionError::InvalidRange);
    EXPECT_EQ(err(0, 1, kNaN, kInf), BSplineConversionError::InvalidRange);
    const Sphere sphere = *Sphere::from_frame(Frame3D::world(), 1.0);
    // Latitudes are limited to ±π/2, about ±1.5708, so -2.0 and 1.6 both fall outside. An infinite
    // bound is still reported as Unbounded, not as out of range.
    EXPECT_EQ(to_bspline_patch(sphere, 0, 1, -2.0, 0.0).error(), BSplineConversionError::InvalidRange);
    EXPECT_EQ(to_bspline_patch(sphere, 0, 1, 0.0, 1.6).error(), BSplineConversionError::InvalidRange);
    EXPECT_EQ(to_bspline_patch(sphere, 0, 1, -kInf, 0.0).error(), BSplineConversionError::Unbounded);
    const Torus torus = *Torus::from_frame(Frame3D::world(), 3.0, 1.0);
    // The two cases bracket the allowance on a full turn: an excess of 1e-11 is refused, while
    // 5e-12 is accepted and closes into a periodic surface.
    EXPECT_EQ(to_bspline_patch(torus, 0, 1, 0, kTwoPi + 1e-11).error(), BSplineConversionError::InvalidRange);
    EXPECT_TRUE(to_bspline_patch(torus, 0, 1, 0, kTwoPi + 5e-12)->is_v_periodic());
}

TEST(PatchConversion, CylinderNets) {
    const Cylinder cyl = *Cylinder::from_frame(Frame3D::world(), 1.0);
    const BSplineSurface full = *to_bspline_patch(cyl, 0.0, kTwoPi, 0.0, 1.0);
    EXPECT_TRUE(full.is_u_periodic());
    EXPECT_EQ(full.u_pole_count(), 8u);
    EXPECT_EQ(full.v_pole_count(), 2u);
    EXPECT_EQ(to_vector(full.v_knots()), (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(to_vector(full.v_multiplicities()), (std::vector<std::uint32_t>{2, 2}));
    // Each u row holds two poles, one per end of the height. The weight depends on the angle only,
    // so both must carry the same one.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ((*full.weights())[2 * i], (*full.weights())[2 * i + 1]);
    const BSplineSurface quarter = *to_bspline_patch(cyl, 0.0, kHalfPi, 0.0, 1.0);
    EXPECT_EQ(quarter.u_pole_count(), 3u);
    EXPECT_EQ(to_vector(quarter.u_multiplicities()), (std::vector<std::uint32_t>{3, 3}));
    // Falling short of a turn by 1e-11 leaves an open arc. Four quadratic pieces that share end
    // poles need 2 · 4 + 1 = 9 poles, against 8 when the last coincides with the first; the
    // quarter above needs 3.
    const BSplineSurface short_turn = *to_bspline_patch(cyl, 0.0, kTwoPi - 1e-11, 0.0, 1.0);
    EXPECT_FALSE(short_turn.is_u_periodic());
    EXPECT_EQ(short_turn.u_pole_count(), 9u);
    const BSplineSurface plane = *to_bspline_patch(Plane::from_frame(tilted()), 0.0, 1.0, 0.0, 2.0);
    EXPECT_FALSE(plane.is_rational());
    EXPECT_EQ(plane.u_degree(), 1u);
    // Fixes the storage order: the second pole is a step in v, (0, 2), and the third a step in u,
    // (1, 0).
    EXPECT_TRUE(plane.poles()[1] == frame_point(tilted(), 0.0, 2.0));
    EXPECT_TRUE(plane.poles()[2] == frame_point(tilted(), 1.0, 0.0));
}

// The conversions are valid for the checked constructor: rebuilding each one
// through it gives an equal surface.
TEST(PatchConversion, PassTheCheckedConstructor) {
    for (const PatchCase& c : patch_cases()) {
        const BSplineSurface b = *convert(c);
        std::vector<std::vector<Point3D>> rows;
        std::optional<std::vector<std::vector<double>>> weights;
        // Stays empty for a non-rational surface such as the plane, so that the rebuilt one has no
        // weights either and can compare equal.
        if (b.weights()) weights.emplace();
        for (std::size_t i = 0; i < b.u_pole_count(); ++i) {
            // Cuts the flat, v-fastest arrays into one row per u index, the layout the checked
            // constructor takes.
            const std::size_t at = i * b.v_pole_count();
            rows.emplace_back(b.poles().begin() + at, b.poles().begin() + at + b.v_pole_count());
            if (weights) weights->emplace_back(b.weights()->begin() + at, b.weights()->begin() + at + b.v_pole_count());
        }
        const auto rebuilt = BSplineSurface::make(
            b.u_degree(), b.v_degree(), rows, weights, to_vector(b.u_knots()), to_vector(b.u_multiplicities()),
            to_vector(b.v_knots()), to_vector(b.v_multiplicities()), b.is_u_periodic(), b.is_v_periodic());
        ASSERT_TRUE(rebuilt.has_value()) << c.name;
        EXPECT_TRUE(*rebuilt == b) << c.name;
    }
}

}  // namespace
}  // namespace tavrilon
