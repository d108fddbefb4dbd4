// The bounds on the stationary points of the distance between two Bezier
// pieces never drop a pair that holds one and never call a pair with two of
// them single: checked against an oracle written here (Bernstein basis
// evaluation, the cells of a fine grid where both partial derivatives change
// sign, Newton on the gradient from each) over random pairs of every kind:
// crossing, touching, running alongside, far apart, rational, of degrees 1 to
// 5, and pieces that run very fast. The concavity bounds never call a pair
// concave along a parameter where the distance, sampled densely, curves up
// along it, wherever the pair lies.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "intersect/numeric/stationary_bounds.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

// Point, first and second derivative of a piece at x by its Bernstein basis
// and the quotient rule.
struct Jet {
    Vector3D p;
    Vector3D d1;
    Vector3D d2;
};

double binomial(std::size_t n, std::size_t k) {
    double c = 1.0;
    for (std::size_t i = 1; i <= k; ++i) c = c * static_cast<double>(n - k + i) / static_cast<double>(i);
    return c;
}

Jet jet_of(const Bezier& piece, double x) {
    const std::size_t n = piece.degree;
    std::array<double, 4> s0{};
    std::array<double, 4> s1{};
    std::array<double, 4> s2{};
    for (std::size_t i = 0; i <= n; ++i) {
        // The basis function and its first two derivatives.
        const auto basis = [&](std::size_t m, std::size_t k) {
            if (k > m) return 0.0;
            return binomial(m, k) * std::pow(x, static_cast<double>(k)) * std::pow(1.0 - x, static_cast<double>(m - k));
        };
        const double dn = static_cast<double>(n);
        const double b0 = basis(n, i);
        const double b1 = n >= 1 ? dn * ((i >= 1 ? basis(n - 1, i - 1) : 0.0) - basis(n - 1, i)) : 0.0;
        double b2 = 0.0;
        if (n >= 2) {
            b2 = dn * (dn - 1.0) *
                 ((i >= 2 ? basis(n - 2, i - 2) : 0.0) - 2.0 * (i >= 1 ? basis(n - 2, i - 1) : 0.0) + basis(n - 2, i));
        }
        for (std::size_t c = 0; c < 4; ++c) {
            s0[c] += b0 * piece.h[i][c];
            s1[c] += b1 * piece.h[i][c];
            s2[c] += b2 * piece.h[i][c];
        }
    }
    const Vector3D a0{s0[0], s0[1], s0[2]};
    const Vector3D a1{s1[0], s1[1], s1[2]};
    const Vector3D a2{s2[0], s2[1], s2[2]};
    const Vector3D p = (1.0 / s0[3]) * a0;
    const Vector3D d1 = (1.0 / s0[3]) * (a1 - s1[3] * p);
    const Vector3D d2 = (1.0 / s0[3]) * (a2 - 2.0 * s1[3] * d1 - s2[3] * p);
    return {p, d1, d2};
}

