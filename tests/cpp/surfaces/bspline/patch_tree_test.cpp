// The patch tree of a B-spline surface: numbering, boxes and summaries of its
// patches.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "allocation_count.hpp"
#include "bspline_surface_oracle.hpp"
#include "param_name.hpp"
#include "patch_net_samples.hpp"
#include "surfaces/bspline/bspline_surface.hpp"
#include "surfaces/bspline/net_bounds.hpp"
#include "surfaces/bspline/patch_tree.hpp"

namespace tavrilon {
namespace {

using testing_support::catalogue_surface;
using testing_support::DirectionCase;
using testing_support::kInf;
using testing_support::kNaN;
using testing_support::SurfaceCase;
using testing_support::surface_catalogue;
using testing_support::net_of;
using testing_support::of_degrees;

// Checks the tree that a B-spline surface keeps over its patches, the pieces between neighbouring
// breaks in u and v. Small hand-made surfaces pin down numbering, crease flags and copying, while
// loops over the shared catalogue compare span tables, summaries and stored control nets with
// values worked out separately. The tree is built when patch_tree() is first called and then stays
// with the surface, so the copy test depends on the order of its calls.
TEST(PatchTreeTest, SinglePatchNumberingAndCreases) {
    auto bilinear = BSplineSurface::make(1, 1, {{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 1}}}, {0, 1}, {2, 2}, {0, 1},
                                         {2, 2}, false, false);
    ASSERT_TRUE(bilinear.has_value());
    const PatchTree& one = bilinear->patch_tree();
    EXPECT_EQ(one.patch_count(), 1u);
    const PatchDomain d = one.patch(0);
    EXPECT_EQ(d.u_start, 0.0);
    EXPECT_EQ(d.v_end, 1.0);
    EXPECT_EQ(d.creases, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_EQ(one.box_tree.nodes().size(), 1u);

    // Three u spans and two v spans: patch 3 is u span 1, v span 1.
    const DirectionCase u{3, {0, 1, 2, 3}, {4, 1, 2, 4}, false};
    const DirectionCase v{1, {0, 1, 2}, {2, 1, 2}, false};
    const BSplineSurface s = catalogue_surface({"grid", u, v, false}, 5);
    const PatchTree& tree = s.patch_tree();
    EXPECT_EQ(tree.patch_count(), 6u);
    // The v span runs fastest: index = u span * number of v spans + v span, here 1 * 2 + 1 = 3.
    const PatchDomain p3 = tree.patch(3);
    EXPECT_EQ(p3.u_start, 1.0);
    EXPECT_EQ(p3.u_end, 2.0);
    EXPECT_EQ(p3.v_start, 1.0);
    EXPECT_EQ(p3.v_end, 2.0);
    // Degree 3: multiplicity 1 and 2 are smooth, 3 would be a crease; degree 1:
    // every interior break is one.
    EXPECT_EQ(tree.u_creases, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(tree.v_creases, (std::vector<bool>{true, true, true}));
    // The break at 1 now has multiplicity 3, equal to the degree, which is where the flag switches
    // on; the grid above stopped at 2.
    const DirectionCase u3{3, {0, 1, 2}, {4, 3, 4}, false};
    EXPECT_EQ(catalogue_surface({"crease", u3, v, false}, 5).patch_tree().u_creases,
              (std::vector<bool>{true, true, true}));
    // A periodic quadratic direction with a simple seam: unset at both ends.
    const DirectionCase per{2, {0, 1, 2, 3}, {1, 1, 1, 1}, true};
    EXPECT_EQ(catalogue_surface({"seam", per, v, false}, 5).patch_tree().u_creases,
              (std::vector<bool>{false, false, false, false}));
}

TEST(PatchTreeTest, BoxesIgnoreWeightsAndNaNCoordinates) {
    // With positive weights a rational point lies in the convex hull of its poles, so boxes taken
    // from the poles alone bound both surfaces and have to match exactly.
    const BSplineSurface rational = of_degrees(3, 2, true);
    const BSplineSurface plain = BSplineSurface::from_parts(
        rational.u_knot_vector(), rational.v_knot_vector(),
        std::vector<Point3D>(rational.poles().begin(), rational.poles().end()), std::nullopt);
    const auto& a = rational.patch_tree().box_tree.nodes();
    const auto& b = plain.patch_tree().box_tree.nodes();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].box, b[i].box);

