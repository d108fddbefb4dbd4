#include "bspline/basis.hpp"

#include <limits>
#include <string>
#include <utility>

#include "bspline/degree_loop.hpp"
#include "values/fp.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {

namespace {

template <std::size_t N>
void check_fits(std::size_t degree, const char* routine) {
    if (degree >= N) {
        throw InternalFailure(std::string(routine) + ": degree " + std::to_string(degree) +
                              " does not fit a buffer of " + std::to_string(N));
    }
}

}  // namespace

std::size_t KnotVector::span_index(double& u) const noexcept {
    const std::span<const double> k = flat_;
    if (!periodic_) return basis::open_span(k, degree_, u);
    u = periodic_wrap(k.front(), k.back(), u);
    return basis::periodic_span(k, pole_count_, u);
}

std::vector<std::size_t> KnotVector::span_starts() const {
    // The non-empty spans [k[s], k[s + 1]] of the domain, which are the spans
    // between consecutive breaks: s from p to L - p - 2 when open, from 0 to
    // n - 1 when periodic.
    const std::span<const double> k = flat_;
    const std::size_t from = periodic_ ? 0 : degree_;
    const std::size_t to = pole_count_;
    std::vector<std::size_t> out;
    out.reserve(to > from ? to - from : 0);
    for (std::size_t s = from; s < to; ++s) {
        if (k[s] < k[s + 1]) out.push_back(s);
    }
    return out;
}

template <std::size_t N>
std::size_t KnotVector::span_knots_at(std::size_t span, double u, KnotDifferences<N>& left,
                                      KnotDifferences<N>& right) const {
    check_fits<N>(degree_, "KnotVector::span_knots_at");
    const std::span<const double> k = flat_;
    const std::size_t p = degree_;
    if (!periodic_) {
        for (std::size_t j = 1; j <= p; ++j) {
            left[j] = u - k[span + 1 - j];
            right[j] = k[span + j] - u;
        }
        return first_pole(span);
    }
    const std::size_t n = pole_count_;
    const double period = k.back() - k.front();
    if (!is_finite(period)) {
        // A period that overflows has no whole periods to repeat: every
        // window of the direction is NaN, as are its edits (has_finite_period).
        for (std::size_t j = 1; j <= p; ++j) left[j] = right[j] = std::numeric_limits<double>::quiet_NaN();
        return first_pole(span);
    }
    const auto sn = static_cast<std::int64_t>(n);
    const auto ss = static_cast<std::int64_t>(span);
    for (std::size_t j = 1; j <= p; ++j) {
        const auto sj = static_cast<std::int64_t>(j);
        left[j] = u - periodic_knot(k, sn, period, ss + 1 - sj);
        right[j] = periodic_knot(k, sn, period, ss + sj) - u;
    }
    return first_pole(span);
}

template <std::size_t N>
std::size_t KnotVector::span_knots(double u, KnotDifferences<N>& left, KnotDifferences<N>& right) const {
    check_fits<N>(degree_, "KnotVector::span_knots");
    const std::size_t s = span_index(u);
    return span_knots_at<N>(s, u, left, right);
}

template <std::size_t N>
std::size_t KnotVector::periodic_span_knots(double u, KnotDifferences<N>& left, KnotDifferences<N>& right) const {
    check_fits<N>(degree_, "KnotVector::periodic_span_knots");
    const std::span<const double> k = flat_;
    const double w = periodic_wrap(k.front(), k.back(), u);
    const std::size_t s = basis::periodic_span(k, pole_count_, w);
    return span_knots_at<N>(s, w, left, right);
}

template <std::size_t N>
Window<N> KnotVector::window(unsigned order, double u) const {
    check_fits<N>(degree_, "KnotVector::window");
    KnotDifferences<N> left;
    KnotDifferences<N> right;
    Window<N> w;
    w.first = span_knots<N>(u, left, right);
    w.pole_count = pole_count_;
    w.periodic = periodic_;

    basis::window_rows<N>(degree_, order, left, right, w.values);
    return w;
}

