#pragma once
// The Bezier span walker: one direction of a B-spline turned into one Bezier
// segment per knot span, one span at a time, in a fixed workspace of
// 2(p + 1) pole groups (repeated knot insertion, Piegl and Tiller A5.6,
// extended to unclamped ends, periodic knot vectors and pole groups). Each
// segment is handed to a callback and valid only during the call; one walker
// serves any number of walks over the same knots (the strips of a surface).

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "bspline/editing/editing.hpp"

namespace tavrilon::editing {

// The knots of a periodic vector unrolled into an open sequence of
// n + 2p + 2 - m0 knots whose domain [entry p, entry n + p + 1 - m0] is exactly
// the period; the seam copies are the stored last knot itself.
std::vector<double> unroll(const KnotVector& knots);

// Makes the first segment's start clamped: `kappa` holds the 2p knots around
// the first span (kappa[p - 1] its start), `q` its p + 1 groups of g entries,
// changed in place, `t` as much scratch. Nothing changes when the start knot
// already has p copies.
template <class P>
void clamp_start(std::size_t p, std::span<const double> kappa, P* q, P* t, std::size_t g) {
    if (kappa[0] == kappa[p - 1]) return;
    const double u = kappa[p - 1];
    for (std::size_t e = 0; e < g; ++e) t[p * g + e] = q[p * g + e];
    for (std::size_t pass = 1; pass <= p; ++pass) {
        for (std::size_t i = p; i >= pass; --i) {
            const double lo = kappa[i - 1];
            const double alpha = (u - lo) / (kappa[i + p - pass] - lo);
            const double beta = 1.0 - alpha;
            for (std::size_t e = 0; e < g; ++e) q[i * g + e] = blend(alpha, q[i * g + e], beta, q[(i - 1) * g + e]);
        }
        for (std::size_t e = 0; e < g; ++e) t[(p - pass) * g + e] = q[p * g + e];
    }
    for (std::size_t j = 0; j < (p + 1) * g; ++j) q[j] = t[j];
}

template <class P>
class Walker {
public:
    // A walker over `knots` (which must outlive it when open) for groups of
    // `width` poles.
    Walker(const KnotVector& knots, std::size_t width)
        : degree_(knots.degree()), width_(width), segment_((2 * knots.degree() + 2) * width) {
        if (knots.is_periodic()) {
            owned_ = unroll(knots);
            pole_period_ = knots.pole_count();
        } else {
            view_ = knots.flat();
        }
    }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    std::size_t degree() const noexcept { return degree_; }
    std::span<const double> knots() const noexcept { return pole_period_ ? std::span<const double>(owned_) : view_; }

    // Calls back(ordinal, segment, start, end) once per span of the domain in
    // increasing order; `segment` is p + 1 groups of `width` entries. The
    // source has copy_to(start, span<P>) and size() (PlainSource,
    // WeightedPoles). A domain without a span delivers nothing.
    template <class Source, class Callback>
    void for_each_piece(const Source& source, Callback&& back) {
        const std::span<const double> k = knots();
        const std::size_t p = degree_;
        const std::size_t g = width_;
        const std::size_t m = k.size();
        if (m < 2 * p + 2) return;
        std::size_t N = 0;
        if (pole_period_) {
            N = m - p - 1;
            unrolled_.resize(N * g);
            for (std::size_t i = 0; i < N; ++i) {
                source.copy_to((i % *pole_period_) * g, std::span<P>(unrolled_.data() + i * g, g));
            }
        } else {
            N = source.size() / g;
            if (N > m - p - 1) N = m - p - 1;
        }
        if (N < p + 1) return;
        const auto read = [&](std::size_t first, std::size_t count, P* dst) {
            if (pole_period_) {
                for (std::size_t j = 0; j < count * g; ++j) dst[j] = unrolled_[first * g + j];
            } else {
                source.copy_to(first * g, std::span<P>(dst, count * g));
            }
        };
        const double a = k[p];
        const double b = k[N];
        std::size_t K = p;
        while (K + 1 < m && k[K + 1] <= a) ++K;
        if (K >= N) return;
        P* q = segment_.data();
        P* t = segment_.data() + (p + 1) * g;
        read(K - p, p + 1, q);
        clamp_start(p, k.subspan(K - p + 1, 2 * p), q, t, g);
        std::array<double, MAX_KNOT_COPIES> alpha{};
        for (std::size_t ordinal = 0;; ++ordinal) {
            const double s = k[K];
            const double e = k[K + 1];
            std::size_t f = 1;
            if (p > 1) {
                f = 0;
                while (f < p && K + 1 + f < m && k[K + 1 + f] == e) ++f;
            }
            const std::size_t r = p - f;
            if (r > 0) {
                const double width = e - s;
                for (std::size_t j = f; j < p; ++j) alpha[j] = width / (k[K + j + 1] - s);
                for (std::size_t pass = 1; pass <= r; ++pass) {
                    for (std::size_t i = p; i >= f + pass; --i) {
                        const double al = alpha[i - pass];
                        const double be = 1.0 - al;
                        for (std::size_t x = 0; x < g; ++x)
                            q[i * g + x] = blend(al, q[i * g + x], be, q[(i - 1) * g + x]);
                    }
                    for (std::size_t x = 0; x < g; ++x) t[(r - pass) * g + x] = q[p * g + x];
                }
            }
            back(ordinal, std::span<const P>(q, (p + 1) * g), s, e);
            if (e == b || f == 0 || K + f >= N) return;
            for (std::size_t j = 0; j < r * g; ++j) q[j] = t[j];
            read(K, f + 1, q + r * g);
            K += f;
        }
    }

private:
    std::size_t degree_;
    std::size_t width_;
    std::span<const double> view_;
    std::vector<double> owned_;
    std::optional<std::size_t> pole_period_;
    std::vector<P> segment_;
    std::vector<P> unrolled_;
};

}  // namespace tavrilon::editing
