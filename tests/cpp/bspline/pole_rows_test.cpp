#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bspline/knot_vector.hpp"
#include "bspline/pole_rows.hpp"
#include "bspline_test_support.hpp"
#include "curves/bspline/bspline_curve.hpp"
#include "de_boor_oracle.hpp"
#include "param_name.hpp"
#include "shape_comparison.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {
namespace {

using testing_support::ParamName;

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
bool same_bits(const Point3D& a, const Point3D& b) {
    return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z);
}

std::vector<Point3D> random_poles(std::size_t count, std::uint64_t seed) {
    testing_support::Random rng(seed);
    std::vector<Point3D> out;
    for (std::size_t i = 0; i < count; ++i) out.push_back(rng.point(5.0));
    return out;
}

std::vector<double> random_weights(std::size_t count, std::uint64_t seed) {
    testing_support::Random rng(seed);
    std::vector<double> out;
    for (std::size_t i = 0; i < count; ++i) out.push_back(rng.uniform(0.3, 3.0));
    return out;
}

// Every pole of `before` in homogeneous form, in its own order.
std::vector<HomogeneousPoint> homogeneous(const WeightedPoles& before) {
    std::vector<HomogeneousPoint> out(before.size());
    before.copy_to(0, out);
    return out;
}

// ---- layout ----

TEST(PoleLayout, GroupsOfAGridAlongEitherDirection) {
    const std::size_t nu = 3;
    const std::size_t nv = 4;
    // Along v: n_u contiguous rows of n_v positions, pole (o, j) of the grid.
    const PoleLayout along_v = PoleLayout::grid_along_v(nu);
    EXPECT_EQ(along_v.outer_rows(), nu);
    EXPECT_EQ(along_v.group_width(), 1u);
    for (std::size_t o = 0; o < nu; ++o) {
        for (std::size_t j = 0; j < nv; ++j) EXPECT_EQ(along_v.index(o, j, 0, nv), o * nv + j);
    }
    // Along u: one row of n_u positions, each a group holding grid row j.
    const PoleLayout along_u = PoleLayout::grid_along_u(nv);
    EXPECT_EQ(along_u.outer_rows(), 1u);
    EXPECT_EQ(along_u.group_width(), nv);
    for (std::size_t j = 0; j < nu; ++j) {
        for (std::size_t e = 0; e < nv; ++e) EXPECT_EQ(along_u.index(0, j, e, nu), j * nv + e);
    }
    // One row: both values of `contiguous` are the same layout.
    const PoleLayout one_a{1, true};
    const PoleLayout one_b{1, false};
    for (std::size_t j = 0; j < 5; ++j) EXPECT_EQ(one_a.index(0, j, 0, 5), one_b.index(0, j, 0, 5));
    EXPECT_EQ(PoleLayout::curve(), one_a);
}

TEST(WeightedPoles, ReadsHomogeneousValuesWithoutCopying) {
    const std::vector<Point3D> poles{{1, 2, 3}, {-4, 0.5, 7}, {0.1, 0.2, 0.3}};
    const std::vector<double> weights{2.0, 0.3, 1.0};
    const WeightedPoles rational(poles, weights);
    std::vector<HomogeneousPoint> out(2);
    rational.copy_to(1, out);
    EXPECT_EQ(out[0], (HomogeneousPoint{-4 * 0.3, 0.5 * 0.3, 7 * 0.3, 0.3}));
    EXPECT_EQ(out[1], (HomogeneousPoint{0.1, 0.2, 0.3, 1.0}));
    const WeightedPoles plain(poles, {});
    EXPECT_FALSE(plain.rational());
    EXPECT_EQ(plain[0], (HomogeneousPoint{1, 2, 3, 1}));
    EXPECT_THROW(rational.copy_to(2, out), InternalFailure);
    EXPECT_THROW(WeightedPoles(poles, std::vector<double>{1, 2}), InternalFailure);
}

// ---- back from homogeneous form ----

struct BackCase {
    std::string name;
    friend void PrintTo(const BackCase& c, std::ostream* os) { *os << c.name; }
    PoleLayout layout;
    bool rational;
};

class FromHomogeneous : public ::testing::TestWithParam<BackCase> {};