// The stationary points of ½|a(x) − b(y)|² in [0, 1]², each once.
std::vector<std::array<double, 2>> stationary_points(const Bezier& a, const Bezier& b) {
    constexpr int N = 48;
    std::vector<Jet> ja(N + 1);
    std::vector<Jet> jb(N + 1);
    for (int i = 0; i <= N; ++i) {
        ja[i] = jet_of(a, static_cast<double>(i) / N);
        jb[i] = jet_of(b, static_cast<double>(i) / N);
    }
    const auto gradient = [](const Jet& x, const Jet& y) {
        const Vector3D d = x.p - y.p;
        return std::array<double, 2>{dot(x.d1, d), -dot(y.d1, d)};
    };
    std::vector<std::array<double, 2>> found;
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < N; ++j) {
            std::array<double, 2> lo{INFINITY, INFINITY};
            std::array<double, 2> hi{-INFINITY, -INFINITY};
            for (int di = 0; di <= 1; ++di) {
                for (int dj = 0; dj <= 1; ++dj) {
                    const std::array<double, 2> g = gradient(ja[i + di], jb[j + dj]);
                    for (int c = 0; c < 2; ++c) {
                        lo[c] = std::min(lo[c], g[c]);
                        hi[c] = std::max(hi[c], g[c]);
                    }
                }
            }
            if (!(lo[0] <= 0.0 && hi[0] >= 0.0 && lo[1] <= 0.0 && hi[1] >= 0.0)) continue;
            double x = (i + 0.5) / N;
            double y = (j + 0.5) / N;
            bool converged = false;
            for (int k = 0; k < 60 && !converged; ++k) {
                const Jet p = jet_of(a, x);
                const Jet q = jet_of(b, y);
                const Vector3D d = p.p - q.p;
                const double gx = dot(p.d1, d);
                const double gy = -dot(q.d1, d);
                const double hxx = dot(p.d1, p.d1) + dot(p.d2, d);
                const double hyy = dot(q.d1, q.d1) - dot(q.d2, d);
                const double hxy = -dot(p.d1, q.d1);
                const double det = hxx * hyy - hxy * hxy;
                if (!(std::abs(det) > 0.0)) break;
                const double dx = (hyy * gx - hxy * gy) / det;
                const double dy = (hxx * gy - hxy * gx) / det;
                x -= std::clamp(dx, -1.0 / N, 1.0 / N);
                y -= std::clamp(dy, -1.0 / N, 1.0 / N);
                converged = std::abs(dx) + std::abs(dy) <= 1e-13;
            }
            if (!converged || x < -1e-9 || x > 1.0 + 1e-9 || y < -1e-9 || y > 1.0 + 1e-9) continue;
            bool seen = false;
            for (const auto& f : found) seen = seen || (std::abs(f[0] - x) <= 1e-7 && std::abs(f[1] - y) <= 1e-7);
            if (!seen) found.push_back({x, y});
        }
    }
    return found;
}

Bezier piece_of(const std::vector<Point3D>& points, const std::vector<double>& weights) {
    Bezier p;
    p.degree = points.size() - 1;
    p.lo = 0.0;
    p.hi = 1.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double w = weights.empty() ? 1.0 : weights[i];
        p.h[i] = {w * points[i].x, w * points[i].y, w * points[i].z, w};
    }
    return p;
}

// A random piece of degree n from `start` roughly along `along`, bent by
// `bend`, with weights from 0.5 to 2 when rational.
Bezier random_piece(Random& rng, std::size_t n, Point3D start, Vector3D along, double bend, bool rational) {
    std::vector<Point3D> points;
    std::vector<double> weights;
    for (std::size_t i = 0; i <= n; ++i) {
        const double f = static_cast<double>(i) / static_cast<double>(n);
        points.push_back(start + f * along + bend * rng.vector(1.0));
        if (rational) weights.push_back(rng.uniform(0.5, 2.0));
    }
    return piece_of(points, weights);
}

struct Tally {
    int none = 0;
    int one = 0;
    int unknown = 0;
};

void check_pair(const Bezier& a, const Bezier& b, Tally& tally, int seed) {
    const StationaryCount count = stationary_count(a, b);
    const std::size_t found = stationary_points(a, b).size();
    if (count == StationaryCount::None) {
        ++tally.none;
        EXPECT_EQ(found, 0u) << "seed " << seed;
    } else if (count == StationaryCount::AtMostOne) {
        ++tally.one;
        EXPECT_LE(found, 1u) << "seed " << seed;
    } else {
        ++tally.unknown;
    }
}

