#pragma once
// Helpers shared by the B-spline surface tests: an independent tensor-product
// evaluator (de Boor's algorithm along v on every unrolled pole row, then along
// u across the row results; derivatives from the derivative nets) and a
// catalogue of surfaces of every kind with poles drawn from a fixed seed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bspline_test_support.hpp"
#include "surfaces/bspline_surface.hpp"
#include "test_support.hpp"

namespace tavrilon::testing_support {

// One direction as an explicit open knot sequence; unrolled index k uses pole
// index pole_of[k] of the stored poles.
struct UnrolledDirection {
    int degree = 0;
    std::vector<double> knots;
    std::vector<std::size_t> pole_of;
    bool periodic = false;
    double start = 0.0;
    double end = 0.0;
};

inline UnrolledDirection unroll_direction(const KnotVector& kv) {
    UnrolledDirection d;
    const int p = static_cast<int>(kv.degree());
    d.degree = p;
    d.periodic = kv.is_periodic();
    const std::vector<double> flat(kv.flat().begin(), kv.flat().end());
    const int n = static_cast<int>(kv.pole_count());
    if (!kv.is_periodic()) {
        d.knots = flat;
        for (int i = 0; i < n; ++i) d.pole_of.push_back(static_cast<std::size_t>(i));
        d.start = flat[p];
        d.end = flat[flat.size() - 1 - p];
        return d;
    }
    const int m0 = static_cast<int>(kv.first_multiplicity());
    const double a = flat.front();
    const double period = flat.back() - a;
    const auto knot = [&](int i) {
        const int q = (i >= 0 ? i / n : -((-i + n - 1) / n));
        const int r = i - q * n;
        return flat[r] + q * period;
    };
    for (int j = 0; j <= n + 2 * p; ++j) d.knots.push_back(knot(j - p));
    for (int j = 0; j < n + p; ++j) d.pole_of.push_back(static_cast<std::size_t>(((j + 1 - m0) % n + n) % n));
    d.start = flat.front();
    d.end = flat.back();
    return d;
}

// The parameter as the product code treats it: clamped into an open domain,
// wrapped into [start, end) of a periodic one.
inline double into_domain(const UnrolledDirection& d, double t) {
    if (!d.periodic) return t < d.start ? d.start : (t > d.end ? d.end : t);
    const double period = d.end - d.start;
    double r = std::fmod(t - d.start, period);
    if (r < 0.0) r += period;
    return d.start + r;
}

// Homogeneous partial derivatives H^(du, dv), du, dv in 0..2, at (u, v).
struct HomogeneousJet {
    H4 h[3][3];
};

inline OpenHomogeneous differentiated(OpenHomogeneous c, int times) {
    for (int k = 0; k < times; ++k) {
        if (c.degree == 0) {
            for (auto& q : c.points) q = H4{};
            if (!c.knots.empty()) {
                c.knots.erase(c.knots.begin());
                c.knots.pop_back();
            }
            c.points.pop_back();
            continue;
        }
        c = derivative_curve(c);
    }
    return c;
}

inline H4 eval_or_zero(const OpenHomogeneous& c, double t) {
    if (c.points.empty()) return H4{};
    if (c.degree == 0) {
        // Piecewise constant: the span holding t (the last non-empty one at the end).
        int k = 0;
        for (int i = 0; i + 1 < static_cast<int>(c.knots.size()); ++i) {
            if (c.knots[i] <= t && c.knots[i] < c.knots[i + 1] && i < static_cast<int>(c.points.size())) k = i;
        }
        return c.points[k];
    }
    return de_boor(c, t);
}

inline HomogeneousJet reference_jet(const BSplineSurface& s, double u, double v) {
    const UnrolledDirection du = unroll_direction(s.u_basis());
    const UnrolledDirection dv = unroll_direction(s.v_basis());
    u = into_domain(du, u);
    v = into_domain(dv, v);
    const auto poles = s.poles();
    const auto& weights = s.weights();
    const std::size_t stride = s.v_pole_count();
    HomogeneousJet jet{};
    // Per unrolled u row, the v-curve and its derivatives at v.
    std::vector<std::array<H4, 3>> rows;
    for (std::size_t a : du.pole_of) {
        OpenHomogeneous row;
        row.degree = dv.degree;
        row.knots = dv.knots;
        for (std::size_t b : dv.pole_of) {
            const std::size_t i = a * stride + b;
            const double w = weights ? (*weights)[i] : 1.0;
            row.points.push_back(H4{w * poles[i].x, w * poles[i].y, w * poles[i].z, w});
        }
        std::array<H4, 3> r{};
        for (int k = 0; k < 3; ++k) r[k] = eval_or_zero(differentiated(row, k), v);
        rows.push_back(r);
    }
    for (int kv = 0; kv < 3; ++kv) {
        OpenHomogeneous col;
        col.degree = du.degree;
        col.knots = du.knots;
        for (const auto& r : rows) col.points.push_back(r[kv]);
        for (int ku = 0; ku < 3; ++ku) jet.h[ku][kv] = eval_or_zero(differentiated(col, ku), u);
    }
    return jet;
}

struct SurfaceReference {
    Point3D point;
    Vector3D su, sv, suu, suv, svv;
};

// Point and partials by the quotient rule on the homogeneous jet.
inline SurfaceReference reference_surface(const BSplineSurface& s, double u, double v) {
    const HomogeneousJet j = reference_jet(s, u, v);
    const auto vec = [](const H4& h) { return Vector3D{h[0], h[1], h[2]}; };
    const double w = j.h[0][0][3];
    const double wu = j.h[1][0][3];
    const double wv = j.h[0][1][3];
    const Vector3D p = vec(j.h[0][0]) * (1.0 / w);
    const Vector3D su = (vec(j.h[1][0]) - wu * p) * (1.0 / w);
    const Vector3D sv = (vec(j.h[0][1]) - wv * p) * (1.0 / w);
    const Vector3D suu = (vec(j.h[2][0]) - 2.0 * wu * su - j.h[2][0][3] * p) * (1.0 / w);
    const Vector3D svv = (vec(j.h[0][2]) - 2.0 * wv * sv - j.h[0][2][3] * p) * (1.0 / w);
    const Vector3D suv = (vec(j.h[1][1]) - wu * sv - wv * su - j.h[1][1][3] * p) * (1.0 / w);
    return {{p.x, p.y, p.z}, su, sv, suu, suv, svv};
}

// A direction of the catalogue: degree, distinct knots, multiplicities, periodic.
struct DirectionCase {
    std::size_t degree;
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    bool periodic;

