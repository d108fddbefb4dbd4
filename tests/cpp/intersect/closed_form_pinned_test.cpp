// Three closed-form intersections on many seeded random configurations,
// folded into digests of the bit patterns of their results and pinned: the
// fast paths of plane with cylinder, line with torus and the conic pairs must
// give exactly what the plain computation gives. The digests hold for the
// platform's libm the suite runs on; a legitimate change of results re-pins
// them.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <variant>

#include "intersect/conic_conic.hpp"
#include "intersect/line_torus.hpp"
#include "intersect/plane_surface.hpp"

namespace tavrilon {
namespace {

// FNV-1a over the bytes of each value.
class Digest {
public:
    // Takes the low byte first by shifting, so the digest does not depend on the machine's byte
    // order. The product wraps modulo 2^64, and since each step builds on the last, the order of
    // the calls counts as much as the values.
    void add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h_ ^= (v >> (8 * i)) & 0xffu;
            h_ *= 1099511628211ull;
        }
    }
    // Hashes the bits, not the value, so a change in the last place or from 0.0 to -0.0 shows.
    // Callers cast indices and counts to std::uint64_t because other integer types can be
    // ambiguous between this overload and the one above.
    void add(double x) { add(std::bit_cast<std::uint64_t>(x)); }
    void add(Point3D p) {
        add(p.x);
        add(p.y);
        add(p.z);
    }
    void add(Vector3D v) {
        add(v.x);
        add(v.y);
        add(v.z);
    }
    // The axis directions count too: the same circle described from another starting direction
    // gives another digest.
    void add(const Frame3D& f) {
        add(f.origin);
        add(f.x_direction);
        add(f.y_direction);
        add(f.z_direction);
    }
    void add(const Line3D& l) {
        add(l.origin());
        add(l.direction());
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 1469598103934665603ull;
};

// Every draw is a statement of its own: the order in which a compiler
// evaluates the arguments of one call is unspecified, and the inputs must not
// depend on the compiler.
class Source {
public:
    explicit Source(std::uint64_t seed) : rng_(seed) {}
    // A fresh distribution per draw carries nothing over from earlier draws; the engine is the
    // only state.
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    // The braces matter: the elements of a braced list are evaluated from left to right, whereas
    // the arguments of a parenthesised call are not ordered.
    Vector3D vector() { return {uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)}; }
    Point3D point(double s) { return {uniform(-s, s), uniform(-s, s), uniform(-s, s)}; }

private:
    std::mt19937_64 rng_;
};

// Part of what is pinned: another count changes all three digests.
constexpr int kCases = 20000;

TEST(ClosedFormPinned, PlaneCylinder) {
    Source src(4242);
    Digest digest;
    const Tolerance tol{};
    for (int i = 0; i < kCases; ++i) {
        const Vector3D n = src.vector();
        Vector3D d = src.vector();
        if (i % 5 == 1) d = n + 1e-9 * src.vector();                          // nearly perpendicular plane
        if (i % 5 == 2) {  // nearly parallel plane
            // Drawn in its own statement because the operands of the + below may be evaluated in
            // either order. The cross product is perpendicular to n, so the cylinder's axis lies
            // in the plane but for the tiny tilt.
            const Vector3D tilt = src.vector();
            d = cross(n, src.vector()) + 1e-13 * tilt;
        }
        const auto plane = Plane::make(src.point(3), n);
        // A radius of 0 takes no draw, so editing this condition shifts the inputs of all later
        // cases.
        const double radius = i % 11 == 0 ? 0.0 : src.uniform(0.01, 3);
        const auto cylinder = Cylinder::make(src.point(3), d, radius);
        // All draws of the case are done by now, so a refused shape does not disturb the cases
        // after it.
        if (!plane || !cylinder) continue;
        const auto r = intersect(*plane, *cylinder, tol);
        // The index goes in for every result, and kinds without a branch below add nothing else.
        // Reordering the alternatives of the result type therefore changes the digest.
        digest.add(static_cast<std::uint64_t>(r.index()));
        if (const auto* e = std::get_if<isect::Ellipse>(&r)) {
            digest.add(e->ellipse.frame());
            digest.add(e->ellipse.major_radius());
            digest.add(e->ellipse.minor_radius());
        } else if (const auto* c = std::get_if<isect::Circle>(&r)) {
            digest.add(c->circle.frame());
            digest.add(c->circle.radius());
        } else if (const auto* l = std::get_if<isect::TwoLines>(&r)) {
            digest.add(l->first);
            digest.add(l->second);
        } else if (const auto* t = std::get_if<isect::TangentLine>(&r)) {
            digest.add(t->line);
        }
    }
    EXPECT_EQ(digest.value(), 0x3287cc68dc52a851ull);
}

