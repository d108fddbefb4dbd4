// Surface fitting over point grids: the failure order, interpolation at the
// grid's own parameters, knot placement, and the deviation bound of the
// fewest-poles fit checked at every grid point.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "surfaces/bspline/bspline_surface_fitting.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using E = BSplineConstructionError;
using Rows = std::vector<std::vector<Point3D>>;
using testing_support::kNaN;

constexpr auto C = Parametrization::Centripetal;
constexpr auto L = Parametrization::Chordal;

// A wavy sheet sampled on an uneven lattice.
Rows wavy(std::size_t rows, std::size_t cols) {
    // Needs at least two rows, because x divides by rows - 1. The spacing is uneven both ways (y
    // runs 0, 1.1, 2.4, 3.9), so centripetal and chordal parameters differ, which the
    // interpolation test relies on.
    Rows g(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = 0; j < cols; ++j) {
            const double x = std::pow(double(i) / double(rows - 1), 1.3) * 4.0;
            const double y = double(j) * (1.0 + 0.1 * double(j));
            g[i].push_back({x, y, std::sin(x) * std::cos(0.7 * y)});
        }
    }
    return g;
}

// The shared parameters of a direction, computed here independently: the mean
// over the lines of normalised cumulative (square roots of) chord lengths.
std::vector<double> grid_parameters(const Rows& g, bool along_rows, Parametrization mode) {
    // A line runs along the direction being parametrised: a row of the grid for v, a column for u.
    // The loop below walks every line and addresses the grid one way or the other.
    const std::size_t lines = along_rows ? g.size() : g[0].size();
    const std::size_t length = along_rows ? g[0].size() : g.size();
    std::vector<double> mean(length, 0.0);
    std::size_t used = 0;
    for (std::size_t l = 0; l < lines; ++l) {
        std::vector<double> run(length, 0.0);
        double plain = 0.0;
        for (std::size_t k = 1; k < length; ++k) {
            const Point3D& a = along_rows ? g[l][k - 1] : g[k - 1][l];
            const Point3D& b = along_rows ? g[l][k] : g[k][l];
            const double c = distance(a, b);
            plain += c;
            // Chords of 1 and 4 give 0, 0.2, 1 when summed plainly, and 0, 1/3, 1 when their
            // square roots are summed, so the centripetal mode softens long steps.
            run[k] = run[k - 1] + (mode == C ? std::sqrt(c) : c);
        }
        // A line whose points coincide has no usable parameters, and dividing by its total could
        // divide by zero. It is skipped and not counted in used, so the mean is taken over the
        // remaining lines. At least one line must have some length.
        if (plain <= 1e-7) continue;
        ++used;
        // Each line is scaled to end at 1 before it is added, so a long line weighs no more in the
        // mean than a short one.
        for (std::size_t k = 0; k < length; ++k) mean[k] += run[k] / run[length - 1];
    }
    for (double& m : mean) m /= double(used);
    return mean;
}

// The largest distance between a grid point and the surface at its parameters.
double worst_deviation(const BSplineSurface& s, const Rows& g, Parametrization mode) {
    // The first grid index goes with u and the second with v, so the u parameters are measured
    // down the columns and the v parameters along the rows.
    const auto u = grid_parameters(g, false, mode);
    const auto v = grid_parameters(g, true, mode);
    double worst = 0.0;
    for (std::size_t i = 0; i < g.size(); ++i) {
        for (std::size_t j = 0; j < g[i].size(); ++j)
            worst = std::fmax(worst, distance(s.eval_point(u[i], v[j]), g[i][j]));
    }
    return worst;
}

// Every fit in these tests is expected to be polynomial and to run over [0, 1] both ways. An end
// knot of multiplicity degree + 1 is what makes the ends clamped.
void expect_plain_clamped(const BSplineSurface& s, std::size_t p, std::size_t q) {
    EXPECT_FALSE(s.is_rational());
    EXPECT_FALSE(s.is_u_periodic());
    EXPECT_FALSE(s.is_v_periodic());
    EXPECT_EQ(s.u_degree(), p);
    EXPECT_EQ(s.v_degree(), q);
    EXPECT_EQ(s.u_bounds(), (Domain{0.0, 1.0}));
    EXPECT_EQ(s.v_bounds(), (Domain{0.0, 1.0}));
    EXPECT_EQ(s.u_multiplicities().front(), p + 1);
    EXPECT_EQ(s.v_multiplicities().back(), q + 1);
}

