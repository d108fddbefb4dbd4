// The analytic surfaces can only be had through their validated factories:
// none is an aggregate, none can be brace-built or constructed from its raw
// fields, and none has a default value that would skip the checks. The
// Surface dispatchers let exceptions through to the caller. The variant
// answers every query as the shape it holds.
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "analytic_surface_samples.hpp"
#include "surfaces/surface.hpp"
#include "test_support.hpp"
#include "values/transform.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

const Tolerance kTol{};

// An ill-formed or inaccessible T{...} makes the concept false instead of stopping compilation,
// which is what lets the assertions below demand that something does not compile.
template <class T, class... Fields>
concept BraceBuildable = requires(Fields... fields) { T{fields...}; };

// Braces and parentheses are tested separately, as they follow different rules: braces also reach
// aggregates and refuse narrowing. Copying must remain possible and must not throw, so sealing a
// type does not stop it from being passed by value.
template <class T, class... Fields>
constexpr bool sealed() {
    return !std::is_aggregate_v<T> && !BraceBuildable<T, Fields...> && !std::is_constructible_v<T, Fields...> &&
           !std::is_default_constructible_v<T> && std::is_nothrow_copy_constructible_v<T>;
}

// The listed field types are the arguments the matching from_frame takes, so each assertion rules
// out the direct spelling of the same call.
static_assert(sealed<Plane, Frame3D>());
static_assert(sealed<Cylinder, Frame3D, double>());
static_assert(sealed<Cone, Frame3D, double, double>());
static_assert(sealed<Sphere, Frame3D, double>());
static_assert(sealed<Torus, Frame3D, double, double>());

// The concept does see a constructor that is there: a copy.
static_assert(BraceBuildable<Sphere, Sphere> && BraceBuildable<Torus, const Torus&>);

// The unchecked spellings that once compiled.
static_assert(!BraceBuildable<Sphere, Frame3D, int>);
// One field fewer than the factory takes. An aggregate would accept such a list and fill in the
// rest by itself, so short lists are refused separately.
static_assert(!BraceBuildable<Cylinder, Frame3D>);
static_assert(!BraceBuildable<Torus, Frame3D, double>);

// Evaluation, projection and the domain queries may reach a shape that
// allocates a cache on first use; none of them may terminate on bad_alloc.
static_assert(!noexcept(std::declval<const Surface&>().eval_point(0.0, 0.0)));
// noexcept only inspects the expression: nothing is evaluated, and declval stands in for objects
// that are not built.
static_assert(!noexcept(std::declval<const Surface&>().project_point(Point3D{}, std::declval<const Tolerance&>())));
static_assert(!noexcept(std::declval<const Surface&>().eval_d1(0.0, 0.0)));
static_assert(!noexcept(std::declval<const Surface&>().contains(Point3D{}, std::declval<const Tolerance&>())));
static_assert(!noexcept(std::declval<const Surface&>().eval_points({})));
static_assert(!noexcept(std::declval<const Surface&>().u_bounds()));
static_assert(!noexcept(std::declval<const Surface&>().v_bounds()));
static_assert(!noexcept(std::declval<const Surface&>().u_period()));
static_assert(!noexcept(std::declval<const Surface&>().v_period()));

TEST(SurfaceConstruction, FactoriesRejectWhatRawFieldsWouldHaveAccepted) {
    const Frame3D f = Frame3D::world();
    EXPECT_EQ(Sphere::from_frame(f, -1.0).error(), SphereConstructionError::NegativeRadius);
    EXPECT_EQ(Cylinder::from_frame(f, kNaN).error(), CylinderConstructionError::NonFinite);
    // A half-angle of zero would give a cylinder; it is refused even though the reference radius
    // is valid.
    EXPECT_EQ(Cone::from_frame(f, 0.0, 1.0).error(), ConeConstructionError::AngleOutOfRange);
    EXPECT_EQ(Torus::from_frame(f, 1.0, -0.5).error(), TorusConstructionError::NegativeRadius);
}

