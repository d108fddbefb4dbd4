// Pairs of Bezier pieces whose minima can only be one family of equal
// minima: arcs of coaxial circles and a piece against a line it keeps one
// distance from are recognised at every scale and far from the origin; pairs
// that miss that by a hair are not. Wherever a pair is recognised, an oracle
// written here (the distance sampled on a fine grid of the pair, each sample
// that is lowest along both parameters among its neighbours) finds every
// minimum at one distance. A raised piece traces the same points.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "bspline/de_casteljau.hpp"
#include "curves/conversion.hpp"
#include "intersect/numeric/bezier_families.hpp"
#include "intersect/numeric/curve_beziers.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

// The pieces of a curve argument, in order.
std::vector<Bezier> pieces_of(const CurveArg& c) {
    const std::optional<CurveBeziers> p = CurveBeziers::of(c, ParamDomain::of(c));
    EXPECT_TRUE(p.has_value());
    std::vector<Bezier> out;
    if (p) {
        for (std::size_t i = 0; i < p->size(); ++i) out.push_back(p->bezier(i));
    }
    return out;
}

std::vector<Bezier> circle_pieces(Point3D centre, Vector3D normal, double radius) {
    return pieces_of(whole(Curve3D(to_bspline(*Circle3D::make(centre, normal, radius)).value())));
}

std::vector<Bezier> segment_pieces(Point3D from, Point3D to) {
    return pieces_of(trimmed(Curve3D(*Line3D::make(from, to - from)), 0.0, distance(from, to)));
}

// The point of a piece at x in [0, 1] of its own parameter.
Point3D at(const Bezier& p, double x) {
    std::array<HomogeneousPoint, BEZIER_CAPACITY> q;
    for (std::size_t i = 0; i <= p.degree; ++i) q[i] = p.h[i];
    return de_casteljau::cartesian(de_casteljau::value(q, p.degree, x));
}

// The distances at the grid samples that are lowest among their eight
// neighbours, inside the pair.
std::vector<double> grid_minima(const Bezier& a, const Bezier& b) {
    constexpr int N = 200;
    std::vector<Point3D> pa;
    std::vector<Point3D> pb;
    for (int k = 0; k <= N; ++k) {
        pa.push_back(at(a, static_cast<double>(k) / N));
        pb.push_back(at(b, static_cast<double>(k) / N));
    }
    std::vector<double> out;
    for (int i = 1; i < N; ++i) {
        for (int j = 1; j < N; ++j) {
            const double d = distance(pa[i], pb[j]);
            bool lowest = true;
            for (int di = -1; di <= 1 && lowest; ++di) {
                for (int dj = -1; dj <= 1 && lowest; ++dj) {
                    if ((di != 0 || dj != 0) && distance(pa[i + di], pb[j + dj]) < d) lowest = false;
                }
            }
            if (lowest) out.push_back(d);
        }
    }
    return out;
}

struct FamilyCase {
    const char* name;
    std::vector<Bezier> a;
    std::vector<Bezier> b;
    bool every_pair;  // each pair recognised, else none
};

std::vector<FamilyCase> cases_at(double scale, Vector3D off) {
    const auto p = [&](double x, double y, double z) { return Point3D{x * scale, y * scale, z * scale} + off; };
    const Vector3D z{0.0, 0.0, 1.0};
    const Vector3D tilted{1e-6, 0.0, 1.0};
    const Vector3D diagonal{1.0, 1.0, 0.0};
    return {
        {"concentric circles", circle_pieces(p(0, 0, 0), z, 3.0 * scale), circle_pieces(p(0, 0, 0), z, scale), true},
        {"coaxial circles", circle_pieces(p(0, 0, 0), z, 2.0 * scale), circle_pieces(p(0, 0, 0.5), z, scale), true},
        {"a circle and itself", circle_pieces(p(0, 0, 0), z, scale), circle_pieces(p(0, 0, 0), z, scale), true},
        {"a segment along a circle's axis", segment_pieces(p(-3, -3, 0), p(3, 3, 0)),
         circle_pieces(p(0, 0, 0), diagonal, scale), true},
        {"a segment beside a circle's axis", segment_pieces(p(-3, -3, 1e-6), p(3, 3, 1e-6)),
         circle_pieces(p(0, 0, 0), diagonal, scale), false},
        {"circles about axes a hair apart", circle_pieces(p(0, 0, 0), z, 3.0 * scale),
         circle_pieces(p(1e-6, 0, 0), z, scale), false},
        {"circles about tilted axes", circle_pieces(p(0, 0, 0), z, 3.0 * scale),
         circle_pieces(p(0, 0, 0), tilted, scale), false},
        {"crossing circles", circle_pieces(p(0, 0, 0), z, scale), circle_pieces(p(1, 0, 0), z, scale), false},
    };
}

TEST(PieceFamilies, RecognisedOnlyWhereOneDistanceHolds) {
    for (const double scale : {1.0, 0x1p-20, 0x1p20}) {
        for (const Vector3D off : {Vector3D{0.0, 0.0, 0.0}, Vector3D{1e6, -2e6, 3e5}}) {
            for (const FamilyCase& c : cases_at(scale, off * scale)) {
                for (const Bezier& x : c.a) {
                    for (const Bezier& y : c.b) {
                        EXPECT_EQ(one_distance_pair(x, y), c.every_pair) << c.name << " at scale " << scale;
                        EXPECT_EQ(one_distance_pair(y, x), c.every_pair) << c.name << " swapped";
                    }
                }
            }
        }
    }
}