TEST(SurfaceFitting, FailuresComeInOrder) {
    const Rows empty;
    const Rows one_row{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}};
    // The rows differ in length here too, yet the expected error is TooFewPoints: the single point
    // of the first row is judged before the rows are compared with each other.
    const Rows one_column{{{0, 0, 0}}, {{0, 1, 0}, {1, 1, 0}}};
    Rows ragged = wavy(3, 4);
    ragged[1].pop_back();
    const Rows same(3, std::vector<Point3D>(3, Point3D{1, 2, 3}));
    const Rows g4 = wavy(4, 4);

    // Degree 0 and degree 26 are rejected even on an empty grid, so the degrees are tested before
    // the points.
    EXPECT_EQ(approximate_surface(empty, 0, 3, 4, 4, C).error(), E::DegreeOutOfRange);
    EXPECT_EQ(approximate_surface_within(empty, 3, 26, 0.1, C).error(), E::DegreeOutOfRange);
    for (const Rows* g : {&empty, &one_row, &one_column}) {
        EXPECT_EQ(approximate_surface(*g, 1, 1, 2, 2, C).error(), E::TooFewPoints);
        EXPECT_EQ(approximate_surface_within(*g, 1, 1, 0.1, C).error(), E::TooFewPoints);
    }
    EXPECT_EQ(approximate_surface(ragged, 1, 1, 2, 2, C).error(), E::PoleCountMismatch);
    EXPECT_EQ(approximate_surface_within(ragged, 1, 1, 0.1, L).error(), E::PoleCountMismatch);
    EXPECT_EQ(approximate_surface(same, 1, 1, 2, 2, C).error(), E::CoincidentPoints);
    EXPECT_EQ(approximate_surface_within(same, 1, 1, 0.1, C).error(), E::CoincidentPoints);
    // A non-finite point after the grid's shape, before its parameters and
    // the pole counts.
    Rows with_nan = same;
    with_nan[2][1].y = std::numeric_limits<double>::quiet_NaN();
    Rows ragged_with_nan = ragged;
    ragged_with_nan[0][0].x = std::numeric_limits<double>::infinity();
    // The points other than the NaN one coincide, and 9 poles are more than 3 points allow.
    // NonFinitePoint must win over both, while a ragged grid wins over a non-finite point, as the
    // last call of this group shows.
    EXPECT_EQ(approximate_surface(with_nan, 1, 1, 9, 9, C).error(), E::NonFinitePoint);
    EXPECT_EQ(approximate_surface_within(with_nan, 1, 1, 0.1, L).error(), E::NonFinitePoint);
    EXPECT_EQ(approximate_surface(ragged_with_nan, 1, 1, 2, 2, C).error(), E::PoleCountMismatch);

    // Degree 3 needs at least 4 poles and the grid has 4 points each way, so 4 is the one count
    // that passes: 3 is too few and 5 too many.
    EXPECT_EQ(approximate_surface(g4, 3, 3, 3, 4, C).error(), E::DegreeTooHighForPoints);
    EXPECT_EQ(approximate_surface(g4, 3, 3, 0, 4, C).error(), E::DegreeTooHighForPoints);
    // The u tests come before the v tests.
    EXPECT_EQ(approximate_surface(g4, 3, 3, 5, 0, C).error(), E::TooManyPoles);
    EXPECT_EQ(approximate_surface(g4, 3, 3, 4, 3, C).error(), E::DegreeTooHighForPoints);
    EXPECT_EQ(approximate_surface(g4, 3, 3, 4, 5, C).error(), E::TooManyPoles);
    EXPECT_EQ(approximate_surface_within(wavy(3, 5), 3, 3, 0.1, C).error(), E::DegreeTooHighForPoints);
    EXPECT_EQ(approximate_surface_within(wavy(5, 3), 3, 3, 0.1, C).error(), E::DegreeTooHighForPoints);
}

