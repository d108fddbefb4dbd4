// The sides of a curve parameter (curve_sides.hpp) on a piecewise quadratic
// curve written for the test: smooth points, ends, corners and smooth knots
// inside the bounds, ends on a corner, points where the curve stands still
// inside a piece or over a whole piece, and up to an end. Each case gives the
// sides that exist, whether one set serves both, and the directions (and
// where they matter the second derivatives) of each.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "math/curve_sides.hpp"
#include "math/leaving_side.hpp"
#include "param_name.hpp"
#include "values/curve_jet.hpp"

namespace tavrilon {
namespace {

// Piece i over [breaks[i], breaks[i + 1]]: c0 + c1·u + c2·u², u the
// parameter less breaks[i]. A break belongs to the piece that starts there
// (the last piece holds the curve's end), as the library's evaluators do.
struct Quadratic {
    Vector3D c0;
    Vector3D c1;
    Vector3D c2;
};

struct Pieces {
    std::vector<double> breaks;
    std::vector<Quadratic> pieces;
    double reach = 4.0;
    mutable std::size_t last = 0;

    std::size_t piece_of(double x) const {
        std::size_t i = 0;
        while (i + 2 < breaks.size() && x >= breaks[i + 1]) ++i;
        return i;
    }
    double width(std::size_t i) const { return breaks[i + 1] - breaks[i]; }
    Vector3D first(std::size_t i, double x) const {
        const Quadratic& q = pieces[i];
        return q.c1 + (2.0 * (x - breaks[i])) * q.c2;
    }
    // The curve's derivatives at x as its evaluation gives them, x then
    // evaluated last.
    SideDerivatives at(double x) const {
        last = piece_of(x);
        return side_derivatives(first(last, x), 2.0 * pieces[last].c2);
    }

