#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "math/linear_solve.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using testing_support::kNaN;
constexpr double kInf = std::numeric_limits<double>::infinity();

template <class T>
class SolveSquareTyped : public ::testing::Test {};

template <std::size_t N>
struct Size {
    static constexpr std::size_t value = N;
};
using Sizes = ::testing::Types<Size<3>, Size<4>>;
TYPED_TEST_SUITE(SolveSquareTyped, Sizes);

template <std::size_t N>
SquareMatrix<N> identity() {
    SquareMatrix<N> m{};
    for (std::size_t i = 0; i < N; ++i) m[i][i] = 1.0;
    return m;
}

TYPED_TEST(SolveSquareTyped, IdentityReturnsRightHandSideExactly) {
    constexpr std::size_t N = TypeParam::value;
    std::array<double, N> b{};
    for (std::size_t i = 0; i < N; ++i) b[i] = 0.1 * static_cast<double>(i + 1) - 3e-17;
    // Any rel_tol below 1/N accepts the unit pivots.
    for (double rel : {0.0, 1e-12, 0.99 / static_cast<double>(N)}) {
        const auto x = solve_square<N>(identity<N>(), b, rel);
        ASSERT_TRUE(x.has_value()) << rel;
        EXPECT_EQ(*x, b);
    }
    EXPECT_FALSE((solve_square<N>(identity<N>(), b, 1.0 / static_cast<double>(N)).has_value()));
}

TYPED_TEST(SolveSquareTyped, SingularMatricesGiveNothingEvenWithZeroTolerance) {
    constexpr std::size_t N = TypeParam::value;
    std::array<double, N> b{};
    b.fill(1.0);
    SquareMatrix<N> zero{};
    for (double rel : {0.0, 1e-12, 1.0}) EXPECT_FALSE(solve_square<N>(zero, b, rel).has_value());

    SquareMatrix<N> equal_rows{};
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < N; ++j) equal_rows[i][j] = static_cast<double>((i * 7 + j * 3) % 5) + 1.0;
    }
    equal_rows[N - 1] = equal_rows[0];
    EXPECT_FALSE(solve_square<N>(equal_rows, b, 0.0).has_value());
}

TYPED_TEST(SolveSquareTyped, SolvesGeneralSystemsAccurately) {
    constexpr std::size_t N = TypeParam::value;
    // A well-conditioned matrix with a known solution.
    SquareMatrix<N> a{};
    std::array<double, N> x_true{};
    for (std::size_t i = 0; i < N; ++i) {
        x_true[i] = std::pow(-1.5, static_cast<double>(i)) + 0.25;
        for (std::size_t j = 0; j < N; ++j) a[i][j] = 1.0 / static_cast<double>(i + j + 1) + (i == j ? 2.0 : 0.0);
    }
    std::array<double, N> b{};
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < N; ++j) b[i] += a[i][j] * x_true[j];
    }
    const SquareMatrix<N> a_copy = a;
    const std::array<double, N> b_copy = b;
    const auto x = solve_square<N>(a, b, 1e-12);
    ASSERT_TRUE(x.has_value());
    for (std::size_t i = 0; i < N; ++i) EXPECT_NEAR((*x)[i], x_true[i], 1e-14);
    // The caller's data is untouched.
    EXPECT_EQ(a, a_copy);
    EXPECT_EQ(b, b_copy);
}

TEST(SolveSquare, NamedEntryPointsForwardUnchanged) {
    const SquareMatrix<3> a3{{{4, 1, 2}, {1, 5, -1}, {2, -1, 6}}};
    const std::array<double, 3> b3{1, -2, 0.5};
    EXPECT_EQ(solve_3x3(a3, b3, 1e-12), solve_square<3>(a3, b3, 1e-12));
    const SquareMatrix<4> a4{{{4, 1, 2, 0}, {1, 5, -1, 1}, {2, -1, 6, 2}, {0, 1, 2, 7}}};
    const std::array<double, 4> b4{1, -2, 0.5, 3};
    EXPECT_EQ(solve_4x4(a4, b4, 0.0), solve_square<4>(a4, b4, 0.0));
}

TEST(SolveSquare, RelativeToleranceAgainstEntrySum) {
    const SquareMatrix<3> a{{{1, 0, 0}, {0, 1e-13, 0}, {0, 0, 1}}};
    const std::array<double, 3> b{1, 1, 1};
    EXPECT_FALSE(solve_3x3(a, b, 1e-12).has_value());  // threshold about 2e-12
    const auto x = solve_3x3(a, b, 0.0);
    ASSERT_TRUE(x.has_value());
    EXPECT_EQ((*x)[1], 1e13);
}