TEST(StationaryBoundsTest, NeverDropsAStationaryPointNorCallsTwoOne) {
    Random rng(20261215);
    Tally tally;
    for (int seed = 0; seed < 1500; ++seed) {
        const std::size_t p = 1 + static_cast<std::size_t>(rng.index(5));
        const std::size_t q = 1 + static_cast<std::size_t>(rng.index(5));
        const bool rational_a = rng.index(3) == 0;
        const bool rational_b = rng.index(3) == 0;
        const int kind = seed % 5;
        const Point3D origin = rng.point(1.0);
        const Vector3D u = rng.direction();
        Bezier a = random_piece(rng, p, origin, u, 0.3, rational_a);
        Bezier b;
        if (kind == 0) {
            // Crossing or passing near.
            b = random_piece(rng, q, origin + 0.5 * u - 0.5 * rng.direction(), rng.direction(), 0.3, rational_b);
        } else if (kind == 1) {
            // Alongside, a small offset away: a valley of the distance.
            b = random_piece(rng, q, origin + 0.05 * rng.direction(), u, 0.02, rational_b);
        } else if (kind == 2) {
            // Far apart.
            b = random_piece(rng, q, origin + 8.0 * rng.direction(), rng.direction(), 0.3, rational_b);
        } else if (kind == 3) {
            // The first piece over a tenth of the way: it runs ten times as fast.
            b = random_piece(rng, q, origin + rng.vector(0.5), 10.0 * rng.direction(), 2.0, rational_b);
        } else {
            // Bent pieces facing each other.
            b = random_piece(rng, q, origin + 0.3 * rng.direction(), rng.direction(), 1.0, rational_b);
        }
        check_pair(a, b, tally, seed);
        check_pair(b, a, tally, seed);
    }
    // Both verdicts are reached often enough to be tested.
    EXPECT_GT(tally.none, 200);
    EXPECT_GT(tally.one, 50);
}

// Scaling every weight of a piece by one factor leaves the curve as it is;
// the bounds scale by positive factors and must say the same (rational
// cubics on the written-out path, quartics and quintics on the general one).
TEST(StationaryBoundsTest, ScaledWeightsSayTheSame) {
    Random rng(7);
    for (int seed = 0; seed < 400; ++seed) {
        const std::size_t p = 1 + static_cast<std::size_t>(rng.index(5));
        const std::size_t q = 1 + static_cast<std::size_t>(rng.index(5));
        const Point3D origin = rng.point(1.0);
        const Bezier a = random_piece(rng, p, origin, rng.direction(), 0.3, true);
        const Bezier b = random_piece(rng, q, origin + 0.4 * rng.direction(), rng.direction(), 0.3, seed % 2 == 0);
        Bezier a3 = a;
        for (std::size_t i = 0; i <= p; ++i) {
            for (double& c : a3.h[i]) c *= 3.0;
        }
        EXPECT_EQ(stationary_count(a, b), stationary_count(a3, b)) << seed;
    }
}

// Scaling both pieces by a power of two scales the bounds exactly, so the
// verdict stays the same while their products stay well inside the range of
// doubles; near its ends it may only weaken to Unknown, never turn into
// another.
TEST(StationaryBoundsTest, HugePiecesSayTheSameOrUnknown) {
    Random rng(11);
    int unknown_at_top = 0;
    for (int seed = 0; seed < 300; ++seed) {
        const std::size_t p = 1 + static_cast<std::size_t>(rng.index(5));
        const std::size_t q = 1 + static_cast<std::size_t>(rng.index(5));
        const Point3D origin = rng.point(1.0);
        const Bezier a = random_piece(rng, p, origin, rng.direction(), 0.5, seed % 3 == 0);
        const Bezier b = random_piece(rng, q, origin + 0.6 * rng.direction(), rng.direction(), 0.5, seed % 4 == 0);
        const StationaryCount at_one = stationary_count(a, b);
        for (const int e : {-600, -100, 100, 300, 505, 508, 509, 510, 511, 512, 520}) {
            const double k = std::ldexp(1.0, e);
            Bezier ka = a;
            Bezier kb = b;
            for (std::size_t i = 0; i <= p; ++i) {
                for (std::size_t c = 0; c < 3; ++c) ka.h[i][c] *= k;
            }
            for (std::size_t j = 0; j <= q; ++j) {
                for (std::size_t c = 0; c < 3; ++c) kb.h[j][c] *= k;
            }
            const StationaryCount scaled = stationary_count(ka, kb);
            if (std::abs(e) <= 100) {
                EXPECT_EQ(scaled, at_one) << "seed " << seed << " scale 2^" << e;
            } else if (scaled != at_one) {
                EXPECT_EQ(scaled, StationaryCount::Unknown) << "seed " << seed << " scale 2^" << e;
            }
            if (e == 520) unknown_at_top += scaled == StationaryCount::Unknown;
        }
    }
    EXPECT_EQ(unknown_at_top, 300);
}

