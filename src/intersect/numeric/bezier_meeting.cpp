#include "intersect/numeric/bezier_meeting.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "bspline/de_casteljau.hpp"
#include "bspline/degree_loop.hpp"
#include "bspline/homogeneous.hpp"
#include "intersect/numeric/meeting_step.hpp"
#include "values/platform.hpp"

namespace tavrilon {

namespace {

constexpr int STEPS = 40;
constexpr double SMALL_STEP = 1e-15;
constexpr double REACH = 4.0;
constexpr double SLACK = 1e-9;

// The point and derivative of a piece of degree `degree` (its own, as a
// compile-time constant or not) by the core's de Casteljau steps and
// quotient rule.
template <class Degree>
TAVRILON_FORCE_INLINE void point_tangent(const Bezier& p, Degree degree, double x, Point3D& point,
                                         Vector3D& tangent) noexcept {
    const std::size_t n = degree;
    std::array<HomogeneousPoint, PIECE_SLOTS<Degree>> w;
    for (std::size_t i = 0; i <= n; ++i) w[i] = p.h[i];
    HomogeneousSums<2> s;
    HomogeneousPoint unused;
    de_casteljau::jet(w, degree, x, 1, s[0], s[1], unused);
    const CurveJet j = quotient_rule<2>(s, true);
    point = j.point;
    tangent = j.first;
}

// Whether every weight of a piece is exactly 1 (a polynomial piece).
bool unit_weights(const Bezier& p) noexcept {
    for (std::size_t i = 0; i <= p.degree; ++i) {
        if (p.h[i][3] != 1.0) return false;
    }
    return true;
}

// point_tangent of two polynomial pieces of degree N (weights all 1), a at x
// in lane 0 and b at y in lane 1, on x, y and z alone: the weight channel of
// the steps above stays 1 (1 + 0·x) and its derivative 0, so the quotient
// rule divides by 1 and takes c·0 off the derivative, which is all that is
// done here (c·0 kept for the sign of a zero). Each lane does the scalar
// operations, so the bits are point_tangent's.
template <std::size_t N>
TAVRILON_FORCE_INLINE void plain_pair_point_tangent(const Bezier& pa, const Bezier& pb, double x, double y, Point3D& a,
                                                    Vector3D& u, Point3D& b, Vector3D& v) noexcept {
    using platform::F64x2;
    std::array<std::array<F64x2, 3>, N + 1> q;
    for (std::size_t i = 0; i <= N; ++i) {
        for (std::size_t c = 0; c < 3; ++c) q[i][c] = F64x2{pa.h[i][c], pb.h[i][c]};
    }
    const F64x2 t{x, y};
    de_casteljau::levels_down_to<2>(q, std::integral_constant<std::size_t, N>{}, t);
    const F64x2 dp{static_cast<double>(N), static_cast<double>(N)};
    std::array<F64x2, 3> first;
    for (std::size_t c = 0; c < 3; ++c) first[c] = (q[1][c] - q[0][c]) * dp;
    de_casteljau::level(q, std::integral_constant<std::size_t, 1>{}, t);
    const F64x2 zero{0.0, 0.0};
    std::array<F64x2, 3> tangent;
    for (std::size_t c = 0; c < 3; ++c) tangent[c] = first[c] - q[0][c] * zero;
    a = {q[0][0][0], q[0][1][0], q[0][2][0]};
    b = {q[0][0][1], q[0][1][1], q[0][2][1]};
    u = {tangent[0][0], tangent[1][0], tangent[2][0]};
    v = {tangent[0][1], tangent[1][1], tangent[2][1]};
}

using State = std::array<std::uint64_t, 2>;

State state_of(double x, double y) noexcept {
    return {std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(y)};
}

// One of 64 bits for a state: a state whose bit is not among those of the
// states seen is none of them, which spares the search through them on
// almost every step.
std::uint64_t state_bit(const State& s) noexcept {
    return std::uint64_t{1} << ((s[0] * 0x9E3779B97F4A7C15ULL ^ s[1]) * 0xC2B2AE3D27D4EB4FULL >> 58);
}

// The search with the pieces evaluated by `eval(x, y, a, a′, b, b′)`.
template <class Eval>
std::optional<std::array<double, 2>> meet(double x, double y, Eval&& eval) {
    // seen[k]: the state (bits of x and y) before step k.
    std::array<State, STEPS + 1> seen;
    seen[0] = state_of(x, y);
    std::uint64_t bits = state_bit(seen[0]);
    for (int k = 0; k < STEPS; ++k) {
        Point3D a;
        Point3D b;
        Vector3D u;
        Vector3D v;
        eval(x, y, a, u, b, v);
        const std::optional<std::array<double, 2>> step = meeting_step(u, -1.0 * v, a - b);
        if (!step || std::abs(x) > REACH || std::abs(y) > REACH) return std::nullopt;
        const double dx = (*step)[0];
        const double dy = (*step)[1];
        x -= dx;
        y -= dy;
        if (std::abs(dx) + std::abs(dy) <= SMALL_STEP) break;
        const State now = state_of(x, y);
        const std::uint64_t bit = state_bit(now);
        // The state before step k + 1 equals the one before step j: every
        // state from j on has passed the tests above, and the states repeat
        // with period k + 1 - j up to the last step.
        int j = (bits & bit) != 0 ? k : -1;
        bits |= bit;
        while (j >= 0 && seen[static_cast<std::size_t>(j)] != now) --j;
        if (j >= 0) {
            const State end = seen[static_cast<std::size_t>(j + (STEPS - j) % (k + 1 - j))];
            x = std::bit_cast<double>(end[0]);
            y = std::bit_cast<double>(end[1]);
            break;
        }
        seen[static_cast<std::size_t>(k + 1)] = now;
    }
    if (!(x >= -SLACK && x <= 1.0 + SLACK && y >= -SLACK && y <= 1.0 + SLACK)) return std::nullopt;
    return std::array<double, 2>{std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)};
}

}  // namespace

void bezier_point_tangent(const Bezier& p, double x, Point3D& point, Vector3D& tangent) noexcept {
    basis::with_degree<5>(p.degree, [&](auto d) { point_tangent(p, d, x, point, tangent); });
}

std::optional<std::array<double, 2>> meet_in_pair(const Bezier& pa, const Bezier& pb, double x, double y) {
    // Two cubics (the common case) evaluated in line, side by side without
    // the weight channel when both are polynomial.
    if (pa.degree == 3 && pb.degree == 3) {
        if (unit_weights(pa) && unit_weights(pb)) {
            return meet(x, y, [&](double f, double g, Point3D& a, Vector3D& u, Point3D& b, Vector3D& v) {
                plain_pair_point_tangent<3>(pa, pb, f, g, a, u, b, v);
            });
        }
        return meet(x, y, [&](double f, double g, Point3D& a, Vector3D& u, Point3D& b, Vector3D& v) {
            point_tangent(pa, std::integral_constant<std::size_t, 3>{}, f, a, u);
            point_tangent(pb, std::integral_constant<std::size_t, 3>{}, g, b, v);
        });
    }
    return meet(x, y, [&](double f, double g, Point3D& a, Vector3D& u, Point3D& b, Vector3D& v) {
        bezier_point_tangent(pa, f, a, u);
        bezier_point_tangent(pb, g, b, v);
    });
}

}  // namespace tavrilon