TEST(PieceFamilies, EveryMinimumOfARecognisedPairLiesAtOneDistance) {
    for (const FamilyCase& c : cases_at(1.0, {0.0, 0.0, 0.0})) {
        if (!c.every_pair) continue;
        for (const Bezier& x : c.a) {
            for (const Bezier& y : c.b) {
                const std::vector<double> minima = grid_minima(x, y);
                for (const double d : minima) EXPECT_NEAR(d, minima.front(), 1e-9) << c.name;
            }
        }
    }
}

TEST(PieceFamilies, RaisedPieceTracesTheSamePoints) {
    const std::vector<Bezier> arcs = circle_pieces({1.0, 2.0, 3.0}, {0.3, -0.2, 1.0}, 2.0);
    for (const std::size_t degree : {2u, 3u, 5u}) {
        const Bezier raised = raised_bezier(arcs[1], degree);
        EXPECT_EQ(raised.degree, degree);
        for (int k = 0; k <= 16; ++k) {
            const double x = k / 16.0;
            EXPECT_LE(distance(at(raised, x), at(arcs[1], x)), 1e-14);
        }
    }
}

// A circular arc against the box of another piece: told to lie beyond its
// centre from the box only where the distance from every sampled point of the
// box, run along the arc, turns nowhere to a minimum inside it (the oracle:
// the arc sampled densely, no sample below both neighbours), at every scale
// and far from the origin; an arc and a box that share a side of the centre,
// or straddle it, are not.
struct BeyondCase {
    const char* name;
    Bezier arc;
    Bezier other;
    bool beyond;
};

// Piece k of a piece halved `depth` times, the lower half first.
Bezier part(Bezier p, int depth, int k) {
    for (int level = depth - 1; level >= 0; --level) {
        Bezier low;
        Bezier high;
        p.halve(low, high);
        p = ((k >> level) & 1) != 0 ? high : low;
    }
    return p;
}

std::vector<BeyondCase> beyond_cases(double scale, Vector3D off) {
    const Vector3D z{0.0, 0.0, 1.0};
    const auto p = [&](double x, double y, double zz) { return Point3D{x * scale, y * scale, zz * scale} + off; };
    const std::vector<Bezier> ring = circle_pieces(p(0, 0, 0), z, scale);
    const std::vector<Bezier> moved = circle_pieces(p(1e-7, 0, 0), z, scale);
    const std::vector<Bezier> small = circle_pieces(p(0.05, 0, 0), z, 0.1 * scale);
    const std::vector<Bezier> far = segment_pieces(p(-5, -1, 0), p(-5, -1.5, 0.5));
    const std::vector<Bezier> wave = segment_pieces(p(1, 0, 0), p(1.2, 0.1, 0));
    return {
        {"antipodal eighths", part(ring[0], 1, 0), part(moved[2], 1, 0), true},
        {"antipodal sixteenths", part(ring[1], 2, 3), part(moved[3], 2, 3), true},
        {"far point beyond", part(ring[0], 1, 1), far[0], true},
        {"antipodal quarters", ring[0], moved[2], false},
        {"neighbours", part(ring[0], 1, 0), part(moved[0], 1, 1), false},
        {"same eighth", part(ring[0], 1, 0), part(moved[0], 1, 0), false},
        {"about the centre", part(ring[0], 1, 0), small[0], false},
        {"a segment is no arc", wave[0], part(moved[2], 1, 0), false},
    };
}

TEST(PieceFamilies, BeyondTheCentreOnlyWhereNoMinimumIsInside) {
    for (const double scale : {1.0, 0x1p-20, 0x1p26}) {
        for (const Vector3D off : {Vector3D{0.0, 0.0, 0.0}, Vector3D{1e6, -2e6, 3e5}}) {
            for (const BeyondCase& c : beyond_cases(scale, off * scale)) {
                const BoundingBox3D arc_box = BezierBounds::of(c.arc).box;
                const BoundingBox3D box = BezierBounds::of(c.other).box;
                const bool told = beyond_centre(c.arc, arc_box, box);
                EXPECT_EQ(told, c.beyond) << c.name << " at scale " << scale << " off " << off.x;
                if (!told) continue;
                constexpr int kGrid = 4;
                constexpr int kAlong = 2000;
                for (int i = 0; i <= kGrid; ++i) {
                    for (int j = 0; j <= kGrid; ++j) {
                        for (int k = 0; k <= kGrid; ++k) {
                            const Vector3D span = box.max - box.min;
                            const Point3D q = box.min +
                                              Vector3D{span.x * i / kGrid, span.y * j / kGrid, span.z * k / kGrid};
                            double before = distance(at(c.arc, 0.0), q);
                            double here = distance(at(c.arc, 1.0 / kAlong), q);
                            for (int n = 1; n < kAlong; ++n) {
                                const double next = distance(at(c.arc, static_cast<double>(n + 1) / kAlong), q);
                                EXPECT_FALSE(here < before && here < next) << c.name << " at sample " << n;
                                before = here;
                                here = next;
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tavrilon::itest
