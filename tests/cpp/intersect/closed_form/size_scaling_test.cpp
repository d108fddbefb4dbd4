// Closed-form pairs of every solver whose equations are taken in units of the
// shapes' size: scaled by k (lengths and the confusion alike) they answer the
// kind they answer at unit size, for k from 2^-20 to 2^26 and 1e8 and at
// confusions of 1e-7 and 1e-2 of the size.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "intersect/closed_form/conic_conic.hpp"
#include "intersect/closed_form/conic_surface.hpp"
#include "intersect/closed_form/line_conic.hpp"
#include "intersect/closed_form/line_torus.hpp"
#include "intersect/closed_form/torus_surface.hpp"
#include "intersect_support.hpp"

namespace tavrilon::itest {
namespace {

struct ScaledPair {
    const char* name;
    std::string_view kind;  // at every scale and confusion of the table
    // Builds both shapes afresh at size k and returns the kind word as a view, which must
    // therefore refer to storage that outlives the shapes and the result.
    std::function<std::string_view(double k, const Tolerance&)> run;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const ScaledPair& pair, std::ostream* os) { *os << pair.name; }

const Vector3D X = V(1, 0, 0);
const Vector3D Y = V(0, 1, 0);
const Vector3D Z = V(0, 0, 1);

// Scales a point given at unit size. Radii and semi-axes are multiplied by k in the rows
// themselves; directions and angles are not scaled.
Point3D at(double k, double x, double y, double z) { return P(k * x, k * y, k * z); }

const ScaledPair kPairs[] = {
    {"line_through_an_ellipse", "points",
     [](double k, const Tolerance& t) {
         return kind_of(intersect(line(at(k, 0, 0, 0), X), ellipse(at(k, 0, 0, 0), Z, X, k, 0.5 * k), t));
     }},
    {"line_touching_a_hyperbola", "tangent",
     [](double k, const Tolerance& t) {
         // The line x = k is the tangent at the hyperbola's vertex (k, 0, 0); it starts k below
         // it, so the touch is not at the line's origin.
         return kind_of(intersect(line(at(k, 1, -1, 0), Y), hyperbola(at(k, 0, 0, 0), Z, X, k, k), t));
     }},
    {"circle_across_a_plane", "hits",
     [](double k, const Tolerance& t) {
         return kind_of(intersect(circle(at(k, 0, 0, 0), Z, k), plane(at(k, 0, 0, 0), X), t));
     }},
    {"parabola_across_a_plane", "hits",
     [](double k, const Tolerance& t) {
         return kind_of(intersect(parabola(at(k, 0, 0, 0), Z, X, 0.25 * k), plane(at(k, 1, 0, 0), X), t));
     }},
    {"hyperbola_across_a_plane", "hits",
     [](double k, const Tolerance& t) {
         return kind_of(intersect(hyperbola(at(k, 0, 0, 0), Z, X, k, k), plane(at(k, 2, 0, 0), X), t));
     }},
    {"ellipse_touching_a_cylinder_inside", "hits",
     [](double k, const Tolerance& t) {
         // The ellipse reaches the cylinder only at the ends of its minor axis, (0, ±k, 0), and is
         // outside it elsewhere.
         return kind_of(intersect(ellipse(at(k, 0, 0, 0), Z, X, 2 * k, k), cylinder(at(k, 0, 0, 0), Z, k), t));
     }},
    {"parabola_through_a_sphere", "hits",
     [](double k, const Tolerance& t) {
         return kind_of(intersect(parabola(at(k, 0, 0, 0), Z, X, 0.25 * k), sphere(at(k, 0, 0, 0), k), t));
     }},
    {"hyperbola_across_a_cone", "hits",
     [](double k, const Tolerance& t) {
         // In the plane z = 0 the cone has radius k, so the hyperbola meets it at the vertex (k,
         // 0, 0).
         return kind_of(intersect(hyperbola(at(k, 0, 0, 0), Z, X, k, k), cone(at(k, 0, 0, 0), Z, kPi / 4, k), t));
     }},
    {"circle_across_an_ellipse", "hits",
     [](double k, const Tolerance& t) {
         // The radius 1.5k lies between the semi-axes k and 2k, which gives four crossings.
         return kind_of(intersect(circle(at(k, 0, 0, 0), Z, 1.5 * k), ellipse(at(k, 0, 0, 0), Z, X, 2 * k, k), t));
     }},
    {"parabola_across_a_hyperbola", "hits",
     [](double k, const Tolerance& t) {
         return kind_of(intersect(parabola(at(k, 0, 0, 0), Z, X, 0.25 * k), hyperbola(at(k, 0, 0, 0), Z, X, k, k), t));
     }},
    {"line_through_a_torus", "hits",
     [](double k, const Tolerance& t) {
         // The tube spans radii k to 3k, so the line from x = -5k crosses it at x = -3k, -k, k and
         // 3k.
         return kind_of(intersect(line(at(k, -5, 0, 0), X), torus(at(k, 0, 0, 0), Z, 2 * k, k), t));
     }},
    {"tori_a_tube_radius_apart", "two_circles",
     [](double k, const Tolerance& t) {
         // The tube circles, both of radius k with centres k apart, cross at height 0.5k, at radii
         // 2k ± 0.866k.
         return kind_of(intersect(torus(at(k, 0, 0, 0), Z, 2 * k, k), torus(at(k, 0, 0, 1), Z, 2 * k, k), t));
     }},
    {"tori_two_tube_radii_apart", "tangent_circle",
     [](double k, const Tolerance& t) {
         return kind_of(intersect(torus(at(k, 0, 0, 0), Z, 2 * k, k), torus(at(k, 0, 0, 2), Z, 2 * k, k), t));
     }},
    {"spindle_torus_and_a_sphere", "circle",
     [](double k, const Tolerance& t) {
         // With k = 1, the tube circle and the sphere's outline cross at radius 0.463, height
         // 1.927, and again at radius -0.863, beyond the axis; the row expects a single circle.
         return kind_of(intersect(torus(at(k, 0, 0, 0), Z, k, 2 * k), sphere(at(k, 0, 0, 0.5), 1.5 * k), t));
     }},
};

class SizeScaling : public testing::TestWithParam<ScaledPair> {};

TEST_P(SizeScaling, AnswersTheKindOfUnitSize) {
    const ScaledPair& pair = GetParam();
    // Powers of two scale the coordinates without changing their significands; 1e8 is not one, so
    // it also covers a size with different digits.
    for (const double k : {0x1p-20, 1.0, 0x1p13, 0x1p26, 1e8}) {
        for (const double relative : {1e-7, 1e-2}) {
            // Only the confusion is a length and grows with k, up to 1e6 at k = 1e8; the other
            // tolerances keep their defaults.
            const Tolerance t{.confusion = relative * k};
            EXPECT_EQ(pair.run(k, t), pair.kind) << "size " << k << ", confusion " << t.confusion;
        }
    }
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pairs, SizeScaling, testing::ValuesIn(kPairs),
                         [](const testing::TestParamInfo<ScaledPair>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tavrilon::itest