TEST(SurfaceConstruction, AccessorsReturnTheValidatedFields) {
    const Frame3D f = *Frame3D::make({1, -2, 0.5}, {0.3, -0.4, 0.8}, {1, 0, 0});
    // The comparisons in this test are exact, so the factories must keep the frame and the lengths
    // as given, including the negative half-angle of the cone.
    EXPECT_EQ(Plane::from_frame(f).frame(), f);
    EXPECT_EQ(Plane::from_frame(f).normal(), f.z_direction);
    const Cylinder cy = *Cylinder::from_frame(f, 2.0);
    EXPECT_EQ(cy.frame(), f);
    EXPECT_EQ(cy.radius(), 2.0);
    const Cone co = *Cone::from_frame(f, -0.6, 1.5);
    EXPECT_EQ(co.frame(), f);
    EXPECT_EQ(co.semi_angle(), -0.6);
    EXPECT_EQ(co.ref_radius(), 1.5);
    const Sphere sp = *Sphere::from_frame(f, 3.0);
    EXPECT_EQ(sp.frame(), f);
    EXPECT_EQ(sp.center(), f.origin);
    EXPECT_EQ(sp.radius(), 3.0);
    const Torus to = *Torus::from_frame(f, 4.0, 1.25);
    EXPECT_EQ(to.frame(), f);
    EXPECT_EQ(to.major_radius(), 4.0);
    EXPECT_EQ(to.minor_radius(), 1.25);
    // -0 is kept as given, sign bit included.
    EXPECT_TRUE(std::signbit(Sphere::from_frame(f, -0.0)->radius()));
}

TEST(SurfaceVariant, BoundsAndPeriods) {
    const auto all = sample_surfaces();
    EXPECT_EQ(all[0].u_bounds(), (Domain{-kInf, kInf}));
    EXPECT_EQ(all[0].v_bounds(), (Domain{-kInf, kInf}));
    EXPECT_FALSE(all[0].u_period() || all[0].v_period());
    // The samples come in a fixed order that the tests index by: 0 plane, 1 cylinder, 2 cone, 3
    // sphere, 4 torus. Changing the order breaks the std::get calls further down.
    for (int i : {1, 2}) {
        EXPECT_EQ(all[i].u_bounds(), (Domain{0.0, kTwoPi}));
        EXPECT_EQ(all[i].v_bounds(), (Domain{-kInf, kInf}));
        EXPECT_EQ(all[i].u_period(), kTwoPi);
        EXPECT_FALSE(all[i].v_period());
    }
    EXPECT_EQ(all[3].v_bounds(), (Domain{-1.5707963267948966, 1.5707963267948966}));
    EXPECT_EQ(all[3].u_period(), kTwoPi);
    EXPECT_FALSE(all[3].v_period());
    EXPECT_EQ(all[4].u_bounds(), all[4].v_bounds());
    EXPECT_EQ(all[4].u_period(), kTwoPi);
    EXPECT_EQ(all[4].v_period(), kTwoPi);
}

TEST(SurfaceVariant, DispatchMatchesTheShapes) {
    Random rng(7);
    for (const Surface& s : sample_surfaces()) {
        for (int k = 0; k < 50; ++k) {
            // u reaches past both ends of the 0 to 2π range, while v stays inside the sphere's
            // latitudes of ±1.5708. One pair of ranges can then serve each sample shape.
            const double u = rng.uniform(-1, 7);
            const double v = rng.uniform(-1.5, 1.5);
            const Point3D p = rng.point();
            std::visit(
                [&](const auto& shape) {
                    EXPECT_EQ(s.eval_point(u, v), shape.eval_point(u, v));
                    EXPECT_EQ(s.project_point(p, kTol), shape.project_point(p, kTol));
                    EXPECT_EQ(s.contains(p, kTol), shape.contains(p, kTol));
                    // The combined call must return exactly what the separate point and
                    // first-derivative calls give, so sharing work between the three may not
                    // change a bit that == can see.
                    const SurfaceD1 d1 = s.eval_d1(u, v);
                    EXPECT_EQ(d1.point, shape.eval_point(u, v));
                    EXPECT_EQ(d1.su, shape.eval_derivative(u, v, 1, 0));
                    EXPECT_EQ(d1.sv, shape.eval_derivative(u, v, 0, 1));
                },
                s.variant());
        }
        // Two different pairs, so that results returned in the wrong order would be noticed.
        const std::vector<SurfaceParameters> uvs{{0.1, 0.2}, {1.0, -0.5}};
        EXPECT_EQ(s.eval_points(uvs), (std::vector<Point3D>{s.eval_point(0.1, 0.2), s.eval_point(1.0, -0.5)}));
    }
}

