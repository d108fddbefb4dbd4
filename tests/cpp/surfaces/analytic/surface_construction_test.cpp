// The analytic surfaces can only be had through their validated factories:
// none is an aggregate, none can be brace-built or constructed from its raw
// fields, and none has a default value that would skip the checks. The
// Surface dispatchers let exceptions through to the caller.
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <utility>

#include "surfaces/surface.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using testing_support::kNaN;

template <class T, class... Fields>
concept BraceBuildable = requires(Fields... fields) { T{fields...}; };

template <class T, class... Fields>
constexpr bool sealed() {
    return !std::is_aggregate_v<T> && !BraceBuildable<T, Fields...> && !std::is_constructible_v<T, Fields...> &&
           !std::is_default_constructible_v<T> && std::is_nothrow_copy_constructible_v<T>;
}

static_assert(sealed<Plane, Frame3D>());
static_assert(sealed<Cylinder, Frame3D, double>());
static_assert(sealed<Cone, Frame3D, double, double>());
static_assert(sealed<Sphere, Frame3D, double>());
static_assert(sealed<Torus, Frame3D, double, double>());

// The concept does see a constructor that is there: a copy.
static_assert(BraceBuildable<Sphere, Sphere> && BraceBuildable<Torus, const Torus&>);

// The unchecked spellings that once compiled.
static_assert(!BraceBuildable<Sphere, Frame3D, int>);
static_assert(!BraceBuildable<Cylinder, Frame3D>);
static_assert(!BraceBuildable<Torus, Frame3D, double>);

// Evaluation, projection and the domain queries may reach a shape that
// allocates a cache on first use; none of them may terminate on bad_alloc.
static_assert(!noexcept(std::declval<const Surface&>().eval_point(0.0, 0.0)));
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
    EXPECT_EQ(Cone::from_frame(f, 0.0, 1.0).error(), ConeConstructionError::AngleOutOfRange);
    EXPECT_EQ(Torus::from_frame(f, 1.0, -0.5).error(), TorusConstructionError::NegativeRadius);
}

TEST(SurfaceConstruction, AccessorsReturnTheValidatedFields) {
    const Frame3D f = *Frame3D::make({1, -2, 0.5}, {0.3, -0.4, 0.8}, {1, 0, 0});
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

}  // namespace
}  // namespace tavrilon
