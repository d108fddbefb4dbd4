#include "intersect/marching/surface_meet.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "math/linear_solve.hpp"
#include "values/internal_failure.hpp"
#include "values/platform.hpp"

namespace tavrilon {

namespace {

constexpr std::uint32_t MAX_STEPS = 32;
constexpr std::uint32_t MAX_TRIALS = 12;
constexpr double PIVOT_TOLERANCE = 1e-12;
constexpr double INF = std::numeric_limits<double>::infinity();

double clamp_open(double x, Domain bounds) {
    const auto [lo, hi] = bounds;
    if (!(lo <= hi)) throw InternalFailure("surface bounds are inverted or NaN");
    if (x < lo) return lo;
    if (x > hi) return hi;
    return x;
}

// The residual A − B, the plane residual and the merit |r|² + g² at a quadruple.
struct Residual {
    Vector3D r;
    double g = 0.0;
    double merit = 0.0;
};

// A partial derivative over its length, and the inverse of that length (1
// for a zero or non-finite derivative, which stays as it is).
struct Column {
    Vector3D unit;
    double inverse = 1.0;
};

Column unit_column(Vector3D c) noexcept {
    const double len = magnitude(c);
    if (!(len > 0.0) || !(len < INF)) return {c, 1.0};
    return {c * (1.0 / len), 1.0 / len};
}

Residual residual_of(Point3D pa, Point3D pb, const std::optional<StepPlane>& plane) {
    const Vector3D r = pa - pb;
    const double g = plane ? dot(plane->normal, pa - plane->point) : 0.0;
    return {r, g, squared_magnitude(r) + g * g};
}

// The Newton step from the derivatives in hand, in parameters; none where
// the system is singular. The partial derivatives are taken as unit
// columns: the two surfaces' parameters may measure lengths on very
// different scales (an angle on a large sphere, a length on a plane), and
// the step is found in lengths, then taken back to parameters.
TAVRILON_FORCE_INLINE std::optional<ParamQuad> newton_step(const SurfaceD1& da, const SurfaceD1& db, const Residual& at,
                                                           const std::optional<StepPlane>& plane) {
    const Column cau = unit_column(da.su);
    const Column cav = unit_column(da.sv);
    const Column cbu = unit_column(db.su);
    const Column cbv = unit_column(db.sv);
    const Vector3D au = cau.unit;
    const Vector3D av = cav.unit;
    const Vector3D bu = cbu.unit;
    const Vector3D bv = cbv.unit;
    ParamQuad delta{};
    if (plane) {
        const Vector3D n = plane->normal;
        const SquareMatrix<4> m{{{au.x, av.x, -bu.x, -bv.x},
                                 {au.y, av.y, -bu.y, -bv.y},
                                 {au.z, av.z, -bu.z, -bv.z},
                                 {dot(n, au), dot(n, av), 0.0, 0.0}}};
        const std::array<double, 4> rhs{-at.r.x, -at.r.y, -at.r.z, -at.g};
        std::optional<std::array<double, 4>> solved = solve_4x4(m, rhs, PIVOT_TOLERANCE);
        // Parameters of very different speeds can make it look singular.
        if (!solved) [[unlikely]]
            solved = solve_scaled_columns<4>(m, rhs, PIVOT_TOLERANCE);
        if (!solved) return std::nullopt;
        delta = *solved;
    } else {
        const double ua[3] = {au.x, au.y, au.z};
        const double va[3] = {av.x, av.y, av.z};
        const double ub[3] = {bu.x, bu.y, bu.z};
        const double vb[3] = {bv.x, bv.y, bv.z};
        SquareMatrix<3> m{};
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t j = 0; j < 3; ++j) {
                m[i][j] = ua[i] * ua[j] + va[i] * va[j] + ub[i] * ub[j] + vb[i] * vb[j];
            }
        }
        const auto solved = solve_3x3(m, {-at.r.x, -at.r.y, -at.r.z}, PIVOT_TOLERANCE);
        if (!solved) return std::nullopt;
        const Vector3D y{(*solved)[0], (*solved)[1], (*solved)[2]};
        delta = {dot(au, y), dot(av, y), -dot(bu, y), -dot(bv, y)};
    }
    return ParamQuad{delta[0] * cau.inverse, delta[1] * cav.inverse, delta[2] * cbu.inverse, delta[3] * cbv.inverse};
}

// The step halved until the merit falls (points evaluated only): x and `at`
// move there. False when no trial lowers it.
TAVRILON_FORCE_INLINE bool halved_step(const Surface& a, const Surface& b, const ParamQuad& delta,
                                       const std::optional<StepPlane>& plane, ParamQuad& x, Residual& at) {
    double factor = 0.5;
    for (std::uint32_t trial = 1; trial < MAX_TRIALS; ++trial, factor *= 0.5) {
        const ParamQuad candidate = within_bounds(
            a, b,
            {x[0] + factor * delta[0], x[1] + factor * delta[1], x[2] + factor * delta[2], x[3] + factor * delta[3]});
        const Residual next = residual_of(a.eval_point(candidate[0], candidate[1]),
                                          b.eval_point(candidate[2], candidate[3]), plane);
        if (next.merit < at.merit) {
            x = candidate;
            at = next;
            return true;
        }
    }
    return false;
}

}  // namespace