// Pivoting: ties keep the upper row, a strictly larger entry below is taken,
// and the right-hand side moves with its row. Equal |pivots| 1 and -1 with a
// right-hand side that tells the two eliminations apart bit for bit.
TEST(SolveSquare, PartialPivotingOrder) {
    // Column (1, -1, 0): row 0 stays. Reference computed by hand with the same order.
    {
        const SquareMatrix<3> a{{{1, 3, 0.1}, {-1, 2, 0.3}, {0, 0.7, 5}}};
        const std::array<double, 3> b{0.1, 0.2, 0.3};
        const auto x = solve_3x3(a, b, 0.0);
        ASSERT_TRUE(x.has_value());
        // Elimination with row 0 as pivot (f = -1).
        double a11 = 2 - 3 * -1.0, a12 = 0.3 - 0.1 * -1.0, b1 = 0.2 - -1.0 * 0.1;
        const double f2 = 0.7 / a11;
        const double a22 = 5 - a12 * f2, b2 = 0.3 - f2 * b1;
        const double x2 = b2 / a22;
        const double x1 = (b1 - a12 * x2) / a11;
        const double x0 = (0.1 - 3 * x1 - 0.1 * x2) / 1.0;
        EXPECT_EQ(*x, (std::array<double, 3>{x0, x1, x2}));
    }
    // Column (1, -2, 0): rows 0 and 1 are exchanged, right-hand side with them.
    {
        const SquareMatrix<3> a{{{1, 3, 0.1}, {-2, 2, 0.3}, {0, 0.7, 5}}};
        const std::array<double, 3> b{0.1, 0.2, 0.3};
        const auto x = solve_3x3(a, b, 0.0);
        ASSERT_TRUE(x.has_value());
        const double f = 1 / -2.0;
        double a11 = 3 - 2 * f, a12 = 0.1 - 0.3 * f, b1 = 0.1 - f * 0.2;
        const double f2 = 0.7 / a11;
        const double a22 = 5 - a12 * f2, b2 = 0.3 - f2 * b1;
        const double x2 = b2 / a22;
        const double x1 = (b1 - a12 * x2) / a11;
        const double x0 = ((0.2 - 2 * x1) - 0.3 * x2) / -2.0;
        EXPECT_EQ(*x, (std::array<double, 3>{x0, x1, x2}));
    }
}

TEST(SolveSquare, NonFiniteEntries) {
    const std::array<double, 3> b{1, 2, 3};
    // An infinite entry makes the threshold infinite: the first pivot fails.
    const SquareMatrix<3> inf_matrix{{{1, 0, 0}, {0, kInf, 0}, {0, 0, 1}}};
    EXPECT_FALSE(solve_3x3(inf_matrix, b, 1e-12).has_value());
    // A NaN entry does not make the system singular; the NaN flows into the result.
    const SquareMatrix<3> nan_matrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, kNaN}}};
    const auto x = solve_3x3(nan_matrix, b, 1e-12);
    ASSERT_TRUE(x.has_value());
    EXPECT_TRUE(std::isnan((*x)[2]));
}

TYPED_TEST(SolveSquareTyped, ScaledColumnsSolveUnknownsOfVeryDifferentScales) {
    // A well-conditioned matrix with column j multiplied by 1e(8j - 8): the
    // plain solve takes the small columns' pivots for zero, the scaled one
    // finds x_j = y_j / 1e(8j - 8) for the solution y of the unscaled system.
    constexpr std::size_t N = TypeParam::value;
    SquareMatrix<N> base{};
    std::array<double, N> y{};
    for (std::size_t i = 0; i < N; ++i) {
        y[i] = 1.0 + 0.25 * static_cast<double>(i);
        for (std::size_t j = 0; j < N; ++j) base[i][j] = (i == j ? 4.0 : 0.0) + 1.0 / static_cast<double>(i + j + 1);
    }
    std::array<double, N> b{};
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < N; ++j) b[i] += base[i][j] * y[j];
    }
    SquareMatrix<N> stretched = base;
    std::array<double, N> scale{};
    for (std::size_t j = 0; j < N; ++j) {
        scale[j] = std::pow(10.0, 8.0 * static_cast<double>(j) - 8.0);
        for (std::size_t i = 0; i < N; ++i) stretched[i][j] = base[i][j] * scale[j];
    }
    EXPECT_FALSE(solve_square<N>(stretched, b, 1e-12).has_value());
    const auto x = solve_scaled_columns<N>(stretched, b, 1e-12);
    ASSERT_TRUE(x.has_value());
    for (std::size_t j = 0; j < N; ++j) EXPECT_NEAR((*x)[j] * scale[j], y[j], 1e-12 * y[j]) << j;
    // Still nothing for a singular matrix, and a zero column counts as scale 1.
    SquareMatrix<N> zero_column = stretched;
    for (std::size_t i = 0; i < N; ++i) zero_column[i][0] = 0.0;
    EXPECT_FALSE(solve_scaled_columns<N>(zero_column, b, 1e-12).has_value());
}

}  // namespace
}  // namespace tavrilon
