#pragma once
// An independent textbook evaluator for B-spline curves and tensor-product
// surfaces, to check the product code against: the Cox-de Boor recursion for
// the basis functions of a flat knot sequence, de Boor's algorithm on an
// explicit open knot sequence (periodic directions unrolled), derivatives from
// the derivative curves, and the rational quotient rule with plain divisions.
// It shares no code with the library beyond reading a knot vector's flat
// knots and multiplicities.
//
// A direction evaluates control values of any dimension, so a surface is one
// direction run over each row of its grid and then the other direction run
// over the row results.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bspline/knot_vector.hpp"
#include "values/point.hpp"
#include "values/vector.hpp"

namespace tavrilon::testing_support {

// A control value of any dimension.
using Coordinates = std::vector<double>;

// One parameter direction as an explicit open knot sequence.
struct OracleDirection {
    int degree = 0;
    std::vector<double> knots;      // (basis functions) + degree + 1 entries
    std::vector<std::size_t> pole;  // basis function i carries control pole[i]
    double start = 0.0;             // the domain
    double end = 0.0;
    bool periodic = false;
};

// The direction of a knot vector. A periodic one is unrolled: knot i of the
// periodic extension is flat[i mod n] + floor(i / n)·period, and basis
// function j carries pole (j + 1 - m0) mod n (m0 the first multiplicity).
inline OracleDirection oracle_direction(const KnotVector& kv) {
    OracleDirection d;
    const int p = static_cast<int>(kv.degree());
    d.degree = p;
    d.periodic = kv.is_periodic();
    std::vector<double> flat;
    for (std::size_t i = 0; i < kv.knots().size(); ++i) {
        for (std::uint32_t m = 0; m < kv.multiplicities()[i]; ++m) flat.push_back(kv.knots()[i]);
    }
    if (!d.periodic) {
        d.knots = flat;
        for (std::size_t i = 0; i + p + 1 < flat.size(); ++i) d.pole.push_back(i);
        d.start = flat[p];
        d.end = flat[flat.size() - 1 - p];
        return d;
    }
    const int m0 = static_cast<int>(kv.multiplicities()[0]);
    const int n = static_cast<int>(flat.size()) - static_cast<int>(kv.multiplicities().back());
    d.start = flat.front();
    d.end = flat.back();
    const double period = d.end - d.start;
    const auto knot = [&](int i) {
        const int q = i >= 0 ? i / n : -((-i + n - 1) / n);
        return flat[static_cast<std::size_t>(i - q * n)] + q * period;
    };
    for (int j = 0; j <= n + 2 * p; ++j) d.knots.push_back(knot(j - p));
    for (int j = 0; j < n + p; ++j) d.pole.push_back(static_cast<std::size_t>(((j + 1 - m0) % n + n) % n));
    return d;
}

// N_{j,p}(t) of every basis function j over a flat open knot sequence, by
// the Cox-de Boor recursion (a term over an empty knot interval is 0); the
// domain end flat[len - p - 1] belongs to the last non-empty span before it.
inline std::vector<double> cox_de_boor_basis(std::span<const double> flat, std::size_t degree, double t) {
    const std::size_t n = flat.size() - 1;
    const double end = flat[flat.size() - degree - 1];
    std::vector<double> b(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const bool inside = flat[i] <= t && (t < flat[i + 1] || (t == end && flat[i + 1] == end && flat[i] < end));
        b[i] = inside ? 1.0 : 0.0;
    }
    for (std::size_t p = 1; p <= degree; ++p) {
        for (std::size_t i = 0; i + p < n; ++i) {
            double v = 0.0;
            if (flat[i + p] > flat[i]) v += (t - flat[i]) / (flat[i + p] - flat[i]) * b[i];
            if (flat[i + p + 1] > flat[i + 1]) v += (flat[i + p + 1] - t) / (flat[i + p + 1] - flat[i + 1]) * b[i + 1];
            b[i] = v;
        }
    }
    b.resize(flat.size() - degree - 1);
    return b;
}

namespace detail {

// Span k with T[k] <= u < T[k + 1] inside [T[p], T[len - p - 1]]; the domain
// end takes the last non-empty span.
inline int span(const std::vector<double>& t, int p, double u) {
    const int last = static_cast<int>(t.size()) - p - 2;
    int k = p;
    for (int i = p; i <= last; ++i) {
        if (t[i] <= u && t[i] < t[i + 1]) k = i;
    }
    return k;
}

inline Coordinates de_boor(int p, const std::vector<double>& t, const std::vector<Coordinates>& c, double u) {
    const int k = span(t, p, u);
    std::vector<Coordinates> d(static_cast<std::size_t>(p + 1));
    for (int j = 0; j <= p; ++j) d[j] = c[j + k - p];
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            const double lo = t[j + k - p];
            const double hi = t[j + 1 + k - r];
            const double alpha = (u - lo) / (hi - lo);
            for (std::size_t m = 0; m < d[j].size(); ++m) d[j][m] = (1.0 - alpha) * d[j - 1][m] + alpha * d[j][m];
        }
    }
    return d[p];
}

// The derivative curve: degree p - 1 over the knots without their ends.
inline void differentiate(int& p, std::vector<double>& t, std::vector<Coordinates>& c) {
    std::vector<Coordinates> out;
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
        const double den = t[i + p + 1] - t[i + 1];
        Coordinates q(c[i].size(), 0.0);
        for (std::size_t m = 0; m < q.size(); ++m) q[m] = den > 0.0 ? p * (c[i + 1][m] - c[i][m]) / den : 0.0;
        out.push_back(q);
    }
    t = std::vector<double>(t.begin() + 1, t.end() - 1);
    c = std::move(out);
    --p;
}

}  // namespace detail