TEST(ClosedFormPinned, LineTorus) {
    Source src(5151);
    Digest digest;
    const Tolerance tol{};
    for (int i = 0; i < kCases; ++i) {
        const double minor = src.uniform(0.1, 2);
        // The major radius may be the smaller one, say 0.5 against a minor radius of 2, so spindle
        // tori are covered as well.
        const double major = src.uniform(0.5, 4);
        const Vector3D axis = src.vector();
        const auto torus = Torus::make(src.point(2), axis, major, minor);
        // Unlike in the plane and cylinder test, draws still follow here, so a change in which
        // tori are accepted alters every later input.
        if (!torus) continue;
        const Frame3D& f = torus->frame();
        // Drawn even when a special case below replaces them.
        Point3D o = src.point(6);
        Vector3D dir = src.vector();
        if (i % 3 == 0) {  // through the hole, nearly in the equator
            const double z = src.uniform(-0.1, 0.1);
            const double y = src.uniform(-1, 1);
            // Starts 10 back along x, outside the torus, whose outer radius stays below 4 + 2 = 6,
            // and heads across it.
            o = f.origin + (-10.0 * f.x_direction + y * f.y_direction + z * f.z_direction);
            dir = f.x_direction + 0.01 * src.vector();
        }
        // Overrides the case above where both apply, as at i = 15. The line starts on the outer
        // equator and runs along its tangent. Being built from the torus's own frame, it also
        // depends on the x direction that frame has.
        if (i % 7 == 1) {  // tangent to the outer equator
            o = f.origin + (torus->major_radius() + torus->minor_radius()) * f.y_direction;
            dir = f.x_direction;
        }
        // The line lies in the plane resting on the tube and crosses the axis, so it touches the
        // torus at two points, the major radius to either side.
        if (i % 7 == 2) {  // along the top circle
            o = f.origin + torus->minor_radius() * f.z_direction;
            dir = f.x_direction;
        }
        const auto line = Line3D::make(o, dir);
        if (!line) continue;
        const auto r = intersect(*line, *torus, tol);
        digest.add(static_cast<std::uint64_t>(r.index()));
        if (const auto* h = std::get_if<isect::Hits<LineTorusHit>>(&r)) {
            // The number of hits comes before the hits, which are hashed in the order returned, so
            // reordering them changes the digest.
            digest.add(static_cast<std::uint64_t>(h->hits.size()));
            for (const LineTorusHit& x : h->hits) {
                digest.add(x.u);
                digest.add(x.v);
                digest.add(x.t);
                digest.add(x.point);
                digest.add(static_cast<std::uint64_t>(x.multiplicity));
            }
        }
    }
    EXPECT_EQ(digest.value(), 0xd78bf81676eda117ull);
}

TEST(ClosedFormPinned, ConicPairs) {
    Source src(6060);
    Digest digest;
    const Tolerance tol{};
    const auto add = [&digest](const CurveCurveIntersection& r) {
        digest.add(static_cast<std::uint64_t>(r.index()));
        if (const auto* h = std::get_if<isect::Hits<CurveCurveHit>>(&r)) {
            digest.add(static_cast<std::uint64_t>(h->hits.size()));
            for (const CurveCurveHit& x : h->hits) {
                digest.add(x.first);
                digest.add(x.point);
                digest.add(x.second);
                digest.add(static_cast<std::uint64_t>(x.multiplicity));
            }
        }
    };
    // A quarter of the cases, as each one makes up to eleven intersections.
    for (int i = 0; i < kCases / 4; ++i) {
        const Point3D c0 = src.point(2);
        const Vector3D n = src.vector();
        const double radius = src.uniform(0.2, 3);
        // Every fourth circle shares its centre with the other conics; the rest are moved by up to
        // 0.3 per coordinate.
        const Vector3D offset = i % 4 == 0 ? Vector3D{0, 0, 0} : 0.3 * src.vector();
        const auto circle = Circle3D::make(c0 + offset, n, radius);
        // Drawn before the call below, which may draw the normal, so that the two draws have a
        // fixed order.
        const Vector3D x_direction = src.vector();
        // Every third frame takes the circle's normal, giving parallel planes. Together with the
        // zero offset, every twelfth case is concentric in one plane.
        const auto frame = Frame3D::make(c0, i % 3 == 0 ? n : src.vector(), x_direction);
        if (!circle || !frame) continue;
        const double major = src.uniform(0.3, 3);
        // The factor of at most 1 keeps minor from exceeding major.
        const double minor = major * src.uniform(0.05, 1);
        const auto ellipse = Ellipse3D::from_frame(*frame, major, minor);
        const auto parabola = Parabola3D::from_frame(*frame, src.uniform(0.1, 2));
        const auto hyperbola = Hyperbola3D::from_frame(*frame, major, minor);
        if (!ellipse || !parabola || !hyperbola) continue;
        // Pairs with the circle run in both argument orders, since the order decides which curve
        // the first parameter belongs to.
        add(intersect(*circle, *ellipse, tol));
        add(intersect(*ellipse, *circle, tol));
        add(intersect(*circle, *parabola, tol));
        add(intersect(*circle, *hyperbola, tol));
        add(intersect(*parabola, *circle, tol));
        add(intersect(*hyperbola, *circle, tol));
        // Moved within the plane of the first frame and turned about the same normal, so the pairs
        // below are all coplanar.
        const auto shifted = Frame3D::make(frame->origin + 0.4 * frame->x_direction, frame->z_direction, src.vector());
        // The six results above are already in the digest when a case stops here.
        if (!shifted) continue;
        const auto other = Ellipse3D::from_frame(*shifted, major * 1.2, minor);
        if (!other) continue;
        add(intersect(*ellipse, *other, tol));
        add(intersect(*other, *parabola, tol));
        add(intersect(*other, *hyperbola, tol));
        add(intersect(*parabola, *hyperbola, tol));
        add(intersect(*hyperbola, *parabola, tol));
    }
    // One differing bit in any result changes this value, and the digest does not tell which pair
    // or case it came from.
    EXPECT_EQ(digest.value(), 0x177e1d60234f1b81ull);
}

}  // namespace
}  // namespace tavrilon