// Every position kept: poles and weights come back bit for bit and nothing is
// divided. Nothing kept: every value is converted. A mix keeps its kept
// positions' bits and converts the rest, per outer row, groups entry by entry.
TEST_P(FromHomogeneous, KeptPositionsCopyConvertedOnesDivide) {
    const BackCase& c = GetParam();
    const std::size_t n = 5;
    const std::size_t total = n * c.layout.rows;
    const std::vector<Point3D> poles = random_poles(total, 1);
    const std::vector<double> w = random_weights(total, 2);
    const WeightedPoles before(poles, c.rational ? std::span<const double>(w) : std::span<const double>());
    const std::vector<HomogeneousPoint> rows = homogeneous(before);

    // All kept.
    const CartesianPoles same = from_homogeneous(EditedRows{n, n, 0, n}, {}, before, c.layout);
    ASSERT_EQ(same.poles.size(), total);
    for (std::size_t i = 0; i < total; ++i) EXPECT_TRUE(same_bits(same.poles[i], poles[i])) << i;
    EXPECT_EQ(same.weights.has_value(), c.rational);
    if (c.rational) {
        EXPECT_EQ(*same.weights, w);
    }

    // None kept: the whole of `rows` converted.
    const CartesianPoles converted = from_homogeneous(EditedRows{n, 0, 0, 0}, rows, before, c.layout);
    ASSERT_EQ(converted.poles.size(), total);
    for (std::size_t i = 0; i < total; ++i) {
        const HomogeneousPoint h = before[i];
        const double r = 1.0 / h[3];
        const Point3D expected = c.rational ? Point3D{h[0] * r, h[1] * r, h[2] * r} : poles[i];
        EXPECT_TRUE(same_bits(converted.poles[i], expected)) << i;
        EXPECT_NEAR(converted.poles[i].x, poles[i].x, 1e-14 * 5);
    }

    // One new position after position 1: front 2 kept, back 2 kept (the input
    // rows' last two), positions 2 and 3 recomputed from held values that
    // start at position 1.
    const std::size_t g = c.layout.group_width();
    const std::size_t outer = c.layout.outer_rows();
    std::vector<HomogeneousPoint> held;
    for (std::size_t o = 0; o < outer; ++o) {
        for (std::size_t j = 1; j < 4; ++j) {
            for (std::size_t e = 0; e < g; ++e) held.push_back({double(o), double(j), double(e), 2.0});
        }
    }
    const CartesianPoles edited = from_homogeneous(EditedRows{n + 1, 2, 2, 1}, held, before, c.layout);
    ASSERT_EQ(edited.poles.size(), (n + 1) * c.layout.rows);
    for (std::size_t o = 0; o < outer; ++o) {
        for (std::size_t j = 0; j < n + 1; ++j) {
            for (std::size_t e = 0; e < g; ++e) {
                const std::size_t at = c.layout.index(o, j, e, n + 1);
                if (j < 2 || j >= 4) {
                    const std::size_t from = c.layout.index(o, j < 2 ? j : j - 1, e, n);
                    EXPECT_TRUE(same_bits(edited.poles[at], poles[from])) << o << " " << j << " " << e;
                    if (c.rational) {
                        EXPECT_TRUE(same_bits((*edited.weights)[at], w[from]));
                    }
                } else {
                    const Point3D expected = c.rational ? Point3D{o * 0.5, j * 0.5, e * 0.5}
                                                        : Point3D{double(o), double(j), double(e)};
                    EXPECT_EQ(edited.poles[at], expected) << o << " " << j << " " << e;
                    if (c.rational) {
                        EXPECT_EQ((*edited.weights)[at], 2.0);
                    }
                }
            }
        }
    }
    EXPECT_THROW(from_homogeneous(EditedRows{n + 1, 2, 2, 1}, {}, before, c.layout), InternalFailure);
}

INSTANTIATE_TEST_SUITE_P(Table, FromHomogeneous,
                         ::testing::Values(BackCase{"curve", PoleLayout::curve(), false},
                                           BackCase{"curve_rational", PoleLayout::curve(), true},
                                           BackCase{"grid_along_v", PoleLayout::grid_along_v(3), true},
                                           BackCase{"grid_along_u", PoleLayout::grid_along_u(4), true},
                                           BackCase{"grid_along_u_plain", PoleLayout::grid_along_u(2), false}),
                         ParamName{});

// ---- one kernel for curves and both directions of a grid ----

// Boehm's insertion of one knot t into an open direction, written once over
// the homogeneous rows: new position i takes a·P_i + (1 - a)·P_{i-1} for
// the p recomputed positions, every other position is kept.
struct Inserted {
    KnotVector knots;
    CartesianPoles poles;
};

