#include "reference_insertion.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>

namespace tavrilon::reference {

namespace {

using Index = std::int64_t;

Index floor_div(Index a, Index b) {
    const Index q = a / b;
    return q * b > a ? q - 1 : q;
}

// The first refusal: a value not finite, values out of order, a value
// outside the domain.
std::optional<KnotInsertionError> refused(const KnotVector& knots, std::span<const double> values) {
    for (double x : values) {
        if (!std::isfinite(x)) return KnotInsertionError::NonFiniteKnot;
    }
    if (!std::is_sorted(values.begin(), values.end())) return KnotInsertionError::KnotsNotSorted;
    const Domain d = knots.domain();
    for (double x : values) {
        if (x < d.start || x > d.end) return KnotInsertionError::KnotOutOfBounds;
    }
    return std::nullopt;
}

// Whether a value of `values` occurs in `flat` more often than `limit(v)`.
template <class Limit>
bool overflows(std::span<const double> flat, std::span<const double> values, Limit&& limit) {
    for (double v : values) {
        if (static_cast<std::size_t>(std::count(flat.begin(), flat.end(), v)) > limit(v)) return true;
    }
    return false;
}

// Every row refined by A5.4.
std::vector<Row> open_rows(const KnotVector& knots, const std::vector<Row>& rows, std::span<const double> merged_knots,
                           std::span<const double> values) {
    std::vector<Row> out;
    for (const Row& row : rows) out.push_back(refine_row(knots.degree(), knots.flat(), merged_knots, values, row));
    return out;
}

// Knot i of the periodic extension of `flat` (n poles a period).
double unrolled(std::span<const double> flat, Index n, double period, Index i) {
    const Index q = floor_div(i, n);
    return static_cast<double>(q) * period + flat[static_cast<std::size_t>(i - q * n)];
}

// One period of rows after inserting `inserted` (seam values as the first
// knot) into a periodic direction, which then has `after_size` flat knots
// with the first of multiplicity m0n.
std::vector<Row> periodic_rows(const KnotVector& knots, const std::vector<Row>& rows, std::span<const double> inserted,
                               std::size_t after_size, std::size_t m0n) {
    const std::span<const double> k = knots.flat();
    const auto p = static_cast<Index>(knots.degree());
    const auto n = static_cast<Index>(knots.pole_count());
    const auto m0 = static_cast<Index>(knots.first_multiplicity());
    const auto L = static_cast<Index>(k.size());
    const double period = k.back() - k.front();
    const std::size_t count = after_size - m0n;
    if (!std::isfinite(period)) {
        HomogeneousPoint nan;
        nan.fill(std::numeric_limits<double>::quiet_NaN());
        return std::vector<Row>(rows.size(), Row(count, nan));
    }
    // The open stretch runs from p + 2 periods before the base period to the
    // seam that ends it: far enough back for everything that moves a pole of
    // the base period. It takes every period's copy of each value up to that
    // seam; a copy past it would leave the last poles of the period as they
    // are but for rounding.
    const Index lo = -(p + 2) * n - p - 1;
    const Index hi = L - 1 + p;
    std::vector<double> stretch;
    for (Index i = lo; i <= hi; ++i) stretch.push_back(unrolled(k, n, period, i));
    const double first = stretch[static_cast<std::size_t>(p)];
    const double seam = stretch[stretch.size() - 1 - static_cast<std::size_t>(p)];
    std::vector<double> X;
    for (Index s = -(p + 3); s <= 1; ++s) {
        for (double x : inserted) {
            const double v = x + static_cast<double>(s) * period;
            if (first < v && v <= seam) X.push_back(v);
        }
    }
    std::sort(X.begin(), X.end());
    const std::vector<double> refined_knots = merged(stretch, X);
    // New periodic pole j starts its support at the new unrolled knot
    // j + m0n - p - 1, the run of the first knot starting the new period at
    // t0.
    const auto t0 = static_cast<Index>(std::lower_bound(refined_knots.begin(), refined_knots.end(), k.front()) -
                                       refined_knots.begin());
    const Index start = t0 + static_cast<Index>(m0n) - p - 1;
    std::vector<Row> out;
    for (const Row& row : rows) {
        // Stretch pole t starts its support at unrolled knot lo + t: it is
        // periodic pole lo + t + p + 1 - m0, modulo n.
        Row open(stretch.size() - static_cast<std::size_t>(p) - 1);
        for (std::size_t t = 0; t < open.size(); ++t) {
            const Index j = lo + static_cast<Index>(t) + p + 1 - m0;
            open[t] = row[static_cast<std::size_t>(j - floor_div(j, n) * n)];
        }
        const Row refined = refine_row(static_cast<std::size_t>(p), stretch, refined_knots, X, open);
        Row period_row(count);
        for (std::size_t j = 0; j < count; ++j) {
            period_row[j] = refined[static_cast<std::size_t>(start + static_cast<Index>(j))];
        }
        out.push_back(std::move(period_row));
    }
    return out;
}

}  // namespace

Row refine_row(std::size_t p, std::span<const double> U, std::span<const double> Ub, std::span<const double> X,
               const Row& P) {
    const std::size_t n = U.size() - p - 1;
    const std::size_t r = X.size();
    const std::size_t a = find_span(p, U, X.front());
    const std::size_t b = find_span(p, U, X.back());
    Row Q(n + r);
    for (std::size_t j = 0; j <= a - p; ++j) Q[j] = P[j];
    for (std::size_t j = b; j < n; ++j) Q[j + r] = P[j];
    std::size_t i = b + p;
    std::size_t k = b + p + r;
    for (std::size_t j = r; j-- > 0;) {
        while (X[j] <= U[i] && i > a) {
            Q[k - p - 1] = P[i - p - 1];
            --k;
            --i;
        }
        Q[k - p - 1] = Q[k - p];
        for (std::size_t l = 1; l <= p; ++l) {
            const std::size_t ind = k - p + l;
            double alpha = Ub[k + l] - X[j];
            if (alpha == 0.0) {
                Q[ind - 1] = Q[ind];
            } else {
                alpha = alpha / (Ub[k + l] - U[i - p + l]);
                Q[ind - 1] = mix(alpha, Q[ind - 1], 1.0 - alpha, Q[ind]);
            }
        }
        --k;
    }
    return Q;
}

std::vector<double> merged(std::span<const double> U, std::span<const double> X) {
    std::vector<double> out;
    std::merge(U.begin(), U.end(), X.begin(), X.end(), std::back_inserter(out));
    return out;
}

std::expected<editing::EditResult, KnotInsertionError> insert(const KnotVector& knots, std::span<const Point3D> poles,
                                                              std::span<const double> weights, PoleLayout layout,
                                                              std::span<const double> values) {
    if (auto e = refused(knots, values)) return std::unexpected(*e);
    const std::vector<double> given(weights.begin(), weights.end());
    if (values.empty()) {
        return editing::EditResult{
            knots,
            {std::vector<Point3D>(poles.begin(), poles.end()), weights.empty() ? std::nullopt : std::optional(given)}};
    }
    const std::size_t p = knots.degree();
    const std::span<const double> U = knots.flat();
    const std::vector<Row> rows = rows_of(poles, weights, layout);
    if (!knots.is_periodic()) {
        const std::vector<double> after = merged(U, values);
        const auto limit = [&](double v) { return v == U.front() || v == U.back() ? p + 1 : p; };
        if (overflows(after, values, limit)) return std::unexpected(KnotInsertionError::MultiplicityOverflow);
        const std::size_t a = find_span(p, U, values.front());
        const std::size_t b = find_span(p, U, values.back());
        // A5.4 copies the poles up to a - p and from b on.
        CartesianPoles out = cartesian(open_rows(knots, rows, after, values), poles, weights, layout, a - p + 1,
                                       knots.pole_count() - b);
        return editing::EditResult{KnotVector::from_flat(p, after, false), std::move(out)};
    }
    const auto on_seam = [&](double v) { return v == U.front() || v == U.back(); };
    const auto seam = static_cast<std::size_t>(std::count_if(values.begin(), values.end(), on_seam));
    const auto leading = static_cast<std::size_t>(
        std::find_if(values.begin(), values.end(), [&](double v) { return v != U.front(); }) - values.begin());
    const std::span<const double> interior = values.subspan(leading, values.size() - seam);
    std::vector<double> after(seam, U.front());
    const std::vector<double> middle = merged(U, interior);
    after.insert(after.end(), middle.begin(), middle.end());
    after.insert(after.end(), seam, U.back());
    const std::size_t m0n = knots.first_multiplicity() + seam;
    if ((seam > 0 && m0n > p) || overflows(after, interior, [p](double) { return p; })) {
        return std::unexpected(KnotInsertionError::MultiplicityOverflow);
    }
    std::vector<double> inserted(seam, U.front());
    inserted.insert(inserted.end(), interior.begin(), interior.end());
    CartesianPoles out = cartesian(periodic_rows(knots, rows, inserted, after.size(), m0n), poles, weights, layout, 0,
                                   0);
    return editing::EditResult{KnotVector::from_flat(p, std::move(after), true), std::move(out)};
}

}  // namespace tavrilon::reference