TEST(SurfaceVariant, SphereContainmentEntryPointsAgree) {
    // The sphere's own test and the one generic code reaches through Surface,
    // for points at, inside and outside the surface and tolerances around
    // their distance.
    const Sphere s = *Sphere::from_frame(*Frame3D::make({1, -2, 0.5}, {0.3, -0.4, 0.8}, {1, 0, 0}), 3.0);
    const Surface generic(s);
    Random rng(19);
    int inside = 0;
    for (int k = 0; k < 200; ++k) {
        // The factor k % 3 leaves every third point where eval_point put it and moves the others
        // off by one or two times a random vector.
        const Point3D p = s.eval_point(rng.uniform(0, 7), rng.uniform(-1.6, 1.6)) + rng.vector(0.5) * (k % 3);
        const double d = s.project_point(p, Tolerance{0.0, 1e-12, 1e-9}).distance;
        // Values just under, at and just over the measured distance probe the edge of the
        // comparison, where two implementations would first disagree. Zero, infinity and NaN cover
        // the extremes.
        for (double confusion : {0.0, d * 0.999, d, d * 1.001, 1e-7, kInf, kNaN}) {
            const Tolerance tol{confusion, 1e-12, 1e-9};
            EXPECT_EQ(generic.contains(p, tol), s.contains(p, tol));
            inside += s.contains(p, tol) ? 1 : 0;
        }
    }
    // Two entry points that both refuse everything would also agree. More than 200 hits among the
    // 200 · 7 = 1400 queries shows that a good share were accepted.
    EXPECT_GT(inside, 200);
    // The centre is exactly one radius, 3, from the surface. A tolerance of 3.0 accepts it, so the
    // limit itself counts as inside, and 2.9 does not.
    EXPECT_EQ(generic.contains(s.center(), Tolerance{3.0, 1e-12, 1e-9}), true);
    EXPECT_EQ(generic.contains(s.center(), Tolerance{2.9, 1e-12, 1e-9}), false);
}

TEST(SurfaceVariant, ConeBelowApexTurnsTheUTangent) {
    const Cone c = *Cone::from_frame(Frame3D::world(), 0.5, 1.0);
    // The signed radius 1 + v sin(0.5) is zero at v = -1 / sin(0.5), about -2.086. One unit
    // further it is -sin(0.5), about -0.479, so the u tangent points against the direction of
    // growing angle.
    const double below = -1.0 / std::sin(0.5) - 1.0;
    const SurfaceD1 d1 = Surface(c).eval_d1(0.3, below);
    const Vector3D rho_prime{-std::sin(0.3), std::cos(0.3), 0};
    EXPECT_LT(dot(d1.su, rho_prime), 0.0);
}

TEST(Transformed, FrameFailuresAndScaledLengths) {
    // A factor of zero shrinks the frame's directions to nothing, so each shape must report its
    // own null-direction or null-normal error.
    const Transform collapse = Transform::scaling({1, 2, 3}, 0.0);
    // Each factor is finite but their product, 1e318, is beyond the largest double, so the
    // overflow appears only in the combined transform.
    const Transform blow_up = Transform::scaling({0, 0, 0}, 1e308).then(Transform::scaling({0, 0, 0}, 1e10));
    const auto all = sample_surfaces();
    EXPECT_EQ(std::get<Plane>(all[0].variant()).transformed(collapse).error(), PlaneConstructionError::NullNormal);
    EXPECT_EQ(std::get<Cylinder>(all[1].variant()).transformed(collapse).error(),
              CylinderConstructionError::NullDirection);
    EXPECT_EQ(std::get<Cone>(all[2].variant()).transformed(collapse).error(), ConeConstructionError::NullDirection);
    EXPECT_EQ(std::get<Sphere>(all[3].variant()).transformed(collapse).error(), SphereConstructionError::NullDirection);
    EXPECT_EQ(std::get<Torus>(all[4].variant()).transformed(collapse).error(), TorusConstructionError::NullNormal);
    EXPECT_EQ(std::get<Torus>(all[4].variant()).transformed(blow_up).error(), TorusConstructionError::NonFinite);
    // Lengths scale by the factor alone and the centre of scaling does not matter: 4 becomes 8 and
    // 1.25 becomes 2.5, both exact in binary.
    const Torus doubled = *std::get<Torus>(all[4].variant()).transformed(Transform::scaling({5, 5, 5}, 2.0));
    EXPECT_EQ(doubled.major_radius(), 8.0);
    EXPECT_EQ(doubled.minor_radius(), 2.5);
}

}  // namespace
}  // namespace tavrilon
