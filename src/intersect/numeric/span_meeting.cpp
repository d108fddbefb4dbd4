#include "intersect/numeric/span_meeting.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "bspline/de_casteljau.hpp"
#include "bspline/homogeneous.hpp"
#include "intersect/numeric/meeting_step.hpp"

namespace tavrilon {

namespace {

constexpr int STEPS = 40;
constexpr double SMALL_STEP = 1e-15;
constexpr double REACH = 4.0;
constexpr double SLACK = 1e-9;

// The point and derivative of a piece by the core's de Casteljau steps and
// quotient rule; N is the degree when known at compile time (0: the piece's
// own).
template <std::size_t N>
[[gnu::always_inline]] inline void point_tangent(const BezierPiece& p, double x, Point3D& point,
                                                 Vector3D& tangent) noexcept {
    const std::size_t n = N > 0 ? N : p.degree;
    std::array<HomogeneousPoint, (N > 0 ? N + 1 : PIECE_CAPACITY)> w;
    for (std::size_t i = 0; i <= n; ++i) w[i] = p.h[i];
    HomogeneousSums<2> s;
    HomogeneousPoint unused;
    if constexpr (N > 0) {
        de_casteljau::jet(w, std::integral_constant<std::size_t, N>{}, x, 1, s[0], s[1], unused);
    } else {
        de_casteljau::jet(w, n, x, 1, s[0], s[1], unused);
    }
    const CurveJet j = quotient_rule<2>(s, true);
    point = j.point;
    tangent = j.first;
}

// Whether every weight of a piece is exactly 1 (a polynomial piece).
bool unit_weights(const BezierPiece& p) noexcept {
    for (std::size_t i = 0; i <= p.degree; ++i) {
        if (p.h[i][3] != 1.0) return false;
    }
    return true;
}

// point_tangent for a piece whose weights are all 1, on x, y and z alone:
// the weight channel of the steps above stays 1 (1 + 0·x) and its derivative
// 0, so the quotient rule divides by 1 and takes c·0 off the derivative,
// which is all that is done here (c·0 kept for the sign of a zero).
template <std::size_t N>
[[gnu::always_inline]] inline void plain_point_tangent(const BezierPiece& p, double x, Point3D& point,
                                                       Vector3D& tangent) noexcept {
    std::array<std::array<double, 3>, N + 1> q;
    for (std::size_t i = 0; i <= N; ++i) q[i] = {p.h[i][0], p.h[i][1], p.h[i][2]};
    constexpr double dp = static_cast<double>(N);
    de_casteljau::levels_down_to<2>(q, std::integral_constant<std::size_t, N>{}, x);
    const std::array<double, 3> first{(q[1][0] - q[0][0]) * dp, (q[1][1] - q[0][1]) * dp,
                                      (q[1][2] - q[0][2]) * dp};
    de_casteljau::level(q, std::integral_constant<std::size_t, 1>{}, x);
    point = {q[0][0], q[0][1], q[0][2]};
    tangent = {first[0] - q[0][0] * 0.0, first[1] - q[0][1] * 0.0, first[2] - q[0][2] * 0.0};
}

using State = std::array<std::uint64_t, 2>;

State state_of(double x, double y) noexcept { return {std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(y)}; }

// The search with the pieces evaluated by `eval_a` and `eval_b`.
template <class EvalA, class EvalB>
std::optional<std::array<double, 2>> meet(double x, double y, EvalA&& eval_a, EvalB&& eval_b) {
    // seen[k]: the state (bits of x and y) before step k.
    std::array<State, STEPS + 1> seen;
    seen[0] = state_of(x, y);
    for (int k = 0; k < STEPS; ++k) {
        Point3D a;
        Point3D b;
        Vector3D u;
        Vector3D v;
        eval_a(x, a, u);
        eval_b(y, b, v);
        const std::optional<std::array<double, 2>> step = meeting_step(u, -1.0 * v, a - b);
        if (!step || std::abs(x) > REACH || std::abs(y) > REACH) return std::nullopt;
        const double dx = (*step)[0];
        const double dy = (*step)[1];
        x -= dx;
        y -= dy;
        if (std::abs(dx) + std::abs(dy) <= SMALL_STEP) break;
        const State now = state_of(x, y);
        // The state before step k + 1 equals the one before step j: every
        // state from j on has passed the tests above, and the states repeat
        // with period k + 1 - j up to the last step.
        int j = k;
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

void piece_point_tangent(const BezierPiece& p, double x, Point3D& point, Vector3D& tangent) noexcept {
    switch (p.degree) {
        case 1: point_tangent<1>(p, x, point, tangent); break;
        case 2: point_tangent<2>(p, x, point, tangent); break;
        case 3: point_tangent<3>(p, x, point, tangent); break;
        case 4: point_tangent<4>(p, x, point, tangent); break;
        case 5: point_tangent<5>(p, x, point, tangent); break;
        default: point_tangent<0>(p, x, point, tangent);
    }
}

std::optional<std::array<double, 2>> meet_in_pair(const BezierPiece& pa, const BezierPiece& pb, double x, double y) {
    // Two cubics (the common case) evaluated in line, without the weight
    // channel when both are polynomial.
    if (pa.degree == 3 && pb.degree == 3) {
        if (unit_weights(pa) && unit_weights(pb)) {
            return meet(
                x, y, [&](double f, Point3D& p, Vector3D& d) { plain_point_tangent<3>(pa, f, p, d); },
                [&](double f, Point3D& p, Vector3D& d) { plain_point_tangent<3>(pb, f, p, d); });
        }
        return meet(
            x, y, [&](double f, Point3D& p, Vector3D& d) { point_tangent<3>(pa, f, p, d); },
            [&](double f, Point3D& p, Vector3D& d) { point_tangent<3>(pb, f, p, d); });
    }
    return meet(
        x, y, [&](double f, Point3D& p, Vector3D& d) { piece_point_tangent(pa, f, p, d); },
        [&](double f, Point3D& p, Vector3D& d) { piece_point_tangent(pb, f, p, d); });
}

}  // namespace tavrilon