// The second derivatives of ½|a(x) − b(y)|² along x and along y, from the
// Bernstein evaluation above.
std::array<double, 2> curvatures_at(const Bezier& a, double x, const Bezier& b, double y) {
    const Jet p = jet_of(a, x);
    const Jet q = jet_of(b, y);
    const Vector3D d = p.p - q.p;
    return {dot(p.d1, p.d1) + dot(p.d2, d), dot(q.d1, q.d1) - dot(q.d2, d)};
}

// The largest of each over a 33 × 33 grid of the pair.
std::array<double, 2> highest_curvatures(const Bezier& a, const Bezier& b) {
    constexpr int N = 32;
    std::array<double, 2> high{-INFINITY, -INFINITY};
    for (int i = 0; i <= N; ++i) {
        for (int j = 0; j <= N; ++j) {
            const std::array<double, 2> h = curvatures_at(a, static_cast<double>(i) / N, b, static_cast<double>(j) / N);
            high = {std::max(high[0], h[0]), std::max(high[1], h[1])};
        }
    }
    return high;
}

// The smallest of each over a 33 × 33 grid of the pair.
std::array<double, 2> lowest_curvatures(const Bezier& a, const Bezier& b) {
    constexpr int N = 32;
    std::array<double, 2> low{INFINITY, INFINITY};
    for (int i = 0; i <= N; ++i) {
        for (int j = 0; j <= N; ++j) {
            const std::array<double, 2> h = curvatures_at(a, static_cast<double>(i) / N, b, static_cast<double>(j) / N);
            low = {std::min(low[0], h[0]), std::min(low[1], h[1])};
        }
    }
    return low;
}

Bezier moved(Bezier p, double scale, Vector3D shift) {
    for (std::size_t i = 0; i <= p.degree; ++i) {
        const double w = p.h[i][3];
        p.h[i] = {scale * p.h[i][0] + w * shift.x, scale * p.h[i][1] + w * shift.y, scale * p.h[i][2] + w * shift.z, w};
    }
    return p;
}

// A straight piece (degree 1) against a curved one is counted along the
// curved one: crossing it, running beside it within a small offset (a valley
// with a wavy floor, which may hold several minima and saddles), touching it
// nearly tangentially, and far off; polynomial and rational, of degrees 2 to
// 5, near the origin and far from it. Every verdict is borne out by the
// oracle, and each is reached often.
TEST(StationaryBoundsTest, AStraightPieceIsCountedAlongTheCurvedOne) {
    Random rng(20261216);
    Tally tally;
    for (int seed = 0; seed < 1200; ++seed) {
        const std::size_t q = 2 + static_cast<std::size_t>(rng.index(4));
        const bool rational = rng.index(2) == 0;
        const Vector3D shift = seed % 4 == 3 ? V(5e5, 5e6, 100) : V(0, 0, 0);
        const Point3D origin = rng.point(1.0);
        const Vector3D u = rng.direction();
        const Bezier a = moved(random_piece(rng, 1, origin, u, 0.0, false), 1.0, shift);
        Bezier b;
        const int kind = seed % 3;
        if (kind == 0) {
            b = random_piece(rng, q, origin + 0.5 * u - 0.5 * rng.direction(), rng.direction(), 0.3, rational);
        } else if (kind == 1) {
            b = random_piece(rng, q, origin + rng.uniform(-0.2, 0.2) * u + 0.01 * rng.direction(),
                             rng.uniform(0.3, 1.2) * u, 0.01, rational);
        } else {
            b = random_piece(rng, q, origin + 3.0 * rng.direction(), rng.direction(), 0.5, rational);
        }
        b = moved(b, 1.0, shift);
        check_pair(a, b, tally, seed);
        check_pair(b, a, tally, seed);
    }
    EXPECT_GT(tally.none, 300) << tally.one << " " << tally.unknown;
    EXPECT_GT(tally.one, 150) << tally.none << " " << tally.unknown;
    EXPECT_GT(tally.unknown, 50) << tally.none << " " << tally.one;
}