    bool at_break(double x) const {
        for (std::size_t i = 1; i + 1 < breaks.size(); ++i) {
            if (x == breaks[i]) return true;
        }
        return false;
    }
    bool stands_still(double speed) const { return !(speed > still_speed(reach, width(last))); }
    std::optional<SideDerivatives> leaving(double x, double into, const std::optional<Bounds1D>& bounds) const {
        const bool below = into < 0.0;
        std::size_t i = below ? piece_of(std::nextafter(x, -INFINITY)) : piece_of(x);
        double from = x;
        return leaving_side(
            into, reach, pieces.size(),
            [&](std::size_t k) -> std::optional<PieceDerivatives> {
                if (k > 0) {
                    if (below ? i == 0 : i + 1 == pieces.size()) return std::nullopt;
                    from = below ? breaks[i] : breaks[i + 1];
                    if (bounds && (below ? !(from > bounds->lo) : !(from < bounds->hi))) return std::nullopt;
                    i = below ? i - 1 : i + 1;
                }
                last = i;
                const double room = below ? from - breaks[i] : breaks[i + 1] - from;
                return PieceDerivatives{first(i, from), 2.0 * pieces[i].c2, width(i), from, room};
            },
            [&](double s) { return first(last, s); });
    }
};

// The same curve with its sides walked from break to break by the library's
// walk (leaving_pieces) instead of the test's own.
struct Walked : Pieces {
    std::optional<SideDerivatives> leaving(double x, double into, const std::optional<Bounds1D>& bounds) const {
        const PieceDomain domain{breaks.front(), breaks.back(), false, reach, pieces.size()};
        return leaving_pieces(
            x, into, bounds, domain,
            [&](double s) {
                last = piece_of(s);
                return CurveJet{{}, first(last, s), 2.0 * pieces[last].c2};
            },
            [&] { return std::array<double, 2>{breaks[last], breaks[last + 1]}; },
            [&](double s) { return first(last, s); });
    }
};

const Vector3D kO{0, 0, 0};
const Vector3D kX{1, 0, 0};
const Vector3D kY{0, 1, 0};

// A polyline from (−1, 1, 0) to (1, 1, 0) to (1, −1, 0) over [0, 1] and
// [1, 2]: a corner at 1.
Pieces bend() { return {{0.0, 1.0, 2.0}, {{{-1, 1, 0}, 2.0 * kX, kO}, {{1, 1, 0}, -2.0 * kY, kO}}}; }
// A curve along x whose height is u² on [0, 1] and 1 + 2u + 3u² on [1, 2]:
// the tangent goes on through the knot at 1, the bend jumps.
Pieces smooth_knot() { return {{0.0, 1.0, 2.0}, {{kO, kX, kY}, {{1, 1, 0}, kX + 2.0 * kY, 3.0 * kY}}}; }
// A piece that turns back at 0.5 (its derivative 2·(u − 0.5)·x vanishes
// there), then one that moves along y.
Pieces turns_back() { return {{0.0, 1.0, 2.0}, {{kO, -kX, kX}, {{0, 0, 0}, kX, kY}}}; }
// A piece over [1, 2] that stands still at (1, 0, 0) between two that move.
Pieces still_piece() { return {{0.0, 1.0, 2.0, 3.0}, {{kO, kX, kO}, {{1, 0, 0}, kO, kO}, {{1, 0, 0}, kY, kO}}}; }
// A polyline whose last piece stands still at its end.
Pieces still_end() { return {{0.0, 1.0, 2.0}, {{kO, kX, kO}, {{1, 0, 0}, kO, kO}}}; }

// The first derivative's direction of a side, with its second derivative
// where the case tells it; none: no side.
struct Side {
    Vector3D direction;
    std::optional<Vector3D> second;
};

struct Case {
    std::string name;
    Pieces (*curve)();
    double x;
    std::optional<Bounds1D> bounds;
    bool smooth;
    std::optional<Side> below;
    std::optional<Side> above;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

void expect_side(const std::optional<Side>& want, bool has, const SideDerivatives& got, const char* which) {
    ASSERT_EQ(want.has_value(), has) << which;
    if (!want) return;
    ASSERT_GT(got.speed, 0.0) << which;
    const Vector3D unit = (1.0 / got.speed) * got.first;
    EXPECT_NEAR(magnitude(unit - want->direction), 0.0, 1e-12) << which;
    if (want->second) {
        EXPECT_NEAR(magnitude(got.second - *want->second), 0.0, 1e-12) << which;
    }
}

template <class Curve>
void expect_sides(const Curve& curve, const Case& c) {
    const SideDerivatives at = curve.at(c.x);
    const CurveSides sides = curve_sides(curve, c.x, c.bounds, at);
    EXPECT_EQ(sides.smooth, c.smooth);
    expect_side(c.below, sides.has_below, sides.below, "below");
    expect_side(c.above, sides.has_above, sides.above, "above");
    // The view the minimum test takes: one set both ways at a smooth point.
    const ParamSides view = sides.view();
    EXPECT_EQ(view.smooth, c.smooth);
    EXPECT_EQ(view.below != nullptr, c.below.has_value());
    EXPECT_EQ(view.above != nullptr, c.above.has_value());
}

class CurveSidesTest : public ::testing::TestWithParam<Case> {};

TEST_P(CurveSidesTest, GivesTheSidesOfEachPieceWhereTheCurveMoves) { expect_sides(GetParam().curve(), GetParam()); }

TEST_P(CurveSidesTest, TheWalkFromBreakToBreakGivesTheSameSides) {
    expect_sides(Walked{GetParam().curve()}, GetParam());
}

const Vector3D kDown{0, -1, 0};
const Vector3D kLeft{-1, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Sides, CurveSidesTest,
    ::testing::Values(
        Case{"inside_a_leg", bend, 0.5, Bounds1D{0.0, 2.0}, true, Side{kX, kO}, Side{kX, kO}},
        Case{"inside_a_leg_unbounded", bend, 1.5, std::nullopt, true, Side{kDown, kO}, Side{kDown, kO}},
        Case{"corner_inside_the_bounds", bend, 1.0, Bounds1D{0.0, 2.0}, false, Side{kX, kO}, Side{kDown, kO}},
        Case{"corner_unbounded", bend, 1.0, std::nullopt, false, Side{kX, kO}, Side{kDown, kO}},
        Case{"lower_end", bend, 0.0, Bounds1D{0.0, 2.0}, false, std::nullopt, Side{kX, kO}},
        Case{"upper_end", bend, 2.0, Bounds1D{0.0, 2.0}, false, Side{kDown, kO}, std::nullopt},
        // Bounds that end on the corner: the one side is its own leg's.
        Case{"upper_bound_on_the_corner", bend, 1.0, Bounds1D{0.0, 1.0}, false, Side{kX, kO}, std::nullopt},
        Case{"lower_bound_on_the_corner", bend, 1.0, Bounds1D{1.0, 2.0}, false, std::nullopt, Side{kDown, kO}},
        Case{"smooth_knot", smooth_knot, 1.0, Bounds1D{0.0, 2.0}, false,
             Side{(1.0 / std::sqrt(5.0)) * (kX + 2.0 * kY), 2.0 * kY},
             Side{(1.0 / std::sqrt(5.0)) * (kX + 2.0 * kY), 6.0 * kY}},
        // Where the curve turns back, each side leaves along the way it goes.
        Case{"turning_back_inside_a_piece", turns_back, 0.5, Bounds1D{0.0, 2.0}, false, Side{kLeft, std::nullopt},
             Side{kX, std::nullopt}},
        // Over a piece that stands still, the side goes on to the next one: the
        // one below arrives along x.
        Case{"still_piece_from_its_start", still_piece, 1.0, Bounds1D{0.0, 3.0}, false, Side{kX, kO}, Side{kY, kO}},
        Case{"still_piece_inside", still_piece, 1.5, Bounds1D{0.0, 3.0}, false, Side{kX, kO}, Side{kY, kO}},
        // Still up to the end: no side there; still up to the bound: none.
        Case{"still_up_to_the_end", still_end, 1.5, Bounds1D{0.0, 2.0}, false, Side{kX, kO}, std::nullopt},
        Case{"still_up_to_the_bound", still_piece, 1.5, Bounds1D{0.0, 2.0}, false, Side{kX, kO}, std::nullopt}),
    testing_support::ParamName{});

}  // namespace
}  // namespace tavrilon
