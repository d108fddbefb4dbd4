// Bezier patch nets written from a B-spline surface: they reproduce the
// surface, and every writing path gives the same bits.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "bspline_surface_oracle.hpp"
#include "param_name.hpp"
#include "patch_net_samples.hpp"
#include "surfaces/bspline/bspline_surface.hpp"
#include "surfaces/bspline/net_bounds.hpp"
#include "surfaces/bspline/patch_net.hpp"

namespace tavrilon {
namespace {

using testing_support::catalogue_surface;
using testing_support::near;
using testing_support::ParamName;
using testing_support::Random;
using testing_support::SurfaceCase;
using testing_support::surface_catalogue;
using testing_support::coords_of;
using testing_support::net_length;
using testing_support::net_of;
using testing_support::of_degrees;

// Tensor de Casteljau on a net at local (s, t), as a Cartesian point.
Point3D eval_net(const std::vector<double>& net, std::size_t rows, std::size_t cols, std::size_t coords, double s,
                 double t) {
    // Each row is first reduced along t to one point, then those points are reduced along s.
    // Homogeneous coordinates are blended undivided and the weight is divided out once at the end,
    // because blending divided points would give a different surface when the weights differ.
    std::vector<std::vector<double>> row_points;
    for (std::size_t i = 0; i < rows; ++i) {
        std::vector<std::vector<double>> pts;
        for (std::size_t j = 0; j < cols; ++j) {
            pts.emplace_back(net.begin() + (i * cols + j) * coords, net.begin() + (i * cols + j + 1) * coords);
        }
        for (std::size_t r = 1; r < cols; ++r) {
            // Overwriting in place works because j ascends: pts[j + 1] still holds the previous
            // level's value when pts[j] is computed from it.
            for (std::size_t j = 0; j + r < cols; ++j) {
                for (std::size_t k = 0; k < coords; ++k) pts[j][k] = (1 - t) * pts[j][k] + t * pts[j + 1][k];
            }
        }
        row_points.push_back(pts[0]);
    }
    for (std::size_t r = 1; r < rows; ++r) {
        for (std::size_t i = 0; i + r < rows; ++i) {
            for (std::size_t k = 0; k < coords; ++k) {
                row_points[i][k] = (1 - s) * row_points[i][k] + s * row_points[i + 1][k];
            }
        }
    }
    const auto& h = row_points[0];
    if (coords == 4) return {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
    return {h[0], h[1], h[2]};
}

// The fixture holds no state; each test builds its own surface from the catalogue case and a seed.
class PatchCatalogue : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(PatchCatalogue, NetsReproduceTheSurface) {
    const BSplineSurface s = catalogue_surface(GetParam(), 41);
    const PatchTree& tree = s.patch_tree();
    const std::size_t rows = s.u_degree() + 1;
    const std::size_t cols = s.v_degree() + 1;
    // There is one patch for each pair of intervals between neighbouring breaks. With 4 breaks in
    // u and 3 in v that makes 3 * 2 = 6 patches.
    ASSERT_EQ(tree.patch_count(), (s.u_knot_vector().breaks().size() - 1) * (s.v_knot_vector().breaks().size() - 1));
    Random rng(3);
    for (std::size_t k = 0; k < tree.patch_count(); ++k) {
        const std::vector<double> net = net_of(s, k);
        const PatchDomain d = tree.patch(k);
        std::vector<Point3D> points;
        net_points(net, coords_of(s), points);
        ASSERT_EQ(points.size(), rows * cols);
        // Corners lie on the surface.
        EXPECT_TRUE(near(points[0], s.eval_point(d.u_start, d.v_start), 1e-11));
        // The end break is shared with the next patch, so the parameter steps back by one double
        // to keep the evaluation on this patch's side. The step is far too small to matter at a
        // tolerance of 1e-11.
        EXPECT_TRUE(near(points[cols - 1], s.eval_point(d.u_start, std::nextafter(d.v_end, d.v_start)), 1e-11));
        EXPECT_TRUE(near(points[rows * cols - 1],
                         s.eval_point(std::nextafter(d.u_end, d.u_start), std::nextafter(d.v_end, d.v_start)), 1e-11));
        for (int m = 0; m < 6; ++m) {
            const double a = rng.uniform(0, 1);
            const double b = rng.uniform(0, 1);
            // The net uses local parameters in [0, 1] and the surface uses global ones. On a patch
            // with u from 2 to 4, a = 0.25 corresponds to u = 2.5.
            const Point3D want = s.eval_point(d.u_start + (d.u_end - d.u_start) * a,
                                              d.v_start + (d.v_end - d.v_start) * b);
            EXPECT_TRUE(near(eval_net(net, rows, cols, coords_of(s), a, b), want, 1e-11)) << "patch " << k;
        }
        // Every patch lies in its box.
        const BoundingBox3D* box = nullptr;
        // Leaves need not stand in patch order among the nodes, so the one whose box_index equals
        // k is searched for. The assertion after the loop stops the test before a null box could
        // be read.
        for (const BoxTree::Node& node : tree.box_tree.nodes()) {
            if (std::holds_alternative<BoxTree::Leaf>(node.kind) && std::get<BoxTree::Leaf>(node.kind).box_index == k)
                box = &node.box;
        }
        ASSERT_NE(box, nullptr);
        for (int m = 0; m < 6; ++m) {
            const Point3D q = s.eval_point(rng.uniform(d.u_start, d.u_end), rng.uniform(d.v_start, d.v_end));
            EXPECT_LE(box->min.x, q.x + 1e-12);
            EXPECT_GE(box->max.x, q.x - 1e-12);
            EXPECT_LE(box->min.z, q.z + 1e-12);
            EXPECT_GE(box->max.z, q.z - 1e-12);
        }
    }
}

// Compares the boxes computed from a net with derivatives sampled from the surface itself.
// Repeating this on halved nets shows that the bounds also hold for the pieces a subdivision
// produces, not just for whole patches.
TEST_P(PatchCatalogue, BoundsEncloseSampledDerivativesOfNetsAndHalves) {
    const BSplineSurface s = catalogue_surface(GetParam(), 43);
    const PatchTree& tree = s.patch_tree();
    const std::size_t rows = s.u_degree() + 1;
    const std::size_t cols = s.v_degree() + 1;
    const std::size_t coords = coords_of(s);
    Random rng(4);
    const Point3D query{1.3, 0.7, 2.0};
    // The slack grows with the size of the quantities compared, so rounding in large derivatives
    // does not count as leaving the interval.
    const auto inside = [](Interval i, double x, double scale) {
        const double slack = 1e-9 * scale;
        return i.lo - slack <= x && x <= i.hi + slack;
    };
    for (std::size_t k = 0; k < tree.patch_count(); k += 2) {
        std::vector<double> net = net_of(s, k);
        PatchDomain d = tree.patch(k);
        // The patch, then its first half in u and the second half of that in v.
        for (int level = 0; level < 3; ++level) {
            if (level > 0) {
                std::vector<double> first(net.size());
                std::vector<double> second(net.size());
                // The net and its domain must be narrowed together, or the samples below would
                // come from a different piece than the bounds. A domain [0, 1] x [0, 1] becomes
                // [0, 0.5] x [0, 1] at level 1 and [0, 0.5] x [0.5, 1] at level 2.
                halve_net(net, rows, cols, coords, level == 1, first, second);
                if (level == 1) {
                    net = first;
                    d.u_end = (d.u_start + d.u_end) * 0.5;
                } else {
                    net = second;
                    d.v_start = (d.v_start + d.v_end) * 0.5;
                }
            }
            std::vector<Point3D> points;
            net_points(net, coords, points);
            const DerivativeBounds b = derivative_bounds(net, points, rows, cols, coords, true);
            const DistanceBounds g = distance_bounds(net, points, rows, cols, coords, query, true);
            // This is one lower bound for the whole piece, so it is computed once and compared
            // with the distance at each sample below.
            const double bound = oriented_distance_bound(points, rows, cols, query, axis_distance_bound(points, query));
            const double wu = d.u_end - d.u_start;
            const double wv = d.v_end - d.v_start;
            for (int m = 0; m < 25; ++m) {
                const double u = d.u_start + wu * rng.uniform(0, 1);
                const double v = d.v_start + wv * rng.uniform(0, 1);
                const SurfaceDerivatives sd = s.derivatives(u, v, 2);
                // Bounds refer to local parameters, so by the chain rule each derivative in u
                // brings a factor wu and each in v a factor wv. With wu = 0.5 and wv = 0.25, S_u
                // is scaled by 0.5, S_uu by 0.25 and S_uv by 0.125.
                const Vector3D su = sd.su * wu;
                const Vector3D sv = sd.sv * wv;
                const Vector3D suu = sd.suu * (wu * wu);
                const Vector3D suv = sd.suv * (wu * wv);
                const Vector3D svv = sd.svv * (wv * wv);
                // The leading 1 keeps the scale at 10 or more, which leaves a slack of at least
                // 1e-8 even where the derivatives vanish.
                const double sc = 10.0 * (1.0 + magnitude(suu) + magnitude(svv) + magnitude(su) + magnitude(sv));
                const double pt[3] = {sd.point.x, sd.point.y, sd.point.z};
                const double a[3] = {su.x, su.y, su.z};
                const double c[3] = {sv.x, sv.y, sv.z};
                const double e[3] = {suu.x, suu.y, suu.z};
                const double f[3] = {suv.x, suv.y, suv.z};
                const double h[3] = {svv.x, svv.y, svv.z};
                for (int x = 0; x < 3; ++x) {
                    EXPECT_TRUE(inside(b.s[x], pt[x], sc));
                    EXPECT_TRUE(inside(b.su[x], a[x], sc)) << "patch " << k << " level " << level;
                    EXPECT_TRUE(inside(b.sv[x], c[x], sc)) << "patch " << k << " level " << level;
                    EXPECT_TRUE(inside(b.suu[x], e[x], sc)) << "patch " << k << " level " << level;
                    EXPECT_TRUE(inside(b.suv[x], f[x], sc)) << "patch " << k << " level " << level;
                    EXPECT_TRUE(inside(b.svv[x], h[x], sc)) << "patch " << k << " level " << level;
                }
                // With D = S - query, the g and h terms are the first and second derivatives of
                // |D|^2 / 2: the gradient is D . S_u, and differentiating again gives S_u . S_u +
                // D . S_uu. The slack is widened by |D| because D multiplies the derivatives.
                const Vector3D dd = sd.point - query;
                const double dsc = sc * (1.0 + magnitude(dd));
                EXPECT_TRUE(inside(g.g_u, dot(dd, su), dsc));
                EXPECT_TRUE(inside(g.g_v, dot(dd, sv), dsc));
                EXPECT_TRUE(inside(g.h_uu, dot(su, su) + dot(dd, suu), dsc));
                EXPECT_TRUE(inside(g.h_uv, dot(su, sv) + dot(dd, suv), dsc));
                EXPECT_TRUE(inside(g.h_vv, dot(sv, sv) + dot(dd, svv), dsc));
                // The relative term covers rounding in large values, and the absolute term keeps
                // the check meaningful when the bound is zero.
                EXPECT_LE(squared_magnitude(su), g.su_max_sq * (1 + 1e-9) + 1e-12);
                EXPECT_LE(squared_magnitude(sv), g.sv_max_sq * (1 + 1e-9) + 1e-12);
                EXPECT_LE(bound, magnitude(dd) * (1 + 1e-12) + 1e-12);
            }
        }
    }
}

// Runs both tests above once for each catalogue surface, with ParamName supplying the test names.
INSTANTIATE_TEST_SUITE_P(Surfaces, PatchCatalogue, ::testing::ValuesIn(surface_catalogue()), ParamName{});

// The two passes written plainly, in the stated summation order.
std::vector<double> two_pass_reference(const BSplineSurface& s, std::size_t k) {
    const PatchTree& tree = s.patch_tree();
    const SurfaceGrid g = s.grid();
    const SpanConversion cu = u_conversion(g, tree, k);
    const SpanConversion cv = v_conversion(g, tree, k);
    const std::size_t p = s.u_degree();
    const std::size_t q = s.v_degree();
    const std::size_t coords = coords_of(s);
    // Holds the result of the first pass: p + 1 rows of poles, already converted along v into q +
    // 1 Bezier points each, but not yet along u.
    std::vector<double> t((p + 1) * (q + 1) * coords, 0.0);
    for (std::size_t j = 0; j <= p; ++j) {
        // Pole indices wrap around for periodic surfaces. With 6 poles and first_pole = 5, the
        // offsets 0, 1, 2 select poles 5, 0, 1.
        const std::size_t a = (cu.first_pole + j) % cu.pole_count;
        for (std::size_t c = 0; c <= q; ++c) {
            for (std::size_t m = 0; m < coords; ++m) {
                double sum = 0.0;
                // The sum starts at 0.0 and adds terms by ascending l. Floating-point addition is
                // not associative, so another order could change the last bits and break the exact
                // comparison.
                for (std::size_t l = 0; l <= q; ++l) {
                    const std::size_t b = (cv.first_pole + l) % cv.pole_count;
                    const Point3D pole = s.poles()[a * s.v_pole_count() + b];
                    const double w = s.is_rational() ? (*s.weights())[a * s.v_pole_count() + b] : 1.0;
                    const double xyz[4] = {pole.x, pole.y, pole.z, 1.0};
                    // Rational poles enter in homogeneous form: a pole (1, 2, 3) of weight 2
                    // contributes 2, 4, 6 and 2. Polynomial poles enter unchanged, with three
                    // coordinates.
                    const double value = s.is_rational() ? (m == 3 ? w : w * xyz[m]) : xyz[m];
                    sum += cv.matrix[c * (q + 1) + l] * value;
                }
                t[(j * (q + 1) + c) * coords + m] = sum;
            }
        }
    }
    std::vector<double> net(t.size(), 0.0);
    for (std::size_t i = 0; i <= p; ++i) {
        for (std::size_t c = 0; c < (q + 1) * coords; ++c) {
            double sum = 0.0;
            // The second pass mixes whole rows of t, so one loop over c covers the points and
            // coordinates of a row together.
            for (std::size_t j = 0; j <= p; ++j) sum += cu.matrix[i * (p + 1) + j] * t[j * (q + 1) * coords + c];
            net[i * (q + 1) * coords + c] = sum;
        }
    }
    return net;
}

TEST(PatchNets, EveryPathEqualsTheTwoPassesBitForBit) {
    const std::pair<std::size_t, std::size_t> degrees[] = {{2, 2}, {3, 3}, {2, 3}, {7, 7}, {8, 2}, {1, 9}};
    for (const auto& [p, q] : degrees) {
        for (bool rational : {false, true}) {
            for (bool periodic : {false, true}) {
                const BSplineSurface s = of_degrees(p, q, rational, periodic);
                for (std::size_t k = 0; k < s.patch_tree().patch_count(); ++k) {
                    const std::vector<double> got = net_of(s, k);
                    const std::vector<double> want = two_pass_reference(s, k);
                    ASSERT_EQ(got.size(), want.size());
                    for (std::size_t i = 0; i < got.size(); ++i) {
                        // Comparing bit patterns is stricter than comparing doubles: it tells -0.0
                        // from 0.0, which == treats as equal.
                        ASSERT_EQ(std::bit_cast<std::uint64_t>(got[i]), std::bit_cast<std::uint64_t>(want[i]))
                            << p << "x" << q << " rational " << rational << " periodic " << periodic << " patch " << k
                            << " entry " << i;
                    }
                }
            }
        }
    }
}

TEST(PatchNets, LayoutAndUntouchedTails) {
    const BSplineSurface s = of_degrees(2, 3, true);
    // Degrees (2, 3) give 3 * 4 points with four coordinates each, hence 48 doubles.
    EXPECT_EQ(net_length(s), 48u);
    const std::size_t n = net_length(s);
    // Both buffers are five entries longer than needed and filled with 7.5, so a write past the
    // net's length shows up in the tail.
    std::vector<double> scratch(n + 5, 7.5);
    std::vector<double> net(n + 5, 7.5);
    s.write_patch_net(s.patch_tree(), 1, scratch, net);
    for (std::size_t i = n; i < n + 5; ++i) {
        EXPECT_EQ(net[i], 7.5);
        EXPECT_EQ(scratch[i], 7.5);
    }
    // Point (i, c) at (4·i + c)·4: the corner (2, 3) is the patch's far corner.
    const PatchDomain d = s.patch_tree().patch(1);
    // The offset is (4 * 2 + 3) * 4 = 44, so the last point occupies entries 44 to 47. Stepping
    // the end parameters towards 0.0 moves them back into the patch as long as they are positive.
    const double* c = net.data() + (4 * 2 + 3) * 4;
    const Point3D corner{c[0] / c[3], c[1] / c[3], c[2] / c[3]};
    EXPECT_TRUE(near(corner, s.eval_point(std::nextafter(d.u_end, 0.0), std::nextafter(d.v_end, 0.0)), 1e-11));
}

TEST(PatchNets, HalvesShareTheirSeamExactly) {
    const BSplineSurface s = of_degrees(3, 2, true);
    const std::vector<double> net = net_of(s, 0);
    const std::size_t rows = 4;
    const std::size_t cols = 3;
    const std::size_t coords = 4;
    const std::size_t row = cols * coords;
    for (bool split_u : {true, false}) {
        std::vector<double> first(net.size());
        std::vector<double> second(net.size());
        halve_net(net, rows, cols, coords, split_u, first, second);
        if (split_u) {
            // Halving keeps the outer rows of the net: row 0 in the first half and row 3 in the
            // second. The first half's last row and the second half's first row are the same seam,
            // and exact equality there leaves no gap between the pieces.
            for (std::size_t k = 0; k < row; ++k) {
                EXPECT_EQ(first[k], net[k]);
                EXPECT_EQ(second[3 * row + k], net[3 * row + k]);
                EXPECT_EQ(first[3 * row + k], second[k]);
            }
        } else {
            for (std::size_t r = 0; r < rows; ++r) {
                // The same holds along v, where the offset 2 * coords reaches the last of the
                // three columns.
                for (std::size_t k = 0; k < coords; ++k) {
                    EXPECT_EQ(first[r * row + k], net[r * row + k]);
                    EXPECT_EQ(second[r * row + 2 * coords + k], net[r * row + 2 * coords + k]);
                    EXPECT_EQ(first[r * row + 2 * coords + k], second[r * row + k]);
                }
            }
        }
        // The halves reproduce the net over their halves.
        for (double a : {0.0, 0.3, 1.0}) {
            for (double b : {0.0, 0.6, 1.0}) {
                // Local parameters of a half are mapped back to the whole net. With a split in u,
                // a = 0.3 is 0.15 in the first half and 0.65 in the second, while b stays as it
                // is.
                const double fa = split_u ? a * 0.5 : a;
                const double fb = split_u ? b : b * 0.5;
                EXPECT_TRUE(
                    near(eval_net(first, rows, cols, coords, a, b), eval_net(net, rows, cols, coords, fa, fb), 1e-13));
                const double sa = split_u ? 0.5 + a * 0.5 : a;
                const double sb = split_u ? b : 0.5 + b * 0.5;
                EXPECT_TRUE(
                    near(eval_net(second, rows, cols, coords, a, b), eval_net(net, rows, cols, coords, sa, sb), 1e-13));
            }
        }
    }
    const std::vector<double> one{1.0, 2.0, 3.0};
    std::vector<double> first(3);
    std::vector<double> second(3);
    // A single block has no neighbour to blend with, so both halves are plain copies of it.
    halve_blocks(one, 1, 3, first, second);
    EXPECT_EQ(first, one);
    EXPECT_EQ(second, one);
}

TEST(PatchNets, CollapseAndPoints) {
    std::vector<double> net(3 * 4 * 3);
    // Each entry equals its own index, so a value found after a collapse tells which entry it was
    // copied from.
    for (std::size_t i = 0; i < net.size(); ++i) net[i] = static_cast<double>(i);
    std::vector<double> along_u = net;
    collapse_net(along_u, 3, 4, 3, true, 1);
    for (std::size_t r = 0; r < 3; ++r) {
        // Collapsing along u to side 1 repeats the last row, entries 24 to 35, in all three rows.
        for (std::size_t k = 0; k < 12; ++k) EXPECT_EQ(along_u[r * 12 + k], net[2 * 12 + k]);
    }
    std::vector<double> along_v = net;
    collapse_net(along_v, 3, 4, 3, false, 1);
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t c = 0; c < 4; ++c) {
            // Along v each row keeps its own last point, which starts at offset 9 within the row
            // of 12.
            for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(along_v[r * 12 + c * 3 + k], net[r * 12 + 9 + k]);
        }
    }
    std::vector<double> first_side = net;
    collapse_net(first_side, 3, 4, 3, false, 0);
    // Side 0 copies the first column instead: entry 21, the x of the last point in row 1, becomes
    // 12, the x of that row's first point.
    EXPECT_EQ(first_side[12 + 3 * 3], net[12]);
    std::vector<double> empty;
    // With zero rows there is no edge to copy from, and the empty net must stay empty.
    collapse_net(empty, 0, 4, 3, true, 0);
    EXPECT_TRUE(empty.empty());

    // The vector starts with nine unrelated points, so the comparisons also show that net_points
    // replaces old contents rather than appending to them.
    std::vector<Point3D> points(9, Point3D{5, 5, 5});
    // The point (2, 4, 6) with weight 2 divides to (1, 2, 3). The ninth value does not complete a
    // group of four and yields no point.
    const std::vector<double> homogeneous{2, 4, 6, 2, 3, 3, 3, 3, 9};
    net_points(homogeneous, 4, points);
    EXPECT_EQ(points, (std::vector<Point3D>{{1, 2, 3}, {1, 1, 1}}));
    net_points(std::vector<double>{1, 2, 3, 4, 5, 6}, 3, points);
    EXPECT_EQ(points, (std::vector<Point3D>{{1, 2, 3}, {4, 5, 6}}));
}

}  // namespace
}  // namespace tavrilon