// Where pairs are judged: as they are, scaled by 1e-6 and 1e8, and moved far
// from the origin (scale, then shift).
constexpr std::array<std::array<double, 4>, 4> PLACEMENTS{{
    {1.0, 0.0, 0.0, 0.0},
    {1e-6, 0.0, 0.0, 0.0},
    {1e8, 0.0, 0.0, 0.0},
    {1.0, 5e5, 5e6, 100.0},
}};

// f(a′, b′, scale, shift's x) for the pair moved to each placement.
template <class F>
void at_placements(const Bezier& a, const Bezier& b, F&& f) {
    for (const auto& [scale, x, y, z] : PLACEMENTS) f(moved(a, scale, {x, y, z}), moved(b, scale, {x, y, z}), scale, x);
}

// Polynomial pieces a and b of degrees 1 to 3, b near a (crossing, touching),
// or a few sizes away on the side a bends towards (where the distance along a
// curves down), or anywhere, by seed.
std::array<Bezier, 2> bent_pair(Random& rng, int seed) {
    const std::size_t p = 1 + static_cast<std::size_t>(rng.index(3));
    const std::size_t q = 1 + static_cast<std::size_t>(rng.index(3));
    const Point3D origin = rng.point(1.0);
    const Bezier a = random_piece(rng, p, origin, rng.direction(), 0.6, false);
    const Point3D a0 = P(a.h[0][0], a.h[0][1], a.h[0][2]);
    const Point3D a1 = P(a.h[1][0], a.h[1][1], a.h[1][2]);
    const Point3D a2 = P(a.h[std::min<std::size_t>(2, p)][0], a.h[std::min<std::size_t>(2, p)][1],
                         a.h[std::min<std::size_t>(2, p)][2]);
    const Vector3D bend = (a2 - a1) - (a1 - a0);
    const double size = magnitude(bend);
    Vector3D toward = rng.direction();
    if (seed % 3 == 1 && size > 0.0) toward = (1.0 / size) * bend + 0.3 * rng.vector(1.0);
    const double away = seed % 3 == 0 ? 0.2 : rng.uniform(0.5, 6.0);
    return {a, random_piece(rng, q, a1 + away * toward, rng.direction(), 0.6, false)};
}

// Polynomial pairs of degrees 1 to 3, bent towards or away from each other,
// at every placement: every concave verdict is one the sampled curvature
// bears out.
TEST(StationaryBoundsTest, ConcaveOnlyWhereTheDistanceCurvesDown) {
    Random rng(20261216);
    int concave = 0;
    int moved_concave = 0;
    for (int seed = 0; seed < 1200; ++seed) {
        const std::array<Bezier, 2> pair = bent_pair(rng, seed);
        const Bezier& a = pair[0];
        const Bezier& b = pair[1];
        at_placements(a, b, [&](const Bezier& ma, const Bezier& mb, double scale, double x) {
            const Concavity c = concave_along(ma, mb);
            if (!c.along_first && !c.along_second) return;
            // The verdict rests on the curve's shape, not on where it lies:
            // the curvatures are judged on the pieces as first made.
            const std::array<double, 2> high = highest_curvatures(a, b);
            if (c.along_first) {
                EXPECT_LT(high[0], 0.0) << "seed " << seed << " scale " << scale << " x " << x;
            }
            if (c.along_second) {
                EXPECT_LT(high[1], 0.0) << "seed " << seed << " scale " << scale << " x " << x;
            }
            ++(x == 0.0 ? concave : moved_concave);
        });
    }
    // The verdict is reached often enough to be tested, far from the origin too.
    EXPECT_GT(concave, 200);
    EXPECT_GT(moved_concave, 60);
}