Inserted insert_knot(const KnotVector& kv, const WeightedPoles& before, PoleLayout layout, double t) {
    const std::span<const double> u = kv.flat();
    const std::size_t p = kv.degree();
    const std::size_t n = kv.pole_count();
    std::size_t k = p;
    while (k + 1 < n && u[k + 1] <= t) ++k;
    const std::vector<HomogeneousPoint> rows = homogeneous(before);
    const std::size_t g = layout.group_width();
    const auto group = [&](std::size_t o, std::size_t i) {
        return std::span<const HomogeneousPoint>(rows).subspan(layout.index(o, i, 0, n), g);
    };
    const EditedRows edited{n + 1, k - p + 1, n - k, k - p + 1};
    std::vector<HomogeneousPoint> held;
    for (std::size_t o = 0; o < layout.outer_rows(); ++o) {
        for (std::size_t i = k - p + 1; i <= k; ++i) {
            const double a = (t - u[i]) / (u[i + p] - u[i]);
            const auto now = group(o, i);
            const auto prev = group(o, i - 1);
            for (std::size_t e = 0; e < now.size(); ++e) {
                HomogeneousPoint h;
                for (std::size_t c = 0; c < 4; ++c) h[c] = a * now[e][c] + (1.0 - a) * prev[e][c];
                held.push_back(h);
            }
        }
    }
    std::vector<double> flat(u.begin(), u.end());
    flat.insert(flat.begin() + static_cast<std::ptrdiff_t>(k + 1), t);
    return {KnotVector::from_flat(p, std::move(flat), false), from_homogeneous(edited, held, before, layout)};
}

TEST(PoleRowsKernel, InsertionIntoACurveKeepsItsShapeAndItsKeptPoles) {
    for (bool rational : {false, true}) {
        const std::vector<Point3D> poles = random_poles(7, 3);
        const std::vector<double> weights = random_weights(7, 4);
        const auto curve = BSplineCurve3D::make(3, poles, rational ? std::optional(weights) : std::nullopt,
                                                {0, 1, 2, 3.5, 5}, {4, 1, 1, 1, 4}, false);
        ASSERT_TRUE(curve.has_value());
        const WeightedPoles before(curve->poles(),
                                   rational ? std::span<const double>(weights) : std::span<const double>());
        Inserted r = insert_knot(curve->knot_vector(), before, PoleLayout::curve(), 2.7);
        ASSERT_EQ(r.poles.poles.size(), 8u);
        // Positions 0..2 and 6..7 (input 5..6) are kept to the bit.
        for (std::size_t i : {0u, 1u, 2u}) EXPECT_TRUE(same_bits(r.poles.poles[i], poles[i]));
        for (std::size_t i : {6u, 7u}) EXPECT_TRUE(same_bits(r.poles.poles[i], poles[i - 1]));
        const BSplineCurve3D inserted = BSplineCurve3D::from_parts(r.knots, r.poles.poles, r.poles.weights);
        EXPECT_TRUE(testing_support::same_shape(*curve, inserted, 1e-13));
        // The comparison catches a moved pole.
        std::vector<Point3D> moved = r.poles.poles;
        moved[4].y += 1e-6;
        EXPECT_FALSE(
            testing_support::same_shape(*curve, BSplineCurve3D::from_parts(r.knots, moved, r.poles.weights), 1e-9));
    }
}

// A tensor-product surface given by the independent evaluator, for the shape
// comparison.
struct OracleSurface {
    KnotVector u_knots;
    KnotVector v_knots;
    std::vector<Point3D> poles;
    std::vector<double> weights;
    Point3D eval_point(double u, double v) const {
        return testing_support::oracle_surface(u_knots, v_knots, poles, weights, u, v).point;
    }
    const KnotVector& u_knot_vector() const { return u_knots; }
    const KnotVector& v_knot_vector() const { return v_knots; }
};

