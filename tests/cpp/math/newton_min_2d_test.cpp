/*
 * Checks the two-variable Newton minimiser on objectives that return value, gradient and Hessian
 * together as a Jet2D. Several tests wrap the objective in recorded, so they can check where and
 * how often it was evaluated as well as the point returned. Two tables drive the parameterised
 * suites: in one the clamped start must come back after a single evaluation, in the other the
 * result must match a brute-force grid search. The derivatives are written out by hand, so a
 * changed value formula needs its gradient and Hessian changed with it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "math/newton_min_2d.hpp"
#include "param_name.hpp"
#include "test_support.hpp"
#include "values/fp.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
using testing_support::kNaN;

template <class F>
auto recorded(F f, std::vector<Point2D>& calls) {
    // The closure copies f but only refers to calls, so the vector must outlive it. The point is
    // stored before f runs, so rejected trials and those that yield NaN are counted too.
    return [f, &calls](double x, double y) {
        calls.push_back({x, y});
        return f(x, y);
    };
}

TEST(NewtonMin2D, IndefiniteHessianIsShiftedToAPositiveSmallestEigenvalue) {
    // f = x^2/2 - y^2/2: H = diag(1, -1), lambda_min = -1, mu = 1 + tau; the
    // step divides by (2 + tau, tau), so y shoots to its bound.
    const auto saddle = [](double x, double y) { return Jet2D{0.5 * x * x - 0.5 * y * y, x, -y, 1.0, 0.0, 0.0, -1.0}; };
    std::vector<Point2D> calls;
    const Point2D p = newton_min_2d(recorded(saddle, calls), {1.0, 0.5}, Bounds2D{std::nullopt, Bounds1D{-1.0, 1.0}},
                                    100, 1e-14);
    // Spells out the shift and the 2x2 solve, zero off-diagonal terms included, so that the result
    // can be compared exactly. Here mu is about 1 + 2e-10, which turns the eigenvalues 1 and -1
    // into about 2 and 2e-10.
    const double tau = (1.0 + 1.0) * 1e-10 + MIN_NORMAL;
    const double mu = tau - (-1.0);
    ASSERT_GE(calls.size(), 2u);
    const double det = (1.0 + mu) * (-1.0 + mu) - 0.0 * 0.0;
    EXPECT_EQ(calls[1].x, 1.0 + -((-1.0 + mu) * 1.0 - 0.0 * -0.5) / det);  // 1 - 1/(2 + tau)
    EXPECT_EQ(calls[1].y, 1.0);  // -(-0.5)·(2 + tau)/D is about 2.5e9: clamped
    // Then y is held at its upper bound and x alone is solved.
    EXPECT_EQ(p.x, 0.0);
    // The first trial leaves x near 0.5 with g_x = x and h_xx = 1, so the one-variable step x - x
    // / 1 gives exactly 0. At y = 1 the slope is -1, so descent points out of the range.
    EXPECT_EQ(p.y, 1.0);
}

TEST(NewtonMin2D, HeldCoordinateDoesNotMoveAndLeavesTheGradientMeasure) {
    // x sits on its lower bound with g_x > 0: held. The one trial is barely
    // higher (within the slack) and lowers g_y but raises g_x: it is accepted
    // because only the free g_y counts.
    const double slack = 0x1p-49;
    // The two jets are set by hand and are not derivatives of one function. From (0, 0) the free
    // step is y = 1 / 1 = 1; there |g_y| falls from 1 to 0 while g_x grows from 1 to 5, so a
    // measure that included g_x would reject the trial.
    const auto f = [&](double x, double y) {
        if (y == 0.0) return Jet2D{1.0, 1.0, -1.0, 1.0, 0.0, 0.0, 1.0};
        return Jet2D{1.0 + slack, 5.0 + x, 0.0, 1.0, 0.0, 0.0, 1.0};
    };
    std::vector<Point2D> calls;
    const Point2D p = newton_min_2d(recorded(f, calls), {0.0, 0.0}, Bounds2D{Bounds1D{0.0, 1.0}, std::nullopt}, 1,
                                    1e-14);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 1.0);
    EXPECT_EQ(calls.size(), 2u);
}

TEST(NewtonMin2D, HeldCoordinateStaysOnItsBoundWhileTheOtherConverges) {
    // The free minimum is (-1, 2), left of the allowed x. At the start g = (2, 0.5), so x is held
    // and y moves by -0.5 / 2 to 1.75. There g_x is 1.875, still positive, and g_y is 0.
    const auto bowl = [](double x, double y) {
        return Jet2D{(x + 1.0) * (x + 1.0) + (y - 2.0) * (y - 2.0) + 0.5 * (x + 1.0) * (y - 2.0),
                     2.0 * (x + 1.0) + 0.5 * (y - 2.0),
                     2.0 * (y - 2.0) + 0.5 * (x + 1.0),
                     2.0,
                     0.5,
                     0.5,
                     2.0};
    };
    std::vector<Point2D> calls;
    const Point2D p = newton_min_2d(recorded(bowl, calls), {0.0, 2.0}, Bounds2D{Bounds1D{0.0, 5.0}, std::nullopt}, 100,
                                    1e-14);
    // Looks at each trial, not just the result: x must not leave the bound and come back.
    for (const Point2D& c : calls) EXPECT_EQ(c.x, 0.0);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_NEAR(p.y, 2.0 - 0.25, 1e-15);  // g_y = 0 on the line x = 0
}

// Cases where the (clamped) start comes back after a single evaluation.
struct StartCase {
    std::string name;
    Point2D start;
    std::optional<Bounds2D> bounds;
    std::uint32_t max_iterations;
    Point2D expected;
    // GoogleTest finds this through argument-dependent lookup and prints the case name instead of
    // the bytes of the struct.
    friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
};

class NewtonMin2DStart : public ::testing::TestWithParam<StartCase> {};

Jet2D corner_bowl(double x, double y) {
    // Minimum at (-1, -1), outside [0, 1]^2.
    return {(x + 1.0) * (x + 1.0) + (y + 1.0) * (y + 1.0), 2.0 * (x + 1.0), 2.0 * (y + 1.0), 2.0, 0.0, 0.0, 2.0};
}

TEST_P(NewtonMin2DStart, ReturnsTheClampedStart) {
    const StartCase& c = GetParam();
    std::vector<Point2D> calls;
    const Point2D p = newton_min_2d(recorded(corner_bowl, calls), c.start, c.bounds, c.max_iterations, 1e-14);
    EXPECT_EQ(p, c.expected);
    // The start is evaluated once even when no iterations are allowed. This has to be an ASSERT,
    // because front() on an empty vector is undefined.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front(), c.expected);
}

const Bounds2D kUnitSquare{Bounds1D{0.0, 1.0}, Bounds1D{0.0, 1.0}};

// With bounds and iterations allowed, the cases end because both slopes are positive on the lower
// bounds, for example (3, 3) at (0.5, 0.5) in degenerate_box. The case at_free_minimum ends on a
// zero step, the zero_iterations cases on the limit.
INSTANTIATE_TEST_SUITE_P(
    Table, NewtonMin2DStart,
    ::testing::Values(
        StartCase{"both_held", {0.0, 0.0}, kUnitSquare, 100, {0.0, 0.0}},
        StartCase{"both_clamped_then_held", {-3.0, -7.0}, kUnitSquare, 100, {0.0, 0.0}},
        StartCase{"zero_iterations", {0.25, 4.0}, std::nullopt, 0, {0.25, 4.0}},
        StartCase{"zero_iterations_clamped", {0.25, 4.0}, kUnitSquare, 0, {0.25, 1.0}},
        StartCase{"degenerate_box", {0.3, 0.2}, Bounds2D{Bounds1D{0.5, 0.5}, Bounds1D{0.5, 0.5}}, 100, {0.5, 0.5}},
        StartCase{"at_free_minimum", {-1.0, -1.0}, std::nullopt, 100, {-1.0, -1.0}}),
    testing_support::ParamName());

TEST(NewtonMin2D, OnlyTheMeanOfTheOffDiagonalEntriesCounts) {
    const auto symmetric = [](double x, double y) {
        return Jet2D{x * x + x * y + y * y - x, 2.0 * x + y - 1.0, x + 2.0 * y, 2.0, 1.0, 1.0, 2.0};
    };
    const auto lopsided = [&](double x, double y) {
        Jet2D j = symmetric(x, y);
        // The mean (3 + -1) / 2 is 1, the symmetric entry, so both runs take the same steps and
        // agree exactly.
        j.hxy = 3.0;
        j.hyx = -1.0;
        return j;
    };
    const Point2D a = newton_min_2d(symmetric, {4.0, -3.0}, std::nullopt, 100, 1e-14);
    const Point2D b = newton_min_2d(lopsided, {4.0, -3.0}, std::nullopt, 100, 1e-14);
    EXPECT_EQ(a, b);
    // The gradient vanishes where 2x + y = 1 and x + 2y = 0.
    EXPECT_NEAR(a.x, 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(a.y, -1.0 / 3.0, 1e-15);
}

TEST(NewtonMin2D, NaNEverywhereButTheStartReturnsTheStart) {
    // Comparisons with NaN are false, so no trial can pass as a decrease. The full step is (-1,
    // -1), and even after 39 halvings it still changes the coordinates, so no trial falls back
    // into the finite branch.
    const auto nan_off_start = [](double x, double y) {
        if (x == 1.0 && y == 1.0) return Jet2D{1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 1.0};
        return Jet2D{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
    };
    std::vector<Point2D> calls;
    EXPECT_EQ(newton_min_2d(recorded(nan_off_start, calls), {1.0, 1.0}, std::nullopt, 100, 1e-14), (Point2D{1.0, 1.0}));
    // The start plus 40 trials, with the step halved after each rejection.
    EXPECT_EQ(calls.size(), 41u);
}

TEST(NewtonMin2D, BrokenBoundsAreAContractViolation) {
    // Each call breaks one axis and leaves the other unbounded, so both axes need their own check.
    EXPECT_THROW(newton_min_2d(corner_bowl, {0.0, 0.0}, Bounds2D{std::nullopt, Bounds1D{2.0, 1.0}}, 10, 1e-14),
                 InternalFailure);
    EXPECT_THROW(newton_min_2d(corner_bowl, {0.0, 0.0}, Bounds2D{Bounds1D{0.0, kNaN}, std::nullopt}, 10, 1e-14),
                 InternalFailure);
}

// Half the squared distance between the parabola A(s) = (s, s^2, 0) and the
// line B(t) = (t, 1 - t, 0.25), with the gradient and Hessian of the
// curve-curve distance objective.
Jet2D parabola_line(double s, double t) {
    const double d[3] = {s - t, s * s - (1.0 - t), -0.25};
    const double a1[3] = {1.0, 2.0 * s, 0.0};
    const double a2[3] = {0.0, 2.0, 0.0};
    const double b1[3] = {1.0, -1.0, 0.0};
    const auto dot = [](const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    // The second derivative of the line is zero, so the last entry has no d·B'' term. Seen from
    // above the curves cross where s = t and s^2 = 1 - s, at about 0.618; only the 0.25 gap is
    // left there, giving the value 0.03125.
    return {0.5 * dot(d, d), dot(d, a1),   -dot(d, b1), dot(a1, a1) + dot(d, a2),
            -dot(a1, b1),    -dot(a1, b1), dot(b1, b1)};
}

Jet2D skewed_quartic(double x, double y) {
    // (x - 0.3)^2 + 10 (y - 0.5x)^2 + 0.1 x^4
    const double r = y - 0.5 * x;
    // The Hessian determinant is 20(7 + 1.2x^2) - 100 = 40 + 24x^2, positive for every x, so this
    // case runs on positive definite Hessians.
    return {(x - 0.3) * (x - 0.3) + 10.0 * r * r + 0.1 * x * x * x * x,
            2.0 * (x - 0.3) - 10.0 * r + 0.4 * x * x * x,
            20.0 * r,
            2.0 + 5.0 + 1.2 * x * x,
            -10.0,
            -10.0,
            20.0};
}

// Within the unit square the lowest point is the corner (1, 0). The gradient there is (-2, 6.5),
// so descent points outward on both axes and both coordinates end up held.
Jet2D tilted_bowl(double x, double y) {
    // Minimum at (2, -3) outside the unit square; 0.5xy couples the axes.
    return {(x - 2.0) * (x - 2.0) + (y + 3.0) * (y + 3.0) + 0.5 * x * y,
            2.0 * (x - 2.0) + 0.5 * y,
            2.0 * (y + 3.0) + 0.5 * x,
            2.0,
            0.5,
            0.5,
            2.0};
}

// On y = 1 the slope in x is 2(x - 0.4) - 0.24, which is zero at x = 0.52. There g_y is -1.564, so
// y stays held.
Jet2D edge_bowl(double x, double y) {
    // Minimum at (0.4, 1.8): on the unit square it lies on the edge y = 1.
    return {(x - 0.4) * (x - 0.4) + (y - 1.8) * (y - 1.8) + 0.3 * (x - 0.4) * (y - 1.8),
            2.0 * (x - 0.4) + 0.3 * (y - 1.8),
            2.0 * (y - 1.8) + 0.3 * (x - 0.4),
            2.0,
            0.3,
            0.3,
            2.0};
}

// At the table's start (2, 1) the diagonal entries are about 0.325 and the off-diagonal ones
// 0.765. The smallest eigenvalue is then about -0.44, so the first step needs the shift.
Jet2D wavy(double x, double y) {
    // cos x · cos y + 0.05 (x^2 + y^2): one minimum near (pi, 0) in the box.
    return {std::cos(x) * std::cos(y) + 0.05 * (x * x + y * y),
            -std::sin(x) * std::cos(y) + 0.1 * x,
            -std::cos(x) * std::sin(y) + 0.1 * y,
            -std::cos(x) * std::cos(y) + 0.1,
            std::sin(x) * std::sin(y),
            std::sin(x) * std::sin(y),
            -std::cos(x) * std::cos(y) + 0.1};
}

struct SampledCase {
    std::string name;
    Jet2D (*f)(double, double);
    Point2D start;
    Bounds1D x_range;
    Bounds1D y_range;
    // When false, the ranges only limit the sampling and the search runs unbounded, so they must
    // still contain the minimum it reaches.
    bool pass_bounds;
    friend void PrintTo(const SampledCase& c, std::ostream* os) { *os << c.name; }
};

class NewtonMin2DSampled : public ::testing::TestWithParam<SampledCase> {};

TEST_P(NewtonMin2DSampled, MatchesDenseSampling) {
    const SampledCase& c = GetParam();
    const std::optional<Bounds2D> bounds = c.pass_bounds ? std::optional<Bounds2D>(Bounds2D{c.x_range, c.y_range})
                                                         : std::nullopt;
    const Point2D p = newton_min_2d(c.f, c.start, bounds, 100, 1e-14);

    const int n = 1000;
    Point2D best{};
    double best_f = kInf;
    for (int i = 0; i <= n; ++i) {
        for (int k = 0; k <= n; ++k) {
            const double x = c.x_range.lo + (c.x_range.hi - c.x_range.lo) * i / n;
            const double y = c.y_range.lo + (c.y_range.hi - c.y_range.lo) * k / n;
            if (const double v = c.f(x, y).value; v < best_f) {
                best_f = v;
                best = {x, y};
            }
        }
    }
    // Grid points seldom hit the minimum, so a converged result must be at least as low as the
    // best sample. Its position may differ by three grid spacings, 0.003 on the unit square.
    EXPECT_LE(c.f(p.x, p.y).value, best_f);
    EXPECT_NEAR(p.x, best.x, 3.0 * (c.x_range.hi - c.x_range.lo) / n);
    EXPECT_NEAR(p.y, best.y, 3.0 * (c.y_range.hi - c.y_range.lo) / n);
    if (c.pass_bounds) {
        EXPECT_TRUE(p.x >= c.x_range.lo && p.x <= c.x_range.hi);
        EXPECT_TRUE(p.y >= c.y_range.lo && p.y <= c.y_range.hi);
    }
}

// parabola_line has a second, equally low crossing at s = t = -1.618. The sampled range starts at
// -1 and leaves it out; otherwise the grid search could pick that one.
INSTANTIATE_TEST_SUITE_P(
    Table, NewtonMin2DSampled,
    ::testing::Values(SampledCase{"parabola_line", parabola_line, {0.9, 0.9}, {-1.0, 2.0}, {-1.0, 2.0}, false},
                      SampledCase{"skewed_quartic", skewed_quartic, {-2.0, 2.0}, {-3.0, 3.0}, {-3.0, 3.0}, false},
                      SampledCase{"corner_minimum", tilted_bowl, {0.5, 0.5}, {0.0, 1.0}, {0.0, 1.0}, true},
                      SampledCase{"edge_minimum", edge_bowl, {0.9, 0.1}, {0.0, 1.0}, {0.0, 1.0}, true},
                      SampledCase{"wavy_from_saddle_side", wavy, {2.0, 1.0}, {1.0, 5.0}, {-2.0, 2.0}, true}),
    testing_support::ParamName());

}  // namespace
}  // namespace tavrilon