// The parameter brought into the domain: clamped when open, wrapped when
// periodic (the domain end stays the end, the left side of the seam); a
// parameter inside the domain stays as it is.
inline double oracle_parameter(const OracleDirection& d, double u) {
    if (!d.periodic) return std::fmin(std::fmax(u, d.start), d.end);
    if (d.start <= u && u <= d.end) return u;
    const double period = d.end - d.start;
    double w = d.start + std::fmod(u - d.start, period);
    if (w < d.start) w += period;
    return w;
}

// Values and derivatives (orders 0, 1, 2) at u of the function whose controls
// are `controls[pole]` (one per pole of the direction, any dimension).
inline std::array<Coordinates, 3> oracle_derivatives(const OracleDirection& d, std::span<const Coordinates> controls,
                                                     double u) {
    u = oracle_parameter(d, u);
    int p = d.degree;
    std::vector<double> t = d.knots;
    std::vector<Coordinates> c;
    for (std::size_t i : d.pole) c.push_back(controls[i]);
    std::array<Coordinates, 3> out;
    const std::size_t dim = controls.empty() ? 0 : controls[0].size();
    for (int order = 0; order < 3; ++order) {
        out[order] = p >= 0 && !c.empty() ? detail::de_boor(p, t, c, u) : Coordinates(dim, 0.0);
        if (p >= 1) {
            detail::differentiate(p, t, c);
        } else {
            p = -1;
        }
    }
    return out;
}

// (w·x, w·y, w·z, w) of each pole; weights empty for a non-rational shape.
inline std::vector<Coordinates> homogeneous_controls(std::span<const Point3D> poles, std::span<const double> weights) {
    std::vector<Coordinates> out;
    for (std::size_t i = 0; i < poles.size(); ++i) {
        const double w = weights.empty() ? 1.0 : weights[i];
        out.push_back({w * poles[i].x, w * poles[i].y, w * poles[i].z, w});
    }
    return out;
}

struct Reference {
    Point3D point;
    Vector3D first;
    Vector3D second;
};

// Point and derivatives of a (rational) curve at u by the quotient rule.
inline Reference oracle_curve(const KnotVector& kv, std::span<const Point3D> poles, std::span<const double> weights,
                              double u) {
    const std::vector<Coordinates> h = homogeneous_controls(poles, weights);
    const auto a = oracle_derivatives(oracle_direction(kv), h, u);
    const double w = a[0][3];
    const Vector3D c{a[0][0] / w, a[0][1] / w, a[0][2] / w};
    const Vector3D d1 = (Vector3D{a[1][0], a[1][1], a[1][2]} - a[1][3] * c) * (1.0 / w);
    const Vector3D d2 = (Vector3D{a[2][0], a[2][1], a[2][2]} - 2.0 * a[1][3] * d1 - a[2][3] * c) * (1.0 / w);
    return {{c.x, c.y, c.z}, d1, d2};
}

// Point and partial derivatives of a tensor-product surface.
struct SurfaceReference {
    Point3D point;
    Vector3D du, dv, duu, duv, dvv;
};

// A (rational) tensor-product surface at (u, v): poles in a row-major grid,
// pole (iu, iv) at iu·n_v + iv, weights alike (empty when non-rational). Each
// u row is evaluated along v, then the row results along u.
inline SurfaceReference oracle_surface(const KnotVector& u_knots, const KnotVector& v_knots,
                                       std::span<const Point3D> poles, std::span<const double> weights, double u,
                                       double v) {
    const std::size_t nu = u_knots.pole_count();
    const std::size_t nv = v_knots.pole_count();
    const std::vector<Coordinates> h = homogeneous_controls(poles, weights);
    const OracleDirection du = oracle_direction(u_knots);
    const OracleDirection dv = oracle_direction(v_knots);
    // Row iu along v: its value and two v derivatives, 12 numbers.
    std::vector<Coordinates> rows;
    for (std::size_t iu = 0; iu < nu; ++iu) {
        const std::span<const Coordinates> row(h.data() + iu * nv, nv);
        const auto r = oracle_derivatives(dv, row, v);
        Coordinates joined;
        for (const Coordinates& part : r) joined.insert(joined.end(), part.begin(), part.end());
        rows.push_back(joined);
    }
    const auto a = oracle_derivatives(du, rows, u);
    // H(i, j): the homogeneous i-th u and j-th v derivative.
    const auto H = [&](int i, int j) {
        const Coordinates& c = a[static_cast<std::size_t>(i)];
        return std::array<double, 4>{c[4 * j], c[4 * j + 1], c[4 * j + 2], c[4 * j + 3]};
    };
    const auto xyz = [](const std::array<double, 4>& q) { return Vector3D{q[0], q[1], q[2]}; };
    const double w = H(0, 0)[3];
    const Vector3D s = xyz(H(0, 0)) * (1.0 / w);
    const Vector3D su = (xyz(H(1, 0)) - H(1, 0)[3] * s) * (1.0 / w);
    const Vector3D sv = (xyz(H(0, 1)) - H(0, 1)[3] * s) * (1.0 / w);
    const Vector3D suu = (xyz(H(2, 0)) - 2.0 * H(1, 0)[3] * su - H(2, 0)[3] * s) * (1.0 / w);
    const Vector3D svv = (xyz(H(0, 2)) - 2.0 * H(0, 1)[3] * sv - H(0, 2)[3] * s) * (1.0 / w);
    const Vector3D suv = (xyz(H(1, 1)) - H(1, 0)[3] * sv - H(0, 1)[3] * su - H(1, 1)[3] * s) * (1.0 / w);
    return {{s.x, s.y, s.z}, su, sv, suu, suv, svv};
}

}  // namespace tavrilon::testing_support