TEST(PoleRowsKernel, TheSameKernelEditsEitherDirectionOfAGrid) {
    const KnotVector ku = *KnotVector::make(2, {0, 1, 2}, {3, 1, 3}, false, 4);
    const KnotVector kv = *KnotVector::make(3, {0, 0.5, 1}, {4, 2, 4}, false, 6);
    const std::size_t nu = 4;
    const std::size_t nv = 6;
    const OracleSurface surface{ku, kv, random_poles(nu * nv, 5), random_weights(nu * nv, 6)};
    const WeightedPoles before(surface.poles, surface.weights);

    // Along u: groups of n_v; the result is an (n_u + 1) x n_v grid.
    Inserted along_u = insert_knot(ku, before, PoleLayout::grid_along_u(nv), 1.4);
    ASSERT_EQ(along_u.poles.poles.size(), (nu + 1) * nv);
    const OracleSurface su{along_u.knots, kv, along_u.poles.poles, *along_u.poles.weights};
    EXPECT_TRUE(testing_support::same_surface_shape(surface, su, {0, 2}, {0, 1}, 1e-12, 24));
    // Grid rows 0..1 kept, rows 3..4 are the input rows 2..3.
    for (std::size_t iv = 0; iv < nv; ++iv) {
        EXPECT_TRUE(same_bits(along_u.poles.poles[0 * nv + iv], surface.poles[0 * nv + iv]));
        EXPECT_TRUE(same_bits(along_u.poles.poles[4 * nv + iv], surface.poles[3 * nv + iv]));
        EXPECT_TRUE(same_bits((*along_u.poles.weights)[4 * nv + iv], surface.weights[3 * nv + iv]));
    }

    // Along v: n_u contiguous rows; the result is an n_u x (n_v + 1) grid.
    Inserted along_v = insert_knot(kv, before, PoleLayout::grid_along_v(nu), 0.3);
    ASSERT_EQ(along_v.poles.poles.size(), nu * (nv + 1));
    const OracleSurface sv{ku, along_v.knots, along_v.poles.poles, *along_v.poles.weights};
    EXPECT_TRUE(testing_support::same_surface_shape(surface, sv, {0, 2}, {0, 1}, 1e-12, 24));
    for (std::size_t iu = 0; iu < nu; ++iu) {
        EXPECT_TRUE(same_bits(along_v.poles.poles[iu * (nv + 1)], surface.poles[iu * nv]));
        EXPECT_TRUE(same_bits(along_v.poles.poles[iu * (nv + 1) + nv], surface.poles[iu * nv + nv - 1]));
    }

    // A surface that is not the same shape is told apart.
    OracleSurface off = su;
    off.poles[2 * nv + 3].z += 1e-5;
    EXPECT_FALSE(testing_support::same_surface_shape(surface, off, {0, 2}, {0, 1}, 1e-9, 24));
}

// The surface evaluator agrees with the curve evaluator along a grid row and
// column of a surface whose other direction is one Bezier piece at its end.
TEST(DeBoorOracle, SurfaceReducesToItsBoundaryCurves) {
    const KnotVector ku = *KnotVector::make(2, {0, 1, 2}, {3, 1, 3}, false, 4);
    const KnotVector kv = *KnotVector::make(3, {0, 1}, {4, 4}, false, 4);
    const std::vector<Point3D> grid = random_poles(16, 8);
    const std::vector<double> w = random_weights(16, 9);
    // At v = 0 the surface is the u curve of the first grid column.
    std::vector<Point3D> column;
    std::vector<double> column_w;
    for (std::size_t iu = 0; iu < 4; ++iu) {
        column.push_back(grid[iu * 4]);
        column_w.push_back(w[iu * 4]);
    }
    // At u = 2 it is the v curve of the last grid row.
    const std::vector<Point3D> row(grid.begin() + 12, grid.end());
    const std::vector<double> row_w(w.begin() + 12, w.end());
    for (double t : {0.0, 0.3, 1.0, 1.7, 2.0}) {
        const auto s = testing_support::oracle_surface(ku, kv, grid, w, t, 0.0);
        const auto c = testing_support::oracle_curve(ku, column, column_w, t);
        EXPECT_TRUE(testing_support::near(s.point, c.point, 1e-13));
        EXPECT_TRUE(testing_support::near(s.du, c.first, 1e-11));
        EXPECT_TRUE(testing_support::near(s.duu, c.second, 1e-9));
        const double v = t / 2.0;
        const auto s2 = testing_support::oracle_surface(ku, kv, grid, w, 2.0, v);
        const auto c2 = testing_support::oracle_curve(kv, row, row_w, v);
        EXPECT_TRUE(testing_support::near(s2.point, c2.point, 1e-13));
        EXPECT_TRUE(testing_support::near(s2.dv, c2.first, 1e-11));
        EXPECT_TRUE(testing_support::near(s2.dvv, c2.second, 1e-9));
    }
    // The mixed derivative against a central difference of du along v.
    const double h = 1e-5;
    const auto a = testing_support::oracle_surface(ku, kv, grid, w, 0.6, 0.4 + h);
    const auto b = testing_support::oracle_surface(ku, kv, grid, w, 0.6, 0.4 - h);
    const auto m = testing_support::oracle_surface(ku, kv, grid, w, 0.6, 0.4);
    EXPECT_TRUE(testing_support::near(m.duv, (a.du - b.du) * (1.0 / (2 * h)), 1e-5 * (1 + magnitude(m.duv))));
}

}  // namespace
}  // namespace tavrilon
