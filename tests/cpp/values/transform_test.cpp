/*
 * Checks affine maps of 3D space, held as nine matrix entries and an offset, against independently
 * computed geometry. Fixed cases pin exact numbers, and loops over seeded random input check
 * properties such as kept lengths, fixed points and orientation. One helper draws a random map
 * together with the factor by which it scales lengths, and the composition and frame tests build
 * on it. The later tests send whole frames through a map and look at both halves of the result,
 * the new right-handed frame and the scale, or at the error when no frame can be built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "values/axis.hpp"
#include "values/frame.hpp"
#include "values/transform.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;
using FE = FrameConstructionError;

// Dereferences the result of make without a check, so callers must pass finite values and a
// direction that the zero-vector rule does not reject.
Axis3D axis(Point3D origin, Vector3D direction) { return *Axis3D::make(origin, direction); }

// Expands along the first three entries. The offset takes no part, so the result describes only
// the linear map: +1 for a rotation, -1 for a plane mirror, and f cubed for a scaling, for example
// 27 for a factor of 3.
double determinant(const Transform& t) {
    const auto& m = t.matrix;
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// A transform from one of the constructors with random arguments, and the
// factor by which it multiplies lengths.
struct Sample {
    std::string what;
    Transform t;
    double factor;
};

// Draws one of six kinds of map that scale all lengths by one common factor. The tests rely on the
// factor being positive, since it is compared with a measured scale.
Sample random_similarity(Random& rnd) {
    switch (rnd.index(6)) {
        case 0: return {"translation", Transform::translation(rnd.vector()), 1.0};
        case 1: return {"rotation", Transform::rotation(axis(rnd.point(), rnd.direction()), rnd.uniform(-10, 10)), 1.0};
        case 2: {
            double f = rnd.uniform(0.25, 4.0);
            // Half of the scalings are negative, so maps that reverse orientation are drawn too. A
            // factor of -3 still multiplies lengths by 3, which is why the absolute value is
            // stored.
            if (rnd.index(2) == 0) f = -f;
            return {"scaling", Transform::scaling(rnd.point(), f), std::fabs(f)};
        }
        case 3: return {"mirror_point", Transform::mirror_point(rnd.point()), 1.0};
        case 4: return {"mirror_axis", Transform::mirror_axis(axis(rnd.point(), rnd.direction())), 1.0};
        // Takes the last of the six cases as default, so that every path through the function
        // returns a value.
        default: return {"mirror_plane", Transform::mirror_plane(*Frame3D::from_z(rnd.point(), rnd.direction())), 1.0};
    }
}

// ---------------------------------------------------------------------------
// Rotation.

TEST(Rotation, QuarterTurnFollowsRightHandRule) {
    // The angle is pi/2 rounded to a double, so its cosine is about 6e-17 and not 0. The 1e-16
    // tolerance below leaves room for just that residue.
    const Transform r = Transform::rotation(axis({0, 0, 0}, {0, 0, 1}), 1.5707963267948966);
    EXPECT_TRUE(near(r.apply_point({1, 0, 0}), {0, 1, 0}, 1e-16));
    EXPECT_TRUE(near(r.apply_point({0, 1, 0}), {-1, 0, 0}, 1e-16));
    // A vector along the axis must come back with no error at all, hence the tolerance of 0.
    EXPECT_TRUE(near(r.apply_vector({0, 0, 5}), {0, 0, 5}, 0.0));
    // The other two axes follow the same cycle: a turn about x takes y to z, and a turn about y
    // takes z to x. A sign slip in one axis term of the matrix would show up here.
    const Transform rx = Transform::rotation(axis({0, 0, 0}, {1, 0, 0}), 1.5707963267948966);
    EXPECT_TRUE(near(rx.apply_point({0, 1, 0}), {0, 0, 1}, 1e-16));
    const Transform ry = Transform::rotation(axis({0, 0, 0}, {0, 1, 0}), 1.5707963267948966);
    EXPECT_TRUE(near(ry.apply_point({0, 0, 1}), {1, 0, 0}, 1e-16));
}

TEST(Rotation, ZeroAngleIsExactlyIdentityOnPoints) {
    Random rnd(11);
    for (int i = 0; i < 200; ++i) {
        const Transform r = Transform::rotation(axis(rnd.point(), rnd.direction()), 0.0);
        const Point3D p = rnd.point();
        // The comparison is exact even though the axis passes through an arbitrary point, so a
        // zero angle may leave no rounding residue from moving the axis to the origin and back.
        EXPECT_EQ(r.apply_point(p), p);
    }
}

TEST(Rotation, PreservesLengthsAndFixesTheAxis) {
    Random rnd(12);
    for (int i = 0; i < 2000; ++i) {
        const Axis3D a = axis(rnd.point(), rnd.direction());
        const double angle = rnd.uniform(-10, 10);
        const Transform r = Transform::rotation(a, angle);
        const Point3D c = a.origin;
        // The axis origin is a fixed point, so the matrix and the offset have to cancel there up
        // to rounding.
        EXPECT_TRUE(near(r.apply_point(c), c, 4e-15)) << "angle " << angle;
        // Every point of the axis line stays.
        const Point3D on_axis = c + a.direction * rnd.uniform(-10, 10);
        EXPECT_TRUE(near(r.apply_point(on_axis), on_axis, 1e-14));
        const Point3D p = rnd.point();
        const Point3D q = rnd.point();
        const Point3D rp = r.apply_point(p);
        const Point3D rq = r.apply_point(q);
        EXPECT_NEAR(distance(rp, c), distance(p, c), 4e-14);
        // Checking the distance between two images, and not only the distance to the centre, rules
        // out maps that keep radii but distort the space between points.
        EXPECT_NEAR(distance(rp, rq), distance(p, q), 4e-14);
        const Vector3D v = rnd.vector();
        EXPECT_NEAR(magnitude(r.apply_vector(v)), magnitude(v), 4e-14);
        EXPECT_NEAR(determinant(r), 1.0, 4e-15);
        // Distance from the axis line is kept too.
        const Vector3D off = p - c;
        const Vector3D roff = rp - c;
        // The dot product with the unit direction is the height along the axis. Since the distance
        // to c was shown to be kept above, an unchanged height means that the distance to the axis
        // line is unchanged as well, by Pythagoras.
        EXPECT_NEAR(dot(roff, a.direction), dot(off, a.direction), 4e-14);
    }
}

TEST(Rotation, PositiveAngleTurnsCounterclockwiseAboutDirection) {
    Random rnd(13);
    for (int i = 0; i < 500; ++i) {
        const Axis3D a = axis(rnd.point(), rnd.direction());
        const Transform r = Transform::rotation(a, 0.1);
        const Point3D p = rnd.point();
        // The cross product points the way a counterclockwise turn moves p. With the axis along z
        // and p at (1,0,0) from it, the tangent is (0,1,0). Its length is the distance of p from
        // the axis.
        const Vector3D tangent = cross(a.direction, p - a.origin);
        // Points close to the axis hardly move, so the sign of their displacement could be lost in
        // rounding. At the cutoff the dot product is sin(0.1) * 0.1 * 0.1, about 0.001, which is
        // far above rounding error.
        if (magnitude(tangent) < 0.1) continue;
        EXPECT_GT(dot(r.apply_point(p) - p, tangent), 0.0);
        EXPECT_LT(dot(Transform::rotation(a, -0.1).apply_point(p) - p, tangent), 0.0);
    }
}

TEST(Rotation, FullTurnReturnsTheInput) {
    Random rnd(14);
    for (int i = 0; i < 500; ++i) {
        const Axis3D a = axis(rnd.point(), rnd.direction());
        const Point3D p = rnd.point();
        const Vector3D v = rnd.vector();
        // Doubles cannot hold whole multiples of a full turn exactly, so the matrix is only close
        // to the identity. That is why these checks use a tolerance, unlike the zero-angle test.
        for (double angle : {kTwoPi, -kTwoPi, 2 * kTwoPi}) {
            const Transform r = Transform::rotation(a, angle);
            EXPECT_TRUE(near(r.apply_point(p), p, 1e-13));
            EXPECT_TRUE(near(r.apply_vector(v), v, 1e-13));
        }
        // Four quarter turns composed come back too.
        const Transform q = Transform::rotation(a, 1.5707963267948966);
        EXPECT_TRUE(near(q.then(q).then(q).then(q).apply_point(p), p, 1e-13));
    }
}

// ---------------------------------------------------------------------------
// Mirrors, scaling and translation.

TEST(MirrorAxis, FixesTheAxisAndFlipsAcrossIt) {
    Random rnd(21);
    for (int i = 0; i < 1000; ++i) {
        const Axis3D a = axis(rnd.point(), rnd.direction());
        const Transform m = Transform::mirror_axis(a);
        const Point3D on_axis = a.origin + a.direction * rnd.uniform(-10, 10);
        EXPECT_TRUE(near(m.apply_point(on_axis), on_axis, 1e-14));
        const Point3D p = rnd.point();
        // Projects p onto the axis line, which works because the direction has unit length. For
        // the z axis and p = (1,2,3) the foot is (0,0,3), and the expected image is (-1,-2,3).
        const Point3D foot = a.origin + a.direction * dot(p - a.origin, a.direction);
        const Point3D image = m.apply_point(p);
        // Same distance r, opposite side.
        EXPECT_TRUE(near(image, foot - (p - foot), 1e-13));
        // The determinant is +1 and not -1: mirroring across a line in space is a half turn about
        // it, so it keeps orientation.
        EXPECT_NEAR(determinant(m), 1.0, 4e-15);
    }
}

TEST(MirrorPoint, MapsToTheOppositePoint) {
    const Point3D c{1, -2, 0.5};
    const Transform m = Transform::mirror_point(c);
    // These are the six entries off the diagonal. A zero multiplied by -1 is a negative zero,
    // which compares equal to 0.0, so the sign bit has to be tested separately.
    for (int k : {1, 2, 3, 5, 6, 7}) EXPECT_TRUE(std::signbit(m.matrix[k]) && m.matrix[k] == 0.0) << k;
    Random rnd(22);
    for (int i = 0; i < 200; ++i) {
        const Point3D p = rnd.point();
        // Exact equality is possible because doubling a coordinate loses nothing and each result
        // then takes a single rounded subtraction. The extra parentheses keep the commas inside
        // the braces from splitting the macro arguments.
        EXPECT_EQ(m.apply_point(p), (Point3D{2 * c.x - p.x, 2 * c.y - p.y, 2 * c.z - p.z}));
    }
    // The centre maps to 2c - c, which is c again without rounding.
    EXPECT_EQ(m.apply_point(c), c);
}

TEST(MirrorPlane, FixesThePlaneAndFlipsTheNormal) {
    Random rnd(23);
    for (int i = 0; i < 1000; ++i) {
        const Frame3D f = *Frame3D::from_z(rnd.point(), rnd.direction());
        const Transform m = Transform::mirror_plane(f);
        // Combining the two in-plane directions of the frame from its origin reaches arbitrary
        // points of the mirror plane.
        const Point3D in_plane = f.origin + f.x_direction * rnd.uniform(-10, 10) + f.y_direction * rnd.uniform(-10, 10);
        EXPECT_TRUE(near(m.apply_point(in_plane), in_plane, 1e-13));
        const double h = rnd.uniform(-10, 10);
        // A point at signed height h over the plane must land at height -h over the same foot.
        // Testing both signs of h covers the two sides.
        EXPECT_TRUE(near(m.apply_point(in_plane + f.z_direction * h), in_plane - f.z_direction * h, 1e-13));
        EXPECT_NEAR(determinant(m), -1.0, 4e-15);
    }
}

TEST(Scaling, MatrixOffsetAndAction) {
    // The offset is c * (1 - f), which keeps the centre fixed. Here it is (1,2,3) * (1 - 3) =
    // (-2,-4,-6).
    const Transform s = Transform::scaling({1, 2, 3}, 3.0);
    EXPECT_EQ(s.matrix, (std::array<double, 9>{3, 0, 0, 0, 3, 0, 0, 0, 3}));
    EXPECT_EQ(s.offset, (std::array<double, 3>{-2, -4, -6}));
    // Off-diagonal entries are 0 * f: negative zeros for a negative factor.
    const Transform n = Transform::scaling({0, 0, 0}, -2.0);
    for (int k : {1, 2, 3, 5, 6, 7}) EXPECT_TRUE(std::signbit(n.matrix[k]) && n.matrix[k] == 0.0) << k;
    Random rnd(24);
    for (int i = 0; i < 500; ++i) {
        const Point3D c = rnd.point();
        const double f = rnd.uniform(-4, 4);
        const Point3D p = rnd.point();
        // The factor is drawn from both signs, so this formula also covers maps that send p
        // through the centre to the far side.
        EXPECT_TRUE(near(Transform::scaling(c, f).apply_point(p), c + (p - c) * f, 1e-13));
        EXPECT_TRUE(near(Transform::scaling(c, f).apply_point(c), c, 1e-14));
    }
}

TEST(Scaling, NonFiniteFactorBuildsWithoutComplaint) {
    // scaling returns a plain Transform with no way to report an error. A NaN factor spreads to
    // every entry, because 0 * NaN is NaN too, and is rejected only when the map is applied to a
    // frame.
    const Transform s = Transform::scaling({1, 2, 3}, kNaN);
    for (double m : s.matrix) EXPECT_TRUE(std::isnan(m));
    for (double t : s.offset) EXPECT_TRUE(std::isnan(t));
    const Transform i = Transform::scaling({0, 0, 0}, kInf);
    EXPECT_EQ(i.matrix[0], kInf);
    EXPECT_TRUE(std::isnan(i.matrix[1]));  // 0 * inf
}

TEST(Translation, LeavesVectorsUnchanged) {
    Random rnd(25);
    const Transform t = Transform::translation({1, -2, 3});
    EXPECT_EQ(t.apply_point({0, 0, 0}), (Point3D{1, -2, 3}));
    for (int i = 0; i < 200; ++i) {
        const Vector3D v = rnd.vector(1e6);
        // Vectors are differences of points, so the offset must not reach them. Exact equality
        // would expose even a small part of it.
        EXPECT_EQ(t.apply_vector(v), v);
        EXPECT_EQ(Transform::translation(rnd.vector()).apply_vector(v), v);
    }
    EXPECT_EQ(Transform::identity().apply_point({4, 5, 6}), (Point3D{4, 5, 6}));
}

// ---------------------------------------------------------------------------
// Composition.

TEST(Then, EqualsApplyingOneAfterTheOther) {
    Random rnd(31);
    for (int i = 0; i < 3000; ++i) {
        const Sample a = random_similarity(rnd);
        const Sample b = random_similarity(rnd);
        // a.then(b) applies a first and b second, the reverse of the order in which matrix
        // products are usually written.
        const Transform ab = a.t.then(b.t);
        const Point3D p = rnd.point();
        const Point3D expected = b.t.apply_point(a.t.apply_point(p));
        // The tolerance grows with the size of the result, since two scalings can enlarge it up to
        // 16 times. The added 1 keeps the tolerance usable near the origin: a length of 99 allows
        // 1e-10.
        EXPECT_TRUE(near(ab.apply_point(p), expected, 1e-12 * (1 + magnitude(expected - Point3D{}))))
            << a.what << " then " << b.what;
        const Vector3D v = rnd.vector();
        const Vector3D ev = b.t.apply_vector(a.t.apply_vector(v));
        EXPECT_TRUE(near(ab.apply_vector(v), ev, 1e-12 * (1 + magnitude(ev)))) << a.what << " then " << b.what;
    }
}

TEST(Then, OrderMatters) {
    const Transform tr = Transform::translation({1, 0, 0});
    const Transform rot = Transform::rotation(axis({0, 0, 0}, {0, 0, 1}), 1.5707963267948966);
    const Point3D p{0, 0, 0};
    // Translate then rotate: (1,0,0) -> (0,1,0). Rotate then translate: (1,0,0).
    EXPECT_TRUE(near(tr.then(rot).apply_point(p), {0, 1, 0}, 1e-15));
    EXPECT_TRUE(near(rot.then(tr).apply_point(p), {1, 0, 0}, 1e-15));
    // Both compositions have the same linear part and differ only in their offsets, about (0,1,0)
    // against (1,0,0), so equality must take the offset into account.
    EXPECT_NE(tr.then(rot), rot.then(tr));
}

TEST(Then, IdentityFirstGivesTheTransformExactly) {
    Random rnd(32);
    for (int i = 0; i < 500; ++i) {
        const Sample s = random_similarity(rnd);
        // Composing with the identity on either side multiplies only by 0 and 1 and adds zeros, so
        // no rounding is allowed here.
        EXPECT_EQ(Transform::identity().then(s.t), s.t) << s.what;
        EXPECT_EQ(s.t.then(Transform::identity()), s.t) << s.what;
    }
}

// ---------------------------------------------------------------------------
// apply_frame.

TEST(ApplyFrame, ScalingByTwoKeepsDirections) {
    Random rnd(41);
    for (int i = 0; i < 300; ++i) {
        const Frame3D f = *Frame3D::make(rnd.point(), rnd.direction(), rnd.direction());
        const Point3D c = rnd.point();
        const auto r = Transform::scaling(c, 2.0).apply_frame(f);
        ASSERT_TRUE(r.has_value());
        // Success gives a pair of the new frame and the scale. The directions are returned with
        // unit length, so the length factor survives only in the second member.
        const auto& [g, scale] = *r;
        EXPECT_NEAR(scale, 2.0, 1e-15);
        EXPECT_TRUE(is_right_handed_unit(g));
        EXPECT_TRUE(near(g.origin, c + (f.origin - c) * 2.0, 1e-13));
        EXPECT_TRUE(near(g.x_direction, f.x_direction, 1e-15));
        EXPECT_TRUE(near(g.y_direction, f.y_direction, 1e-15));
        EXPECT_TRUE(near(g.z_direction, f.z_direction, 1e-15));
    }
    const auto w = Transform::scaling({0, 0, 0}, 2.0).apply_frame(Frame3D::world());
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->second, 2.0);
    // With axis-aligned input each step is exact: the mapped x is (2,0,0), its length is 2, and
    // dividing gives (1,0,0) again.
    EXPECT_EQ(w->first, Frame3D::world());
}

TEST(ApplyFrame, ScalingByMinusOneReversesXAndZ) {
    Random rnd(42);
    for (int i = 0; i < 300; ++i) {
        const Frame3D f = *Frame3D::make(rnd.point(), rnd.direction(), rnd.direction());
        const auto r = Transform::scaling(rnd.point(), -1.0).apply_frame(f);
        ASSERT_TRUE(r.has_value());
        const auto& [g, scale] = *r;
        EXPECT_NEAR(scale, 1.0, 1e-15);
        EXPECT_TRUE(is_right_handed_unit(g));
        EXPECT_TRUE(near(g.x_direction, -f.x_direction, 1e-15));
        // The mapped y would be -y, but a right-handed frame needs y = z cross x. With both z and
        // x reversed, (-z) cross (-x) is the old y.
        EXPECT_TRUE(near(g.y_direction, f.y_direction, 1e-15));
        EXPECT_TRUE(near(g.z_direction, -f.z_direction, 1e-15));
    }
    const auto w = Transform::scaling({0, 0, 0}, -1.0).apply_frame(Frame3D::world());
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->second, 1.0);
    EXPECT_EQ(w->first.x_direction, (Vector3D{-1, 0, 0}));
    EXPECT_EQ(w->first.y_direction, (Vector3D{0, 1, 0}));
    EXPECT_EQ(w->first.z_direction, (Vector3D{0, 0, -1}));
}

TEST(ApplyFrame, MirrorsRebuildARightHandedFrame) {
    Random rnd(43);
    for (int i = 0; i < 1000; ++i) {
        const Frame3D f = *Frame3D::make(rnd.point(), rnd.direction(), rnd.direction());
        const Frame3D plane = *Frame3D::from_z(rnd.point(), rnd.direction());
        // The flag says whether the map reverses orientation, and so whether y of the new frame is
        // opposite to the mapped y. The axis mirror is a half turn and does not.
        struct Case {
            const char* what;
            Transform t;
            bool reverses;
        };
        const Case cases[] = {
            {"mirror_plane", Transform::mirror_plane(plane), true},
            {"mirror_point", Transform::mirror_point(rnd.point()), true},
            {"mirror_axis", Transform::mirror_axis(axis(rnd.point(), rnd.direction())), false},
        };
        for (const Case& c : cases) {
            const auto r = c.t.apply_frame(f);
            ASSERT_TRUE(r.has_value()) << c.what;
            const auto& [g, scale] = *r;
            EXPECT_NEAR(scale, 1.0, 1e-15) << c.what;
            EXPECT_TRUE(is_right_handed_unit(g)) << c.what;
            // Zero tolerance: the origin must be what apply_point gives, not a value computed some
            // other way.
            EXPECT_TRUE(near(g.origin, c.t.apply_point(f.origin), 0.0)) << c.what;
            EXPECT_TRUE(near(g.x_direction, c.t.apply_vector(f.x_direction), 1e-14)) << c.what;
            EXPECT_TRUE(near(g.z_direction, c.t.apply_vector(f.z_direction), 1e-14)) << c.what;
            // x and z follow the map directly, while y has to restore right-handedness. Mirroring
            // the world frame in its xy plane keeps x and y but reverses z, so the new y is
            // (0,0,-1) cross (1,0,0) = (0,-1,0).
            const Vector3D my = c.t.apply_vector(f.y_direction);
            EXPECT_TRUE(near(g.y_direction, c.reverses ? -my : my, 1e-14)) << c.what;
        }
    }
}

TEST(ApplyFrame, RandomSimilaritiesGiveUnitFramesAndTheirScale) {
    Random rnd(44);
    for (int i = 0; i < 3000; ++i) {
        const Sample a = random_similarity(rnd);
        const Sample b = random_similarity(rnd);
        const Transform t = a.t.then(b.t);
        // Length factors multiply under composition. With each one between 0.25 and 4, the product
        // stays between 0.0625 and 16, and the scale is therefore compared with a relative
        // tolerance.
        const double factor = a.factor * b.factor;
        const Frame3D f = *Frame3D::make(rnd.point(), rnd.direction(), rnd.direction());
        const auto r = t.apply_frame(f);
        ASSERT_TRUE(r.has_value()) << a.what << " then " << b.what;
        const auto& [g, scale] = *r;
        EXPECT_TRUE(is_right_handed_unit(g)) << a.what << " then " << b.what;
        EXPECT_NEAR(scale, factor, 1e-14 * factor) << a.what << " then " << b.what;
        EXPECT_EQ(g.origin, t.apply_point(f.origin));
        EXPECT_TRUE(near(g.z_direction * factor, t.apply_vector(f.z_direction), 1e-13));
        // Orientation follows the sign of the determinant.
        const Vector3D my = t.apply_vector(f.y_direction);
        // The determinant is plus or minus the factor cubed. Even the smallest factor, 0.0625,
        // gives about 0.00024, so rounding cannot change the sign.
        const double sign = determinant(t) > 0 ? 1.0 : -1.0;
        EXPECT_TRUE(near(g.y_direction * factor, my * sign, 1e-13)) << a.what << " then " << b.what;
    }
}

// The label becomes part of the test name, so it must be unique among the rows and use only
// letters, digits and underscores.
struct FrameFailRow {
    const char* label;
    Transform t;
    FE error;
};

class ApplyFrameFails : public ::testing::TestWithParam<FrameFailRow> {};

TEST_P(ApplyFrameFails, Row) {
    const FrameFailRow& r = GetParam();
    // Each row runs on an axis-aligned frame and on a tilted one away from the origin, since the
    // error must depend on the map and not on convenient zeros in the frame.
    for (const Frame3D& f : {Frame3D::world(), *Frame3D::make({1, 2, 3}, {1, 1, 1}, {0, 1, 0})}) {
        const auto g = r.t.apply_frame(f);
        ASSERT_FALSE(g.has_value());
        EXPECT_EQ(g.error(), r.error);
    }
}

// A factor of 0 sends each direction to zero but keeps the origin finite, at the centre, so the
// direction check is the one that fails. An infinite factor also yields NaN through 0 * inf. The
// infinite translation leaves the directions intact and fails through the origin alone.
INSTANTIATE_TEST_SUITE_P(
    Rows, ApplyFrameFails,
    ::testing::Values(FrameFailRow{"scale_zero", Transform::scaling({1, 2, 3}, 0.0), FE::NullDirection},
                      FrameFailRow{"scale_zero_about_origin", Transform::scaling({0, 0, 0}, 0.0), FE::NullDirection},
                      FrameFailRow{"scale_nan", Transform::scaling({1, 2, 3}, kNaN), FE::NonFinite},
                      FrameFailRow{"scale_inf", Transform::scaling({0, 0, 0}, kInf), FE::NonFinite},
                      FrameFailRow{"translate_inf", Transform::translation({0, kInf, 0}), FE::NonFinite},
                      // Origin is tested first: a collapsed map with a NaN offset is NonFinite.
                      FrameFailRow{"collapse_then_nan_offset",
                                   Transform::scaling({0, 0, 0}, 0.0).then(Transform::translation({kNaN, 0, 0})),
                                   FE::NonFinite}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(ApplyFrame, TinyScalingBelowTheZeroRuleFails) {
    // Mapped z of squared length 1e-310: zero by the rule, although the map is a
    // valid scaling.
    const auto g = Transform::scaling({0, 0, 0}, 1e-155).apply_frame(Frame3D::world());
    ASSERT_FALSE(g.has_value());
    EXPECT_EQ(g.error(), FE::NullDirection);
    // Just over the limit: 1.5e-154 squared is 2.25e-308, slightly above 2^-1022, which is about
    // 2.225e-308. The frame is then accepted and its directions are brought back to unit length.
    const auto ok = Transform::scaling({0, 0, 0}, 1.5e-154).apply_frame(Frame3D::world());
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->first, Frame3D::world());
}

}  // namespace
}  // namespace tavrilon

namespace tavrilon {
namespace {

// A scale whose mapped x direction has an overflowing squared length is still
// measured as the finite factor it is.
TEST(ApplyFrame, HugeScalingKeepsAFiniteScale) {
    // Squaring 1e200 would give 1e400, beyond the largest double of about 1.8e308, while the
    // factor itself is finite. The negative factor checks that the scale is still reported as
    // positive.
    for (const double factor : {1e200, -1e200, 1.5e300}) {
        const auto mapped = Transform::scaling({0, 0, 0}, factor).apply_frame(Frame3D::world());
        ASSERT_TRUE(mapped.has_value()) << factor;
        EXPECT_EQ(mapped->second, std::fabs(factor));
        // Holds for the negative factor too, since x and z are both reversed and their cross
        // product keeps y.
        EXPECT_EQ(mapped->first.y_direction, (Vector3D{0, 1, 0}));
    }
    // Ordinary scales keep the plain formula's bits.
    const auto two = Transform::scaling({1, 2, 3}, 2.0).apply_frame(Frame3D::world());
    EXPECT_EQ(two->second, 2.0);
}

}  // namespace
}  // namespace tavrilon