TEST(SurfaceFitting, FullPoleCountsInterpolateAtTheGridParameters) {
    const Rows g = wavy(4, 4);
    for (Parametrization mode : {C, L}) {
        const auto s = approximate_surface(g, 3, 3, 4, 4, mode);
        ASSERT_TRUE(s.has_value());
        expect_plain_clamped(*s, 3, 3);
        // With as many poles as points the fit has to pass through each grid point at its averaged
        // parameters. Evaluating with the other parametrization misses by more than 1e-6, which
        // shows that the mode is really used.
        EXPECT_LE(worst_deviation(*s, g, mode), 1e-12);
        // The other parametrization does not place the points there.
        EXPECT_GT(worst_deviation(*s, g, mode == C ? L : C), 1e-6);
    }
}

// A widening helical band, `along` points along the helix and `across` across
// it; transposed, the helix runs along the rows.
Rows helical_band(std::size_t along, std::size_t across, bool transpose) {
    Rows g(transpose ? across : along, std::vector<Point3D>(transpose ? along : across));
    for (std::size_t i = 0; i < along; ++i) {
        for (std::size_t j = 0; j < across; ++j) {
            const double a = 0.1 * double(i);
            // The radius grows from 1 to 1.6 over four points across, and the square of j in the
            // height makes their spacing uneven.
            const double w = 1.0 + 0.2 * double(j);
            const Point3D q{std::cos(a) * w, std::sin(a) * w, 0.02 * double(i) + 0.1 * double(j * j)};
            (transpose ? g[j][i] : g[i][j]) = q;
        }
    }
    return g;
}

// A pole per point along a long direction, or nearly: the fit exists in either
// direction and either parametrization, interpolates with a pole per point,
// and stays close to the band otherwise.
TEST(SurfaceFitting, APolePerPointAlongALongDirection) {
    struct Case {
        std::size_t along;
        std::size_t poles;
        double deviation;
    };
    // 224 poles for 224 points must interpolate to 1e-12. With 222 poles there are two fewer than
    // points, so the fit can no longer be expected to hit each one, and 1e-6 is allowed.
    for (const Case c : {Case{224, 224, 1e-12}, Case{224, 222, 1e-6}, Case{1000, 1000, 1e-12}}) {
        for (const bool transpose : {false, true}) {
            for (const Parametrization mode : {C, L}) {
                const Rows g = helical_band(c.along, 4, transpose);
                // Transposing the band swaps degrees and pole counts as well, so the long
                // direction keeps degree 3 and the short one degree 2, with 4 poles for its 4
                // points.
                const auto s = transpose ? approximate_surface(g, 2, 3, 4, c.poles, mode)
                                         : approximate_surface(g, 3, 2, c.poles, 4, mode);
                ASSERT_TRUE(s.has_value()) << c.along << " " << c.poles << " " << transpose;
                EXPECT_EQ(transpose ? s->v_pole_count() : s->u_pole_count(), c.poles);
                EXPECT_LE(worst_deviation(*s, g, mode), c.deviation) << c.along << " " << c.poles << " " << transpose;
            }
        }
    }
}

