#include "reference_bezier_split.hpp"

#include <array>
#include <cstdint>

namespace tavrilon::reference {

namespace {

using Index = std::int64_t;

Index floor_mod(Index a, Index b) { return ((a % b) + b) % b; }

// The open knots of the direction: a periodic one unrolled so that its
// domain [entry p, entry n + p + 1 - m0] is one period, its poles repeating.
std::vector<double> open_knots(const KnotVector& kv) {
    const std::span<const double> flat = kv.flat();
    if (!kv.is_periodic()) return {flat.begin(), flat.end()};
    const auto p = static_cast<Index>(kv.degree());
    const auto n = static_cast<Index>(kv.pole_count());
    const auto m0 = static_cast<Index>(kv.first_multiplicity());
    const double period = flat.back() - flat.front();
    std::vector<double> out;
    for (Index i = 0; i < n + 2 * p + 2 - m0; ++i) {
        const Index j = i + m0 - p - 1;
        const Index c = floor_mod(j, n);
        const Index e = (j - c) / n;
        const double kc = flat[static_cast<std::size_t>(c)];
        if (e == 0) {
            out.push_back(kc);
        } else if (e == 1 && kc == flat.front()) {
            out.push_back(flat.back());
        } else {
            out.push_back(kc + static_cast<double>(e) * period);
        }
    }
    return out;
}

editing::EditResult piece(std::size_t p, const Row& q, double s, double e, bool rational) {
    CartesianPoles out;
    if (rational) out.weights.emplace();
    for (const HomogeneousPoint& h : q) {
        if (!rational) {
            out.poles.push_back({h[0], h[1], h[2]});
            continue;
        }
        const double r = 1.0 / h[3];
        out.poles.push_back({h[0] * r, h[1] * r, h[2] * r});
        out.weights->push_back(h[3]);
    }
    return {KnotVector::bezier(p, s, e), std::move(out)};
}

}  // namespace

std::vector<editing::EditResult> bezier_pieces(const KnotVector& kv, std::span<const Point3D> poles,
                                               std::span<const double> weights) {
    const std::size_t p = kv.degree();
    const std::vector<double> k = open_knots(kv);
    const std::size_t m = k.size();
    const Row given = rows_of(poles, weights, PoleLayout::curve()).front();
    std::size_t N = m - p - 1;
    if (!kv.is_periodic() && given.size() < N) N = given.size();
    const auto pole = [&](std::size_t i) { return given[i % given.size()]; };
    std::vector<editing::EditResult> out;
    if (m < 2 * p + 2 || N < p + 1) return out;
    const double a = k[p];
    const double b = k[N];
    // The first span of positive length.
    std::size_t K = p;
    while (K + 1 < m && k[K + 1] <= a) ++K;
    if (K >= N) return out;
    Row q(p + 1);
    Row t(p + 1);
    for (std::size_t i = 0; i <= p; ++i) q[i] = pole(K - p + i);
    // Clamp the start: insert k[K] until it has p copies, keeping the
    // right-hand poles of each pass.
    if (k[K - p + 1] != k[K]) {
        const double u = k[K];
        t[p] = q[p];
        for (std::size_t pass = 1; pass <= p; ++pass) {
            for (std::size_t i = p; i >= pass; --i) {
                const double lo = k[K - p + i];
                const double alpha = (u - lo) / (k[K + i - pass + 1] - lo);
                q[i] = mix(alpha, q[i], 1.0 - alpha, q[i - 1]);
            }
            t[p - pass] = q[p];
        }
        q = t;
    }
    std::array<double, editing::MAX_KNOT_COPIES> alphas{};
    for (;;) {
        const double s = k[K];
        const double e = k[K + 1];
        // Copies of e at the span's end, at most p (a degree-1 end needs none).
        std::size_t mult = 1;
        if (p > 1) {
            mult = 0;
            while (mult < p && K + 1 + mult < m && k[K + 1 + mult] == e) ++mult;
        }
        // Insert e r times: pass j leaves pole p of this span as pole r - j
        // of the next.
        const std::size_t r = p - mult;
        for (std::size_t j = p; j > mult; --j) alphas[j - mult - 1] = (e - s) / (k[K + j] - s);
        for (std::size_t j = 1; j <= r; ++j) {
            const std::size_t first = mult + j;
            for (std::size_t i = p; i >= first; --i) {
                const double alpha = alphas[i - first];
                q[i] = mix(alpha, q[i], 1.0 - alpha, q[i - 1]);
            }
            t[r - j] = q[p];
        }
        out.push_back(piece(p, q, s, e, !weights.empty()));
        if (e == b || mult == 0 || K + mult >= N) return out;
        for (std::size_t j = 0; j < r; ++j) q[j] = t[j];
        for (std::size_t j = 0; j <= mult; ++j) q[r + j] = pole(K + j);
        K += mult;
    }
}

editing::EditResult reversed(const KnotVector& kv, std::span<const Point3D> poles, std::span<const double> weights) {
    const std::span<const double> flat = kv.flat();
    const Domain d = kv.domain();
    std::vector<double> knots;
    for (std::size_t j = flat.size(); j-- > 0;) {
        const double u = flat[j];
        knots.push_back(u == d.start ? d.end : (u == d.end ? d.start : (d.start + d.end) - u));
    }
    // Old pole j starts its support at unrolled knot j + m0 - p - 1 and ends
    // it at j + m0; mirrored, the support of new pole p - m0 - j (modulo n).
    const auto n = static_cast<Index>(kv.pole_count());
    const auto p = static_cast<Index>(kv.degree());
    const auto m0 = static_cast<Index>(kv.first_multiplicity());
    CartesianPoles out;
    if (!weights.empty()) out.weights.emplace();
    for (Index i = 0; i < n; ++i) {
        const auto j = static_cast<std::size_t>(kv.is_periodic() ? floor_mod(p - m0 - i, n) : n - 1 - i);
        out.poles.push_back(poles[j]);
        if (!weights.empty()) out.weights->push_back(weights[j]);
    }
    return {KnotVector::from_flat(kv.degree(), std::move(knots), kv.is_periodic()), std::move(out)};
}

}  // namespace tavrilon::reference