template <std::size_t N>
std::size_t KnotVector::bezier_matrix(double u, BezierMatrix<N>& matrix) const {
    check_fits<N>(degree_, "KnotVector::bezier_matrix");
    const std::size_t s = span_index(u);
    return bezier_matrix_at<N>(s, u, matrix);
}

namespace {

// The extraction matrix of a span from its knot differences, for a degree
// that is a compile-time constant (loops written out, the state in arrays of
// its own size) or a run-time one: the same operations in the same order.
template <std::size_t N, class Degree>
TAVRILON_FORCE_INLINE void extraction_rows(Degree degree, const KnotDifferences<N>& left,
                                           const KnotDifferences<N>& right, BezierMatrix<N>& matrix) noexcept {
    constexpr std::size_t CAP = basis::fixed_count<Degree> > 0 ? basis::fixed_count<Degree> + 1 : N;
    using State = std::array<std::array<double, CAP>, CAP>;
    const std::size_t p = degree;
    // The buffers hold the degree (check_fits), which the unrolled loops rely on.
    if (p >= N) std::unreachable();
    // Relative to u the span runs from a = -left[1] to b = right[1]; the knots
    // around it are -left[j] and right[j].
    const double a = -left[1];
    const double b = right[1];

    // Reciprocals of the de Boor denominators, inv[r][k] for stage r, row k.
    State inv;
    TAVRILON_UNROLL(8)
    for (std::size_t r = 1; r <= p; ++r) {
        TAVRILON_UNROLL(8)
        for (std::size_t k = r; k <= p; ++k) inv[r][k] = 1.0 / (right[1 + k - r] + left[p + 1 - k]);
    }

    // Row i is the blossom at (b repeated i times, a repeated p - i times),
    // evaluated by de Boor's algorithm on unit vectors: i stages at b, then
    // p - i stages at a. The rows share their leading b stages, so the state
    // after i stages at b is kept and continued.
    State shared;  // the state after the b stages done so far
    State q;
    TAVRILON_UNROLL(8)
    for (std::size_t k = 0; k <= p; ++k) {
        TAVRILON_UNROLL(8)
        for (std::size_t c = 0; c <= p; ++c) shared[k][c] = k == c ? 1.0 : 0.0;
    }
    const auto stage = [&](State& state, std::size_t r, double t) {
        TAVRILON_UNROLL(8)
        for (std::size_t k = p; k >= r; --k) {
            const double alpha = (t + left[p + 1 - k]) * inv[r][k];
            const double beta = 1.0 - alpha;
            TAVRILON_UNROLL(8)
            for (std::size_t c = 0; c <= p; ++c) state[k][c] = alpha * state[k][c] + beta * state[k - 1][c];
        }
    };
    TAVRILON_UNROLL(8)
    for (std::size_t i = 0; i <= p; ++i) {
        if (i > 0) stage(shared, i, b);
        if (i == p) {
            TAVRILON_UNROLL(8)
            for (std::size_t c = 0; c <= p; ++c) matrix[i][c] = shared[p][c];
            break;
        }
        // Only rows r - 1 .. p of the state are read by the stages from r on.
        TAVRILON_UNROLL(8)
        for (std::size_t k = i; k <= p; ++k) q[k] = shared[k];
        TAVRILON_UNROLL(8)
        for (std::size_t r = i + 1; r <= p; ++r) stage(q, r, a);
        TAVRILON_UNROLL(8)
        for (std::size_t c = 0; c <= p; ++c) matrix[i][c] = q[p][c];
    }
}

}  // namespace

template <std::size_t N>
std::size_t KnotVector::bezier_matrix_at(std::size_t span, double u, BezierMatrix<N>& matrix) const {
    check_fits<N>(degree_, "KnotVector::bezier_matrix_at");
    KnotDifferences<N> left;
    KnotDifferences<N> right;
    const std::size_t first = span_knots_at<N>(span, u, left, right);
    // The lambda is forced inline so that the run-time degree's loops stay in
    // this function, as the constant degrees' do.
    basis::with_degree<3>(degree_,
                          [&](auto degree) TAVRILON_LAMBDA_INLINE { extraction_rows<N>(degree, left, right, matrix); });
    return first;
}