// Whenever the derivatives in hand are not those at x, a step that fails is
// taken again with the right ones, and a result gets them.
std::optional<MeetingPoint> meet_at(const Surface& a, const Surface& b, const ParamQuad& seed,
                                    const std::optional<StepPlane>& plane, double confusion,
                                    const std::pair<const SurfaceD1&, const SurfaceD1&>* near) {
    const double tight = 0.1 * confusion;
    ParamQuad x = within_bounds(a, b, seed);
    SurfaceD1 da;
    SurfaceD1 db;
    Residual at;
    bool current = false;
    const auto make_current = [&] {
        if (current) return false;
        da = a.eval_d1(x[0], x[1]);
        db = b.eval_d1(x[2], x[3]);
        current = true;
        return true;
    };
    if (near == nullptr) {
        make_current();
        at = residual_of(da.point, db.point, plane);
    } else {
        da = near->first;
        db = near->second;
        at = residual_of(a.eval_point(x[0], x[1]), b.eval_point(x[2], x[3]), plane);
    }
    const auto result = [&] {
        make_current();
        return MeetingPoint{x, da, db};
    };
    for (std::uint32_t steps = 0; steps < MAX_STEPS;) {
        if (std::abs(at.g) <= tight && magnitude(at.r) <= tight) return result();
        const std::optional<ParamQuad> delta = newton_step(da, db, at, plane);
        if (!delta) {
            if (make_current()) continue;
            return std::nullopt;
        }
        // The full step is taken nearly always: its point comes with the
        // derivatives the next step needs (the point of eval_d1 is the point
        // of eval_point to the bit). Shorter steps evaluate points only.
        const ParamQuad full = within_bounds(
            a, b, {x[0] + (*delta)[0], x[1] + (*delta)[1], x[2] + (*delta)[2], x[3] + (*delta)[3]});
        const SurfaceD1 full_a = a.eval_d1(full[0], full[1]);
        const SurfaceD1 full_b = b.eval_d1(full[2], full[3]);
        const Residual at_full = residual_of(full_a.point, full_b.point, plane);
        if (at_full.merit < at.merit) {
            x = full;
            at = at_full;
            da = full_a;
            db = full_b;
            current = true;
            ++steps;
            continue;
        }
        if (!halved_step(a, b, *delta, plane, x, at)) {
            if (make_current()) continue;
            break;
        }
        current = false;
        make_current();
        ++steps;
    }
    if (magnitude(at.r) <= confusion && std::abs(at.g) <= confusion) return std::optional<MeetingPoint>(result());
    return std::nullopt;
}

ParamQuad within_bounds(const Surface& a, const Surface& b, const ParamQuad& q) {
    ParamQuad x = q;
    const auto keep = [](double& v, std::optional<double> period, Domain bounds) {
        if (!period) {
            v = clamp_open(v, bounds);
            return;
        }
        // Beside a pole Newton's method may step a periodic parameter by
        // many periods, where its evaluation loses all precision.
        const double p = *period;
        if (v >= bounds.start - p && v <= bounds.end + p) return;
        v = bounds.start + std::fmod(v - bounds.start, p);
        if (v < bounds.start) v += p;
    };
    keep(x[0], a.u_period(), a.u_bounds());
    keep(x[1], a.v_period(), a.v_bounds());
    keep(x[2], b.u_period(), b.u_bounds());
    keep(x[3], b.v_period(), b.v_bounds());
    return x;
}

std::optional<ParamQuad> meet_with_fixed(const Surface& a, const Surface& b, const ParamQuad& start, std::size_t fixed,
                                         double value, double confusion) {
    if (fixed > 3) throw InternalFailure("the held parameter of a meeting point is not one of four");
    ParamQuad x = within_bounds(a, b, start);
    x[fixed] = value;
    std::array<std::size_t, 3> free{};
    for (std::size_t k = 0, n = 0; k < 4; ++k) {
        if (k != fixed) free[n++] = k;
    }
    Vector3D r = a.eval_point(x[0], x[1]) - b.eval_point(x[2], x[3]);
    for (std::uint32_t steps = 0; steps < MAX_STEPS; ++steps) {
        if (magnitude(r) <= 0.1 * confusion) return x;
        const SurfaceD1 da = a.eval_d1(x[0], x[1]);
        const SurfaceD1 db = b.eval_d1(x[2], x[3]);
        const std::array<Column, 4> columns{unit_column(da.su), unit_column(da.sv), unit_column(-db.su),
                                            unit_column(-db.sv)};
        SquareMatrix<3> m{};
        for (std::size_t j = 0; j < 3; ++j) {
            const Vector3D col = columns[free[j]].unit;
            m[0][j] = col.x;
            m[1][j] = col.y;
            m[2][j] = col.z;
        }
        std::optional<std::array<double, 3>> solved = solve_3x3(m, {-r.x, -r.y, -r.z}, PIVOT_TOLERANCE);
        // Parameters of very different speeds can make it look singular.
        if (!solved) [[unlikely]]
            solved = solve_scaled_columns<3>(m, {-r.x, -r.y, -r.z}, PIVOT_TOLERANCE);
        if (!solved) return std::nullopt;
        bool accepted = false;
        double factor = 1.0;
        for (std::uint32_t trial = 0; trial < MAX_TRIALS; ++trial, factor *= 0.5) {
            ParamQuad candidate = x;
            for (std::size_t j = 0; j < 3; ++j) candidate[free[j]] += factor * (*solved)[j] * columns[free[j]].inverse;
            candidate = within_bounds(a, b, candidate);
            candidate[fixed] = value;
            const Vector3D rc = a.eval_point(candidate[0], candidate[1]) - b.eval_point(candidate[2], candidate[3]);
            if (squared_magnitude(rc) < squared_magnitude(r)) {
                x = candidate;
                r = rc;
                accepted = true;
                break;
            }
        }
        if (!accepted) break;
    }
    if (magnitude(r) <= confusion) return x;
    return std::nullopt;
}

}  // namespace tavrilon