    std::vector<Point3D> poles(plain.poles().begin(), plain.poles().end());
    poles[0].x = kNaN;
    const BSplineSurface holed = BSplineSurface::from_parts(plain.u_knot_vector(), plain.v_knot_vector(), poles,
                                                            std::nullopt);
    const BoundingBox3D& root = holed.patch_tree().box_tree.nodes()[0].box;
    EXPECT_FALSE(std::isnan(root.min.x));
    EXPECT_FALSE(std::isnan(root.max.x));
    // Patch 0's box in x comes from its other poles.
    for (const auto& node : holed.patch_tree().box_tree.nodes()) {
        if (std::holds_alternative<BoxTree::Leaf>(node.kind) && std::get<BoxTree::Leaf>(node.kind).box_index == 0) {
            double lo = testing_support::kInf;
            // Degrees 3 and 2 put patch 0 under pole rows 0 to 3 and columns 0 to 2. Poles are
            // stored row by row, so pole (1, 2) sits at v_pole_count + 2.
            for (std::size_t i = 0; i <= 3; ++i) {
                for (std::size_t j = 0; j <= 2; ++j) {
                    const double x = poles[i * plain.v_pole_count() + j].x;
                    if (!std::isnan(x)) lo = std::min(lo, x);
                }
            }
            EXPECT_EQ(node.box.min.x, lo);
        }
    }
}

TEST(PatchTreeTest, CopiesCarryABuiltTreeAndTransformsStartAfresh) {
    const BSplineSurface s = of_degrees(2, 2, false);
    // Has to be taken before the patch_tree() call below, while s has no tree to hand over.
    const BSplineSurface fresh_copy = s;
    (void)s.patch_tree();
    const BSplineSurface copy = s;
    // No allocation means that the copy received the finished tree; the address check below shows
    // that it holds its own and does not share that of s.
    EXPECT_FALSE(allocates([&] { (void)copy.patch_tree(); }));
    EXPECT_EQ(copy.patch_tree().u_breaks, s.patch_tree().u_breaks);
    EXPECT_NE(&copy.patch_tree(), &s.patch_tree());
    // Moving the poles makes the old boxes wrong, so the result must not inherit the tree and has
    // to allocate a new one.
    const BSplineSurface moved = s.transformed(Transform::translation({1, 2, 3}));
    EXPECT_TRUE(allocates([&] { (void)moved.patch_tree(); }));
    // Copied before the tree was built: it builds its own when asked.
    EXPECT_TRUE(allocates([&] { (void)fresh_copy.patch_tree(); }));
}

TEST(PatchTreeTest, SpanOneUlpWideKeepsItsOwnPoles) {
    // Breaks 1 + ulp and 1 + 2 ulp: the midpoint of the span between them
    // rounds onto 1 + 2 ulp, the start of the next span.
    const double a = std::nextafter(1.0, 2.0);
    const double b = std::nextafter(a, 2.0);
    // From 2 upwards doubles are 2 ulp apart, so the sum 2 + 3 ulp is a tie and rounds to the even
    // neighbour 2 + 4 ulp, half of which is b. If this failed, the test would not reach the case
    // it is for.
    ASSERT_EQ((a + b) * 0.5, b);
    std::vector<std::vector<Point3D>> poles;
    for (int i = 0; i < 4; ++i) poles.push_back({{double(i), 0, double(i * i)}, {double(i), 1, 0}});
    auto s = BSplineSurface::make(1, 1, poles, {0, a, b, 2}, {2, 1, 1, 2}, {0, 1}, {2, 2}, false, false);
    ASSERT_TRUE(s.has_value());
    const PatchTree& tree = s->patch_tree();
    ASSERT_EQ(tree.patch_count(), 3u);
    // Each entry is the first pole row acting on a span. Looking the middle span up by its
    // midpoint would give 2, and its patch would be shaped by rows 2 and 3.
    EXPECT_EQ(tree.u_bezier.first_poles, (std::vector<std::size_t>{0, 1, 2}));
    const std::vector<double> net = net_of(*s, 1);
    EXPECT_EQ(net[0], 1.0);  // row 0 is pole row 1
    EXPECT_EQ(net[2 * 3], 2.0);  // row 1 is pole row 2
}

TEST(PatchTreeTest, SpanTablesAgreeWithTheKnotVectorOnOrdinaryKnots) {
    for (const SurfaceCase& c : surface_catalogue()) {
        const BSplineSurface s = catalogue_surface(c, 1);
        const std::vector<double> breaks = s.u_knot_vector().breaks();
        const SpanTable mine = span_tables(s.u_knot_vector(), breaks);
        const SpanTable theirs = s.u_knot_vector().span_bezier_matrices(breaks);
        EXPECT_EQ(mine.first_poles, theirs.first_poles) << c.name;
        ASSERT_EQ(mine.matrices.size(), theirs.matrices.size());
        for (std::size_t i = 0; i < mine.matrices.size(); ++i) {
            EXPECT_NEAR(mine.matrices[i], theirs.matrices[i], 1e-12) << c.name;
        }
    }
}

TEST(PatchTreeTest, SummariesHoldEachNetsCornersAndBox) {
    for (const SurfaceCase& c : surface_catalogue()) {
        const BSplineSurface s = catalogue_surface(c, 8);
        const PatchTree& tree = s.patch_tree();
        ASSERT_EQ(tree.summaries.size(), tree.patch_count()) << c.name;
        const std::size_t rows = s.u_degree() + 1;
        const std::size_t cols = s.v_degree() + 1;
        for (std::size_t k = 0; k < tree.patch_count(); ++k) {
            const std::vector<double> net = net_of(s, k);
            std::vector<Point3D> points;
            net_points(net, s.is_rational() ? 4 : 3, points);
            const PatchSummary& m = tree.summaries[k];
            // Corners go (0, 0), (0, last), (last, 0), (last, last) with u counting rows. For
            // degrees 3 and 2 these are points 0, 2, 9 and 11.
            EXPECT_EQ(m.corners[0], points[0]);
            EXPECT_EQ(m.corners[1], points[cols - 1]);
            EXPECT_EQ(m.corners[2], points[(rows - 1) * cols]);
            EXPECT_EQ(m.corners[3], points.back());
            EXPECT_EQ(m.box, BoundingBox3D::of_points(points)) << c.name << " " << k;
        }
    }
}

TEST(PatchTreeTest, KeptNetsAreTheWrittenNets) {
    for (const SurfaceCase& c : surface_catalogue()) {
        const BSplineSurface s = catalogue_surface(c, 12);
        const PatchTree& tree = s.patch_tree();
        ASSERT_FALSE(tree.nets.empty()) << c.name;
        PatchTree bare = tree;
        // With the stored nets gone, write_patch_net has to compute the net and cannot hand back
        // the values it is compared with.
        bare.nets.clear();
        // All nets of a surface have the same length and lie back to back, patch k starting at k *
        // len.
        const std::size_t len = tree.nets.size() / tree.patch_count();
        std::vector<double> scratch(len);
        std::vector<double> net(len);
        for (std::size_t k = 0; k < tree.patch_count(); ++k) {
            write_patch_net(s.grid(), bare, k, scratch, net);
            for (std::size_t i = 0; i < len; ++i) {
                // Comparing bytes is stricter than ==, as 0.0 and -0.0 count as different.
                ASSERT_EQ(std::memcmp(&net[i], &tree.nets[k * len + i], sizeof(double)), 0) << c.name << " " << k;
            }
        }
    }
}

}  // namespace
}  // namespace tavrilon