TEST(SurfaceFitting, KnotsAreSpreadOverTheParameters) {
    // A uniform lattice: parameters 0, 1/4, .., 1 both ways.
    Rows g(5);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) g[i].push_back({double(i), double(j), 0.1 * i * j});
    }
    // The number of inner knots is poles - degree - 1: 4 - 2 - 1 = 1 in u and 3 - 1 - 1 = 1 in v.
    // On even parameters that single knot must fall at exactly 0.5.
    const auto s = approximate_surface(g, 2, 1, 4, 3, C);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(std::vector<double>(s->u_knots().begin(), s->u_knots().end()), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(std::vector<double>(s->v_knots().begin(), s->v_knots().end()), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(s->u_pole_count(), 4u);
    EXPECT_EQ(s->v_pole_count(), 3u);
}

TEST(SurfaceFitting, FewestPolesOnBilinearData) {
    Rows g(6);
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 7; ++j) {
            const double u = i / 5.0;
            const double v = j / 6.0;
            g[i].push_back({u * 3, v * 2 + 0.5 * u, u * v});
        }
    }
    const auto s = approximate_surface_within(g, 1, 1, 1e-6, C);
    ASSERT_TRUE(s.has_value());
    expect_plain_clamped(*s, 1, 1);
    // Two poles are the least that degree 1 allows. The grid lines are straight and evenly divided
    // both ways, so one bilinear patch already meets the bound and no pole may be added.
    EXPECT_EQ(s->u_pole_count(), 2u);
    EXPECT_EQ(s->v_pole_count(), 2u);
    EXPECT_LE(worst_deviation(*s, g, C), 1e-6);
}

TEST(SurfaceFitting, TheBoundDecidesThePoleCounts) {
    const Rows g = wavy(9, 11);
    const double inf = std::numeric_limits<double>::infinity();
    // Neither bound can be met, since no distance is below -1 and every comparison with a NaN is
    // false. The search then has to end at one pole per point, which interpolates, and not fail.
    for (double bound : {-1.0, kNaN}) {
        const auto s = approximate_surface_within(g, 3, 3, bound, C);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->u_pole_count(), 9u);
        EXPECT_EQ(s->v_pole_count(), 11u);
        EXPECT_LE(worst_deviation(*s, g, C), 1e-12);
    }
    // An infinite bound accepts the first candidate, so the counts are the smallest possible:
    // degree + 1, that is 4 in u and 3 in v.
    const auto bezier = approximate_surface_within(g, 3, 2, inf, C);
    ASSERT_TRUE(bezier.has_value());
    EXPECT_EQ(bezier->u_pole_count(), 4u);
    EXPECT_EQ(bezier->v_pole_count(), 3u);
    for (double bound : {0.05, 0.01, 1e-3}) {
        for (Parametrization mode : {C, L}) {
            const auto s = approximate_surface_within(g, 3, 3, bound, mode);
            ASSERT_TRUE(s.has_value());
            expect_plain_clamped(*s, 3, 3);
            // The bound is promised at the grid points, and that is where it is checked. The pole
            // counts may never exceed the 9 and 11 points of the grid, however tight the bound.
            EXPECT_LE(worst_deviation(*s, g, mode), bound) << bound;
            EXPECT_LE(s->u_pole_count(), 9u);
            EXPECT_LE(s->v_pole_count(), 11u);
        }
    }
}

TEST(SurfaceFitting, ADegenerateRowIsLeftOutOfTheAverage) {
    // A sphere-like net: the first row collapses onto the pole.
    Rows g(7);
    for (int i = 0; i < 7; ++i) {
        // Runs from -90 degrees at i = 0 to 72 degrees at i = 6, so the first row alone is
        // collapsed and the net stops short of the other pole.
        const double lat = -M_PI / 2 + M_PI * i / 6.0 * 0.9;
        for (int j = 0; j < 8; ++j) {
            const double lon = 1.5 * M_PI * j / 7.0;
            g[i].push_back({std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)});
        }
        // The cosine of the rounded -pi/2 is not exactly zero, so the row is overwritten with
        // eight identical points. Its length is then exactly 0, and grid_parameters leaves it out
        // as well.
        if (i == 0) g[0].assign(8, Point3D{0, 0, -1});
    }
    for (double bound : {1e-3, -1.0}) {
        const auto s = approximate_surface_within(g, 3, 3, bound, C);
        ASSERT_TRUE(s.has_value());
        // The negative bound forces a pole per point, so the fit must interpolate there, the
        // collapsed row included.
        EXPECT_LE(worst_deviation(*s, g, C), bound < 0 ? 1e-12 : bound);
    }
    const auto s = approximate_surface(g, 3, 3, 7, 8, C);
    ASSERT_TRUE(s.has_value());
    EXPECT_LE(worst_deviation(*s, g, C), 1e-12);
}

}  // namespace
}  // namespace tavrilon