SpanTable KnotVector::span_bezier_matrices(std::span<const double> breaks) const {
    SpanTable table;
    if (breaks.size() < 2) return table;
    const std::size_t p = degree_;
    const std::size_t spans = breaks.size() - 1;
    table.first_poles.reserve(spans);
    table.matrices.reserve(spans * (p + 1) * (p + 1));
    const auto append = [&](const auto& matrix, std::size_t first) {
        table.first_poles.push_back(first);
        for (std::size_t i = 0; i <= p; ++i) {
            for (std::size_t c = 0; c <= p; ++c) table.matrices.push_back(matrix[i][c]);
        }
    };
    // The spans between the given breaks are the knot vector's own spans
    // when the breaks are its breaks; otherwise each is located by its midpoint.
    const std::vector<std::size_t> starts = span_starts();
    const bool own = starts.size() == spans;
    for (std::size_t i = 0; i < spans; ++i) {
        double mid = (breaks[i] + breaks[i + 1]) * 0.5;
        const std::size_t s = own ? starts[i] : span_index(mid);
        if (p < SMALL_BASIS) {
            BezierMatrix<SMALL_BASIS> m{};
            append(m, bezier_matrix_at<SMALL_BASIS>(s, mid, m));
        } else {
            BezierMatrix<LARGE_BASIS> m{};
            append(m, bezier_matrix_at<LARGE_BASIS>(s, mid, m));
        }
    }
    return table;
}

template std::size_t KnotVector::span_knots<SMALL_BASIS>(double, KnotDifferences<SMALL_BASIS>&,
                                                         KnotDifferences<SMALL_BASIS>&) const;
template std::size_t KnotVector::span_knots<LARGE_BASIS>(double, KnotDifferences<LARGE_BASIS>&,
                                                         KnotDifferences<LARGE_BASIS>&) const;
template std::size_t KnotVector::periodic_span_knots<SMALL_BASIS>(double, KnotDifferences<SMALL_BASIS>&,
                                                                  KnotDifferences<SMALL_BASIS>&) const;
template std::size_t KnotVector::periodic_span_knots<LARGE_BASIS>(double, KnotDifferences<LARGE_BASIS>&,
                                                                  KnotDifferences<LARGE_BASIS>&) const;
template Window<SMALL_BASIS> KnotVector::window<SMALL_BASIS>(unsigned, double) const;
template Window<LARGE_BASIS> KnotVector::window<LARGE_BASIS>(unsigned, double) const;
template std::size_t KnotVector::bezier_matrix<SMALL_BASIS>(double, BezierMatrix<SMALL_BASIS>&) const;
template std::size_t KnotVector::bezier_matrix<LARGE_BASIS>(double, BezierMatrix<LARGE_BASIS>&) const;
template std::size_t KnotVector::bezier_matrix_at<SMALL_BASIS>(std::size_t, double, BezierMatrix<SMALL_BASIS>&) const;
template std::size_t KnotVector::bezier_matrix_at<LARGE_BASIS>(std::size_t, double, BezierMatrix<LARGE_BASIS>&) const;
template std::size_t KnotVector::span_knots_at<SMALL_BASIS>(std::size_t, double, KnotDifferences<SMALL_BASIS>&,
                                                            KnotDifferences<SMALL_BASIS>&) const;
template std::size_t KnotVector::span_knots_at<LARGE_BASIS>(std::size_t, double, KnotDifferences<LARGE_BASIS>&,
                                                            KnotDifferences<LARGE_BASIS>&) const;

std::array<double, LARGE_BASIS> basis_at(std::size_t degree, std::size_t span, std::span<const double> knots, double u,
                                         KnotDifferences<LARGE_BASIS>& left, KnotDifferences<LARGE_BASIS>& right) {
    check_fits<LARGE_BASIS>(degree, "basis_at");
    for (std::size_t j = 1; j <= degree; ++j) {
        left[j] = u - knots[span + 1 - j];
        right[j] = knots[span + j] - u;
    }
    std::array<double, LARGE_BASIS> n{};
    basis::triangle(degree, left, right, n);
    return n;
}

}  // namespace tavrilon
