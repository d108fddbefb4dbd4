// A line with a torus: hits and multiplicities across the equator, a dense
// scan of the signed distance along random lines finds no crossing the solver
// missed, and the solver against its straightforward reference, case by case
// and bit for bit: it answers the containment questions from the implicit
// distance where that is far from the confusion distance, and must give
// exactly what the torus's own point test gives, near tangencies too.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "bit_comparison.hpp"
#include "intersect/closed_form/line_torus.hpp"
#include "intersect_support.hpp"
#include "line_torus_reference.hpp"
#include "param_name.hpp"
#include "sample_source.hpp"

namespace tavrilon::itest {
namespace {

struct TorusCase {
    double offset;                     // distance of the equatorial line from the centre
    std::vector<double> ts;            // expected line parameters (origin at x = -10)
    std::vector<std::uint32_t> mults;  // expected multiplicities
};

class LineTorusEquator : public ::testing::TestWithParam<TorusCase> {};

TEST_P(LineTorusEquator, HitsAndMultiplicities) {
    const TorusCase c = GetParam();
    const Torus t = torus(P(0, 0, 0), V(0, 0, 1), 3.0, 1.0);
    const Line3D l = line(P(-10, c.offset, 0), V(1, 0, 0));
    const auto hits = as<intersection::Hits<LineTorusHit>>(intersect(l, t, kTol)).hits;
    ASSERT_EQ(hits.size(), c.ts.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        EXPECT_NEAR(hits[i].t, c.ts[i], 1e-6);
        EXPECT_EQ(hits[i].multiplicity, c.mults[i]);
        EXPECT_LE(surface_distance(t, hits[i].point), kConf);
        EXPECT_TRUE(near(t.eval_point(hits[i].u, hits[i].v), hits[i].point, 1e-6));
    }
}

INSTANTIATE_TEST_SUITE_P(Offsets, LineTorusEquator,
                         ::testing::Values(TorusCase{0.0, {6, 8, 12, 14}, {1, 1, 1, 1}}, TorusCase{4.0, {10}, {2}},
                                           TorusCase{
                                               2.0, {10 - std::sqrt(12.0), 10, 10 + std::sqrt(12.0)}, {1, 2, 1}}));

TEST(LineTorus, AlongTheAxisIsEmpty) {
    const Torus t = torus(P(0, 0, 0), V(0, 0, 1), 3.0, 1.0);
    EXPECT_EQ(kind_of(intersect(line(P(0, 0, -5), V(0, 0, 1)), t, kTol)), "empty");
}

// Ring tori, and spindle tori (major radius below the minor one), whose
// tubes overlap across the axis.
TEST(LineTorusOracle, RandomLinesMissNoCrossing) {
    for (const auto& [seed, big_lo, big_hi, small_lo, small_hi] :
         {std::tuple{104, 1.5, 4.0, 0.3, 1.4}, std::tuple{105, 0.2, 1.2, 1.0, 2.5}}) {
        Random rng(static_cast<std::uint64_t>(seed));
        for (int i = 0; i < 300; ++i) {
            const Torus t = torus(rng.point(1.0), rng.direction(), rng.uniform(big_lo, big_hi),
                                  rng.uniform(small_lo, small_hi));
            const Line3D l = line(rng.point(3.0), rng.direction());
            const auto r = intersect(l, t, kTol);
            std::vector<double> ts;
            if (const auto* h = std::get_if<intersection::Hits<LineTorusHit>>(&r)) {
                for (const LineTorusHit& hit : h->hits) {
                    ts.push_back(hit.t);
                    EXPECT_LE(surface_distance(t, hit.point), kConf);
                }
                for (std::size_t k = 1; k < ts.size(); ++k) EXPECT_LE(ts[k - 1], ts[k]);
            }
            expect_sign_changes_reported([&](double x) { return signed_distance(t, l.eval_point(x)); }, -20.0, 20.0,
                                         8000, ts);
        }
    }
}

}  // namespace
}  // namespace tavrilon::itest