    std::size_t pole_count() const {
        std::size_t sum = 0;
        for (auto m : mults) sum += m;
        return periodic ? sum - mults.front() : sum - degree - 1;
    }
};

struct SurfaceCase {
    std::string name;
    DirectionCase u;
    DirectionCase v;
    bool rational;
    friend void PrintTo(const SurfaceCase& c, std::ostream* os) { *os << c.name; }
};

inline BSplineSurface catalogue_surface(const SurfaceCase& c, std::uint64_t seed, double weight_lo = 0.3,
                                        double weight_hi = 3.0) {
    Random rng(seed);
    const std::size_t nu = c.u.pole_count();
    const std::size_t nv = c.v.pole_count();
    std::vector<std::vector<Point3D>> poles(nu);
    std::vector<std::vector<double>> weights(nu);
    for (std::size_t a = 0; a < nu; ++a) {
        for (std::size_t b = 0; b < nv; ++b) {
            // A wavy sheet, so that projections have a well-defined foot.
            const Point3D q = rng.point(0.6);
            poles[a].push_back({static_cast<double>(a) + q.x, static_cast<double>(b) + q.y, q.z * 2.0});
            weights[a].push_back(rng.uniform(weight_lo, weight_hi));
        }
    }
    auto s = BSplineSurface::build(c.u.degree, c.v.degree, poles,
                                   c.rational ? std::optional(weights) : std::nullopt, c.u.knots, c.u.mults,
                                   c.v.knots, c.v.mults, c.u.periodic, c.v.periodic);
    if (!s) throw std::runtime_error(c.name + ": " + std::string(message(s.error())));
    return *s;
}

inline std::vector<std::uint32_t> ones(std::size_t n) { return std::vector<std::uint32_t>(n, 1); }

inline const std::vector<SurfaceCase>& surface_catalogue() {
    static const DirectionCase lin{1, {0, 1, 2.5, 3}, {2, 1, 1, 2}, false};
    static const DirectionCase quad{2, {0, 0.5, 1.5, 2}, {3, 1, 2, 3}, false};
    static const DirectionCase cub{3, {-1, 0, 1, 2}, {4, 1, 1, 4}, false};
    static const DirectionCase cub_unclamped{3, iota_knots(9), ones(9), false};
    static const DirectionCase quad_unclamped{2, {0, 1, 2, 3, 4, 5, 6}, {2, 1, 1, 2, 1, 1, 2}, false};
    static const DirectionCase quart{4, {0, 1, 2}, {5, 2, 5}, false};
    static const DirectionCase quint{5, {0, 0.25, 1}, {6, 1, 6}, false};
    static const DirectionCase nine{9, {0, 1}, {10, 10}, false};
    static const DirectionCase nine_split{9, {0, 0.4, 1}, {10, 3, 10}, false};
    static const DirectionCase per_quad{2, {0, 0.5, 1.25, 2, 3}, {1, 1, 2, 1, 1}, true};
    static const DirectionCase per_cub{3, iota_knots(7), ones(7), true};
    static const DirectionCase per_cub_m2{3, {0, 1, 2, 3, 4, 5}, {2, 1, 2, 1, 1, 2}, true};
    // Fewer poles than a span needs: indices wrap past the count.
    static const DirectionCase per_short{3, {0, 1, 2}, {1, 1, 1}, true};
    static const std::vector<SurfaceCase> cases{
        {"bilinear", lin, lin, false},
        {"linear_cubic", lin, cub, false},
        {"quadratic_cubic_rational", quad, cub, true},
        {"cubic_quadratic", cub, quad, false},
        {"bicubic_rational", cub, cub, true},
        {"unclamped_cubic_quadratic", cub_unclamped, quad_unclamped, true},
        {"quartic_quintic", quart, quint, false},
        {"quintic_linear_rational", quint, lin, true},
        {"nine_cubic", nine, cub, true},
        {"cubic_nine_split", cub, nine_split, false},
        {"periodic_u", per_cub, quad, false},
        {"periodic_v_rational", cub, per_quad, true},
        {"periodic_both", per_cub_m2, per_quad, true},
        {"periodic_short_u", per_short, lin, false},
        {"periodic_nine_v", lin, DirectionCase{9, iota_knots(11), ones(11), true}, true},
    };
    return cases;
}

// Sample parameters of a direction: every break, the ends, interior points and
// (for open directions) points outside the domain.
inline std::vector<double> sample_parameters(const KnotVector& kv, Random& rng, int interior) {
    std::vector<double> out = kv.breaks();
    const Domain d = kv.domain();
    for (int i = 0; i < interior; ++i) out.push_back(rng.uniform(d.start, d.end));
    const double w = d.end - d.start;
    out.push_back(d.start - 0.3 * w);
    out.push_back(d.end + 0.3 * w);
    return out;
}

inline double scale_of(const Vector3D& v) { return std::max(1.0, magnitude(v)); }

}  // namespace tavrilon::testing_support