// Polynomial pairs of degrees 1 to 3 (unequal ones too), bent towards or
// away from each other, at every placement: every convex verdict is one the
// sampled curvature along both parameters bears out, and the verdict does not
// depend on which piece comes first.
TEST(StationaryBoundsTest, ConvexOnlyWhereTheDistanceCurvesUp) {
    Random rng(20261218);
    int convex = 0;
    int convex_unequal = 0;
    int not_convex = 0;
    for (int seed = 0; seed < 900; ++seed) {
        const std::array<Bezier, 2> pair = bent_pair(rng, seed);
        const Bezier& a = pair[0];
        const Bezier& b = pair[1];
        at_placements(a, b, [&](const Bezier& ma, const Bezier& mb, double scale, double x) {
            const bool verdict = convex_along_each(ma, mb);
            EXPECT_EQ(convex_along_each(mb, ma), verdict) << "seed " << seed << " scale " << scale << " x " << x;
            if (!verdict) {
                ++not_convex;
                return;
            }
            // Judged on the pieces as first made: scaling and moving change
            // neither sign.
            const std::array<double, 2> low = lowest_curvatures(a, b);
            EXPECT_GT(low[0], 0.0) << "seed " << seed << " scale " << scale << " x " << x;
            EXPECT_GT(low[1], 0.0) << "seed " << seed << " scale " << scale << " x " << x;
            ++convex;
            convex_unequal += a.degree != b.degree;
        });
    }
    EXPECT_GT(convex, 300);
    EXPECT_GT(convex_unequal, 150);
    EXPECT_GT(not_convex, 300);
}

TEST(StationaryBoundsTest, ConcaveKnownPairs) {
    // A cup (y = x², over [−1, 1]) below a segment high above it: along the
    // cup the distance is greatest at its bottom, along the segment it is
    // least above the bottom.
    const Bezier cup = piece_of({P(-1, 1, 0), P(0, -1, 0), P(1, 1, 0)}, {});
    const Bezier high = piece_of({P(-1, 10, 0), P(1, 10, 0)}, {});
    const Concavity c = concave_along(cup, high);
    EXPECT_TRUE(c.along_first);
    EXPECT_FALSE(c.along_second);
    const Concavity swapped = concave_along(high, cup);
    EXPECT_FALSE(swapped.along_first);
    EXPECT_TRUE(swapped.along_second);
    // A segment through the bottom, inside the cup: convex along the cup.
    EXPECT_FALSE(concave_along(cup, piece_of({P(-1, 0, 0), P(1, 0, 0)}, {})).along_first);
    // Rational pieces and pieces above cubics are left to the other bounds.
    EXPECT_FALSE(concave_along(piece_of({P(-1, 1, 0), P(0, -1, 0), P(1, 1, 0)}, {1.0, 2.0, 1.0}), high).along_first);
    const Bezier quartic = piece_of({P(-1, 1, 0), P(-0.5, -1, 0), P(0, -1, 0), P(0.5, -1, 0), P(1, 1, 0)}, {});
    EXPECT_FALSE(concave_along(quartic, high).along_first);
}

TEST(StationaryBoundsTest, KnownPairs) {
    const Bezier x_axis = piece_of({P(-1, 0, 0), P(1, 0, 0)}, {});
    // Two segments crossing: one stationary point, the crossing.
    EXPECT_EQ(stationary_count(x_axis, piece_of({P(0, -1, 0.5), P(0, 1, 0.5)}, {})), StationaryCount::AtMostOne);
    // Parallel segments: a whole valley of them.
    EXPECT_EQ(stationary_count(x_axis, piece_of({P(-1, 1, 0), P(1, 1, 0)}, {})), StationaryCount::Unknown);
    // A segment far along the axis, turned away: the distance only grows.
    EXPECT_EQ(stationary_count(x_axis, piece_of({P(5, 0, 0), P(6, 1, 0)}, {})), StationaryCount::None);
    // A parabola over a segment below its vertex: the vertex and its foot.
    const Bezier cup = piece_of({P(-1, 1, 0), P(0, -1, 0), P(1, 1, 0)}, {});
    EXPECT_NE(stationary_count(cup, piece_of({P(-1, -1, 0), P(1, -1, 0)}, {})), StationaryCount::None);
    // The same segment turned on end below the vertex: the nearest point is
    // its end, where the distance still falls, so nothing is stationary.
    EXPECT_EQ(stationary_count(cup, piece_of({P(0, -3, 0), P(0, -2, 0)}, {})), StationaryCount::None);
}

}  // namespace
}  // namespace tavrilon::itest
