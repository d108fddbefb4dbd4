/*
 * Reduces the observation matrix to a banded R one data row at a time, and records each rotation
 * so that right-hand sides can be treated the same way later. The constructor does the
 * factorisation and then judges the rank from an estimated condition number of R. To solve, every
 * data row goes through rotate in the order of the factorisation, starting from a zeroed z, and
 * back_substitute follows. That last step divides by the diagonal of R, so full_rank should be
 * checked first.
 */
#include "bspline/fitting/band_qr.hpp"

#include <cmath>
#include <limits>

#include "values/fp.hpp"

namespace tavrilon {

namespace {

// R·x = b, and Rᵀ·x = b, solved in place for one column, R as BandQr keeps it.
void solve_upper(std::span<const double> r, std::size_t w, std::span<double> x) {
    const std::size_t n = x.size();
    for (std::size_t i = n; i-- > 0;) {
        const double* ri = r.data() + i * w;
        double s = x[i];
        for (std::size_t j = 1; j < w && i + j < n; ++j) s -= ri[j] * x[i + j];
        x[i] = s / ri[0];
    }
}

// Rᵀ is lower triangular, so this runs forwards. Column i of R is gathered from the rows above
// that reach it: with w = 4 and i = 5, rows 2 to 4.
void solve_upper_transposed(std::span<const double> r, std::size_t w, std::span<double> x) {
    const std::size_t n = x.size();
    for (std::size_t i = 0; i < n; ++i) {
        double s = x[i];
        for (std::size_t k = i >= w - 1 ? i - (w - 1) : 0; k < i; ++k) s -= r[k * w + (i - k)] * x[k];
        x[i] = s / r[i * w];
    }
}

double norm1(std::span<const double> x) {
    double s = 0.0;
    for (const double v : x) s += std::abs(v);
    return s;
}

// Hager's estimate (with Higham's refinements) of the 1-norm of R⁻¹: a lower
// bound that is rarely off by more than a small factor, for a few triangular
// solves.
double inverse_norm_estimate(std::span<const double> r, std::size_t w, std::size_t n) {
    std::vector<double> x(n, 1.0 / static_cast<double>(n));
    std::vector<double> z(n);
    double estimate = 0.0;
    // No index equals n, so the first pass cannot stop at the convergence test below.
    std::size_t previous = n;
    for (int iteration = 0; iteration < 5; ++iteration) {
        solve_upper(r, w, x);
        estimate = max_ignoring_nan(estimate, norm1(x));
        // The signs of x, solved against Rᵀ, give the slope of the norm; its largest entry names
        // the unit vector to try next. Every start vector has 1-norm 1, so each norm1(x) is a
        // lower bound.
        for (std::size_t i = 0; i < n; ++i) z[i] = std::signbit(x[i]) ? -1.0 : 1.0;
        solve_upper_transposed(r, w, z);
        std::size_t j = 0;
        for (std::size_t i = 1; i < n; ++i) {
            if (std::abs(z[i]) > std::abs(z[j])) j = i;
        }
        if (j == previous) break;
        previous = j;
        for (double& v : x) v = 0.0;
        x[j] = 1.0;
    }
    // An alternating vector catches what the iteration can miss.
    for (std::size_t i = 0; i < n; ++i) {
        // The sizes run from 1 to 2 and add up to 3n / 2, which the final scaling divides out: for
        // n = 3 they are 1, 1.5 and 2, with sum 4.5.
        const double size = 1.0 + static_cast<double>(i) / static_cast<double>(n > 1 ? n - 1 : 1);
        x[i] = i % 2 == 0 ? size : -size;
    }
    solve_upper(r, w, x);
    return max_ignoring_nan(estimate, 2.0 * norm1(x) / (3.0 * static_cast<double>(n)));
}

}  // namespace

// Data rows must come with non-decreasing first poles, as BasisTable yields them. Then the rows of
// R met here hold nothing beyond column d + p, and a rotation creates no entry outside the band.
BandQr::BandQr(const BasisTable& table, std::size_t pole_count)
    : p_(table.order() - 1),
      rows_(table.rows()),
      first_(table.first_poles().begin(), table.first_poles().end()),
      r_(pole_count * table.order(), 0.0),
      rotations_(2 * table.rows() * table.order(), 0.0) {
    const std::size_t w = p_ + 1;
    const std::size_t n = pole_count;
    std::vector<double> row(w);
    for (std::size_t i = 0; i < rows_; ++i) {
        const std::size_t d = first_[i];
        const auto v = table.values(i);
        for (std::size_t k = 0; k < w; ++k) row[k] = v[k];
        double* rot = rotations_.data() + 2 * i * w;
        // Entry k of the data row meets row d + k of R; each rotation zeroes it
        // and moves the rest of the data row along.
        for (std::size_t k = 0; k < w; ++k) {
            // The identity is stored first, so entries skipped below leave rotate without effect.
            rot[2 * k] = 1.0;
            rot[2 * k + 1] = 0.0;
            if (d + k >= n) continue;
            const double x = row[k];
            if (x == 0.0) continue;
            double* rk = r_.data() + (d + k) * w;  // rk[j - k] = R(d + k, d + j)
            // Since x is non-zero, h is positive and the diagonal never turns negative. For rk[0]
            // = 3 and x = 4, h is 5, c is 0.6 and s is 0.8; an empty row of R gives c = 0 and
            // takes over the data row up to sign.
            const double h = std::hypot(rk[0], x);
            const double c = rk[0] / h;
            const double s = x / h;
            rk[0] = h;
            for (std::size_t j = k + 1; j < w && d + j < n; ++j) {
                const double t = rk[j - k];
                rk[j - k] = c * t + s * row[j];
                row[j] = c * row[j] - s * t;
            }
            rot[2 * k] = c;
            rot[2 * k + 1] = s;
        }
    }
    // An empty system counts as rank deficient, and the test on n keeps the estimate from running
    // on it.
    full_rank_ = n > 0 && reciprocal_condition() > std::numeric_limits<double>::epsilon();
}

double BandQr::reciprocal_condition() const {
    const std::size_t w = p_ + 1;
    const std::size_t n = r_.size() / w;
    for (std::size_t j = 0; j < n; ++j) {
        // Written as a negation so that NaN fails too; it also protects the divisions in the
        // triangular solves.
        if (!(r_[j * w] > 0.0)) return 0.0;
    }
    // The 1-norm of R: its largest column sum.
    double norm = 0.0;
    for (std::size_t c = 0; c < n; ++c) {
        double s = 0.0;
        for (std::size_t k = c >= p_ ? c - p_ : 0; k <= c; ++k) s += std::abs(r_[k * w + (c - k)]);
        norm = max_ignoring_nan(norm, s);
    }
    const double inverse = inverse_norm_estimate(r_, w, n);
    const double rcond = 1.0 / (norm * inverse);
    return rcond == rcond ? rcond : 0.0;
}

// q is a copy that carries what remains of the data point from one rotation to the next; the
// remainder after the last one is dropped.
void BandQr::rotate(std::size_t row, Point3D q, std::span<Point3D> z) const noexcept {
    const std::size_t w = p_ + 1;
    const std::size_t d = first_[row];
    const double* rot = rotations_.data() + 2 * row * w;
    for (std::size_t k = 0; k < w && d + k < z.size(); ++k) {
        const double c = rot[2 * k];
        const double s = rot[2 * k + 1];
        if (s == 0.0 && c == 1.0) continue;
        Point3D& t = z[d + k];
        const Point3D old = t;
        t = {c * old.x + s * q.x, c * old.y + s * q.y, c * old.z + s * q.z};
        q = {c * q.x - s * old.x, c * q.y - s * old.y, c * q.z - s * old.z};
    }
}

void BandQr::back_substitute(std::span<Point3D> z) const noexcept {
    const std::size_t w = p_ + 1;
    const std::size_t n = z.size();
    for (std::size_t i = n; i-- > 0;) {
        const double* ri = r_.data() + i * w;
        Point3D s = z[i];
        for (std::size_t j = 1; j < w && i + j < n; ++j) {
            s.x -= ri[j] * z[i + j].x;
            s.y -= ri[j] * z[i + j].y;
            s.z -= ri[j] * z[i + j].z;
        }
        z[i] = {s.x / ri[0], s.y / ri[0], s.z / ri[0]};
    }
}

}  // namespace tavrilon
