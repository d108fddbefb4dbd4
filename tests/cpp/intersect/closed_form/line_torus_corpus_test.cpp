// A line with a torus over a seeded corpus against the straightforward
// reference (the quartic through the general touching-roots solver, every
// question answered by the torus's own point test): the same kind of result,
// the same number of hits with the same multiplicities, each hit within the
// confusion distance of the reference's in parameter and in space, and on
// the torus by its implicit distance. Families: any line, lines through the
// hole, in the equator plane, along and beside the axis, and lines tangent
// to the outer equator, the top circle and the inner equator, moved off by
// 1e-14 to 1e-9 of the size either way; scales from 1e-6 to 1e6, with the
// default confusion distance and one proportional to the scale. The tallies
// printed count the cases the short path took and the hits that differ from
// the reference's at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

#include "intersect/closed_form/line_torus.hpp"
#include "intersect_support.hpp"
#include "line_torus_reference.hpp"
#include "math/monic_quartic.hpp"
#include "param_name.hpp"
#include "sample_source.hpp"

#ifndef TAVRILON_LINE_TORUS_CORPUS_CASES
#define TAVRILON_LINE_TORUS_CORPUS_CASES 400
#endif

namespace tavrilon {
namespace {

using testing_support::SampleSource;

struct Shape {
    Torus torus;
    std::optional<Line3D> line;
};

std::optional<Line3D> made(Point3D o, Vector3D d) {
    const auto l = Line3D::make(o, d);
    return l ? std::optional(*l) : std::nullopt;
}

// An offset of 1e-14 .. 1e-9 of the size, either way, or none.
double nudge(SampleSource& s, double size) {
    if (s.chance(0.1)) return 0.0;
    const double sign = s.chance(0.5) ? 1.0 : -1.0;
    return sign * size * std::pow(10.0, s.uniform(-14.0, -9.0));
}

using LineMaker = std::optional<Line3D> (*)(SampleSource&, const Torus&, double size);

struct Family {
    std::string name;
    LineMaker line;
    friend void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }
};

const Family FAMILIES[] = {
    {"random", [](SampleSource& s, const Torus& t,
                  double size) { return made(t.frame().origin + size * (s.point(3.0) - Point3D{}), s.vector(1.0)); }},
    {"through_the_hole",
     [](SampleSource& s, const Torus& t, double size) {
         const Frame3D& f = t.frame();
         const Vector3D off = (-10.0 * f.x_direction + s.uniform(-1, 1) * f.y_direction +
                               s.uniform(-0.1, 0.1) * f.z_direction);
         return made(f.origin + size * off, f.x_direction + 0.01 * s.vector(1.0));
     }},
    {"in_the_equator_plane",
     [](SampleSource& s, const Torus& t, double size) {
         const Frame3D& f = t.frame();
         const double across = s.uniform(-1.2, 1.2) * (t.major_radius() + t.minor_radius());
         const double turn = s.uniform(0.0, 6.283185307179586);
         const Vector3D d = std::cos(turn) * f.x_direction + std::sin(turn) * f.y_direction;
         const Vector3D n = -std::sin(turn) * f.x_direction + std::cos(turn) * f.y_direction;
         return made(f.origin + (across * n - 10.0 * size * d), d);
     }},
    {"along_and_beside_the_axis",
     [](SampleSource& s, const Torus& t, double size) {
         const Frame3D& f = t.frame();
         const double out = s.chance(0.3) ? 0.0 : s.uniform(0.0, 1.2) * (t.major_radius() + t.minor_radius());
         return made(f.origin + (out * f.x_direction - 5.0 * size * f.z_direction), f.z_direction);
     }},
    {"near_the_outer_equator",
     [](SampleSource& s, const Torus& t, double size) {
         const Frame3D& f = t.frame();
         const double out = (t.major_radius() + t.minor_radius()) + nudge(s, size);
         return made(f.origin + out * f.y_direction, f.x_direction);
     }},
    {"near_the_top_circle",
     [](SampleSource& s, const Torus& t, double size) {
         const Frame3D& f = t.frame();
         const double up = t.minor_radius() + nudge(s, size);
         return made(f.origin + (up * f.z_direction + t.major_radius() * f.y_direction), f.x_direction);
     }},
    {"near_the_inner_equator",
     [](SampleSource& s, const Torus& t, double size) {
         const Frame3D& f = t.frame();
         const double in = (t.major_radius() - t.minor_radius()) + nudge(s, size);
         return made(f.origin + in * f.y_direction, f.x_direction);
     }},
};

// Distance from the torus by its implicit form: from the nearer of the two
// tube circles of the point's meridian (the far one matters when R < r).
double implicit_distance(const Torus& t, Point3D p) {
    const Frame3D& f = t.frame();
    const Vector3D w = p - f.origin;
    const double h = dot(w, f.z_direction);
    const double rho = magnitude(w - h * f.z_direction);
    const double r = t.minor_radius();
    return std::min(std::fabs(std::hypot(rho - t.major_radius(), h) - r),
                    std::fabs(std::hypot(rho + t.major_radius(), h) - r));
}

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

std::string described(const Line3D& l, const Torus& t, const Tolerance& tol) {
    std::ostringstream os;
    os.precision(17);
    const Point3D o = l.origin();
    const Vector3D d = l.direction();
    const Point3D c = t.frame().origin;
    const Vector3D z = t.frame().z_direction;
    os << "line (" << o.x << ", " << o.y << ", " << o.z << ") + t (" << d.x << ", " << d.y << ", " << d.z
       << "), torus at (" << c.x << ", " << c.y << ", " << c.z << ") axis (" << z.x << ", " << z.y << ", " << z.z
       << ") radii " << t.major_radius() << ", " << t.minor_radius() << ", confusion " << tol.confusion;
    return os.str();
}

class LineTorusCorpus : public ::testing::TestWithParam<Family> {};

TEST_P(LineTorusCorpus, AgreesWithTheReference) {
    SampleSource source(4242);
    int cases = 0, short_path = 0, hits = 0, differing = 0;
    for (int i = 0; i < TAVRILON_LINE_TORUS_CORPUS_CASES; ++i) {
        const double size = std::pow(10.0, source.uniform(-6.0, 6.0));
        const Point3D centre = Point3D{} + size * (source.point(2.0) - Point3D{});
        const auto torus = Torus::make(centre, source.vector(1.0), size * source.uniform(0.5, 4.0),
                                       size * source.uniform(0.1, 2.0));
        if (!torus) continue;
        Tolerance tol{};
        if (source.chance(0.5)) tol.confusion = 1e-7 * size;
        const auto line = GetParam().line(source, *torus, size);
        if (!line) continue;
        ++cases;
        SCOPED_TRACE(GetParam().name + " case " + std::to_string(i) + ": " + described(*line, *torus, tol));
        const auto quartic = line_torus_quartic(*line, *torus);
        short_path +=
            separated_monic_quartic(std::span<const double, 5>(quartic.coefficients), tol.confusion).has_value();

        const LineTorusIntersection got = intersect(*line, *torus, tol);
        const LineTorusIntersection want = reference::line_torus(*line, *torus, tol);
        ASSERT_EQ(got.index(), want.index());
        const auto* g = std::get_if<intersection::Hits<LineTorusHit>>(&got);
        const auto* w = std::get_if<intersection::Hits<LineTorusHit>>(&want);
        if (g == nullptr) continue;
        ASSERT_EQ(g->hits.size(), w->hits.size());
        const double conf = std::max(tol.confusion, Tolerance{}.confusion);
        for (std::size_t k = 0; k < g->hits.size(); ++k) {
            const LineTorusHit& a = g->hits[k];
            const LineTorusHit& b = w->hits[k];
            ++hits;
            differing += !(same_bits(a.t, b.t) && same_bits(a.u, b.u) && same_bits(a.v, b.v));
            EXPECT_EQ(a.multiplicity, b.multiplicity) << "hit " << k;
            EXPECT_LE(std::fabs(a.t - b.t), conf) << "hit " << k;
            EXPECT_LE(distance(a.point, b.point), conf) << "hit " << k;
            // On the torus by its implicit distance, within the confusion
            // distance and the rounding of coordinates of this size.
            const double slack = 1e-12 * (size + distance(a.point, Point3D{}));
            EXPECT_LE(implicit_distance(*torus, a.point), conf + slack) << "hit " << k;
            EXPECT_LE(distance(a.point, line->eval_point(a.t)), slack) << "hit " << k;
        }
    }
    std::cout << GetParam().name << ": " << cases << " cases, short path " << short_path << ", " << hits
              << " hits, differing from the reference " << differing << "\n";
}

INSTANTIATE_TEST_SUITE_P(Families, LineTorusCorpus, ::testing::ValuesIn(FAMILIES), testing_support::ParamName{});

}  // namespace
}  // namespace tavrilon