namespace tavrilon {
namespace {

using testing_support::BitComparison;
using testing_support::SampleSource;

std::optional<Line3D> made(Point3D o, Vector3D d) {
    const auto l = Line3D::make(o, d);
    return l ? std::optional(*l) : std::nullopt;
}

// Parallel to the outer equator, `gap` outside it.
std::optional<Line3D> beside(const Torus& t, double gap) {
    const Frame3D& f = t.frame();
    return made(f.origin + ((t.major_radius() + t.minor_radius()) + gap) * f.y_direction, f.x_direction);
}

// Case i of a family: a line for the torus, with the confusion distance.
using LineMaker = std::optional<Line3D> (*)(SampleSource&, const Torus&, int i, double confusion);

struct Family {
    std::string name;
    LineMaker line;
    double confusion = Tolerance{}.confusion;
    double minor_scale = 1.0;  // of the minor radius, drawn from [0.1, 2)
    friend void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }
};

// Offsets of -2 .. 2 confusion distances, cycling with the case, where the
// containment answer turns; at exactly one the gauge leaves the answer to
// the point test.
double offset(int i, double confusion) {
    const double offsets[] = {-2.0, -1.1, -1.0, -0.9, -0.5, 0.5, 0.9, 1.0, 1.1, 2.0};
    return offsets[i % 10] * confusion;
}

const Family FAMILIES[] = {
    {"random", [](SampleSource& s, const Torus&, int, double) { return made(s.point(3.0), s.vector(1.0)); }},
    // Nearly in the equator through the hole, crossing the tube four times.
    {"through_the_hole",
     [](SampleSource& s, const Torus& t, int, double) {
         const Frame3D& f = t.frame();
         const double across = s.uniform(-1, 1);
         const double up = s.uniform(-0.1, 0.1);
         const Point3D o = f.origin + (-10.0 * f.x_direction + across * f.y_direction + up * f.z_direction);
         return made(o, f.x_direction + 0.01 * s.vector(1.0));
     }},
    {"tangent_to_the_outer_equator", [](SampleSource&, const Torus& t, int, double) { return beside(t, 0.0); }},
    {"along_the_top_circle",
     [](SampleSource&, const Torus& t, int, double) {
         const Frame3D& f = t.frame();
         return made(f.origin + t.minor_radius() * f.z_direction, f.x_direction);
     }},
    {"beside_the_outer_equator",
     [](SampleSource&, const Torus& t, int i, double confusion) { return beside(t, offset(i, confusion)); }},
    // Parallel to the axis beside a thin tube, with a confusion wider than
    // the tube: the touching solver asks about the point nearest the tube,
    // a few confusion distances from it.
    {"beside_a_thin_tube_wide_confusion",
     [](SampleSource&, const Torus& t, int i, double confusion) {
         const Frame3D& f = t.frame();
         const double out = (t.major_radius() + t.minor_radius()) + offset(i, confusion);
         return made(f.origin + out * f.x_direction, f.z_direction);
     },
     0.05, 0.01},
};

std::string described(const Line3D& l, const Torus& t) {
    std::ostringstream os;
    os.precision(17);
    const Point3D o = l.origin();
    const Vector3D d = l.direction();
    const Point3D c = t.frame().origin;
    const Vector3D z = t.frame().z_direction;
    os << "line (" << o.x << ", " << o.y << ", " << o.z << ") + t (" << d.x << ", " << d.y << ", " << d.z
       << "), torus at (" << c.x << ", " << c.y << ", " << c.z << ") axis (" << z.x << ", " << z.y << ", " << z.z
       << ") radii " << t.major_radius() << ", " << t.minor_radius();
    return os.str();
}

::testing::AssertionResult same_bits(const LineTorusIntersection& got, const LineTorusIntersection& want) {
    BitComparison c;
    c.count("result kind", got.index(), want.index());
    const auto* g = std::get_if<intersection::Hits<LineTorusHit>>(&got);
    const auto* w = std::get_if<intersection::Hits<LineTorusHit>>(&want);
    if (g != nullptr && w != nullptr) {
        c.count("hit count", g->hits.size(), w->hits.size());
        for (std::size_t i = 0; i < g->hits.size() && i < w->hits.size(); ++i) {
            const std::string hit = "hit " + std::to_string(i);
            c.field(hit + " u", g->hits[i].u, w->hits[i].u)
                .field(hit + " v", g->hits[i].v, w->hits[i].v)
                .field(hit + " t", g->hits[i].t, w->hits[i].t)
                .field(hit + " point", g->hits[i].point, w->hits[i].point)
                .count(hit + " multiplicity", g->hits[i].multiplicity, w->hits[i].multiplicity);
        }
    }
    return c.result();
}

class LineTorusReference : public ::testing::TestWithParam<Family> {};

TEST_P(LineTorusReference, MatchesBitForBit) {
    SampleSource source(5151);
    Tolerance tol{};
    tol.confusion = GetParam().confusion;
    int hits = 0;
    for (int i = 0; i < 250; ++i) {
        const Point3D centre = source.point(2.0);
        const Vector3D axis = source.vector(1.0);
        const double big = source.uniform(0.5, 4.0);
        const double small = source.uniform(0.1, 2.0) * GetParam().minor_scale;
        const auto torus = Torus::make(centre, axis, big, small);
        if (!torus) continue;
        const auto line = GetParam().line(source, *torus, i, tol.confusion);
        if (!line) continue;
        SCOPED_TRACE(GetParam().name + " case " + std::to_string(i) + ": " + described(*line, *torus));
        const LineTorusIntersection got = intersect(*line, *torus, tol);
        EXPECT_TRUE(same_bits(got, reference::line_torus(*line, *torus, tol)));
        hits += std::holds_alternative<intersection::Hits<LineTorusHit>>(got);
    }
    EXPECT_GT(hits, 40) << "the family should meet the torus often";
}

INSTANTIATE_TEST_SUITE_P(Families, LineTorusReference, ::testing::ValuesIn(FAMILIES), testing_support::ParamName{});

}  // namespace
}  // namespace tavrilon
