#include "bspline/editing/cutting.hpp"

#include <algorithm>
#include <cmath>

#include "bspline/editing/insertion.hpp"
#include "fp.hpp"
#include "internal_failure.hpp"

namespace tavrilon::editing {

namespace {

using Index = std::int64_t;

Index floor_mod(Index a, Index b) {
    const Index r = a % b;
    return r < 0 ? r + b : r;
}

std::size_t count_below(std::span<const double> s, double x) {
    return static_cast<std::size_t>(std::lower_bound(s.begin(), s.end(), x) - s.begin());
}
std::size_t count_at_most(std::span<const double> s, double x) {
    return static_cast<std::size_t>(std::upper_bound(s.begin(), s.end(), x) - s.begin());
}

// Knot j of the periodic extension; the stored seam knots come back exactly.
double unrolled_knot(std::span<const double> flat, Index n, double period, Index j) {
    const auto L = static_cast<Index>(flat.size());
    if (0 <= j && j < L) return flat[static_cast<std::size_t>(j)];
    const Index c = floor_mod(j, n);
    const Index q = (j - c) / n;
    return flat[static_cast<std::size_t>(c)] + static_cast<double>(q) * period;
}

// Periods between the base period and u beyond which q·n and the indices
// derived from it would leave 64-bit arithmetic.
bool too_far(const KnotVector& kv, double u) {
    const std::span<const double> flat = kv.flat();
    const double period = flat.back() - flat.front();
    const double q = std::floor((u - flat.front()) / period);
    const double limit = 0x1p62 / static_cast<double>(kv.pole_count() + flat.size());
    return !(std::fabs(q) <= limit);
}

// The largest index whose knot passes (<= u, or < u when strict).
Index locate(std::span<const double> flat, Index n, double period, double u, bool strict) {
    const auto passes = [&](double k) { return strict ? k < u : k <= u; };
    const double qd = std::floor((u - flat.front()) / period);
    const Index q = qd != qd ? 0 : static_cast<Index>(qd);
    Index count = 0;
    {
        Index lo = 0;
        Index hi = n;
        const double shift = static_cast<double>(q) * period;
        while (lo < hi) {
            const Index mid = lo + (hi - lo) / 2;
            if (passes(flat[static_cast<std::size_t>(mid)] + shift)) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        count = lo;
    }
    Index idx = q * n + count;
    while (passes(unrolled_knot(flat, n, period, idx))) ++idx;
    Index j = idx - 1;
    while (!passes(unrolled_knot(flat, n, period, j))) --j;
    return j;
}

struct CutKnot {
    double value;
    std::size_t first_index;
    std::size_t last_index;
    std::size_t unrefined_end;
    std::size_t unrefined_multiplicity;
};

template <class P>
struct Refined {
    std::vector<double> knots;
    std::vector<P> poles;
    std::vector<CutKnot> cuts;
    std::size_t row_length = 0;
};

// `source[i]` reads source pole i as a P.
template <class P, class Source>
Refined<P> refine_stretch(const KnotVector& kv, const Stretch& st, const Source& source, PoleLayout layout,
                          std::span<const double> parameters) {
    const std::size_t p = kv.degree();
    const std::size_t n = kv.pole_count();
    const std::size_t g = layout.group_width();
    const std::size_t outer = layout.outer_rows();
    const std::span<const double> sk = st.knots;
    const std::size_t m = sk.size() - p - 1;
    std::vector<P> poles(outer * m * g);
    for (std::size_t r = 0; r < outer; ++r) {
        for (std::size_t j = 0; j < m; ++j) {
            const Index at = st.first_pole + static_cast<Index>(j);
            const auto src = static_cast<std::size_t>(kv.is_periodic() ? floor_mod(at, static_cast<Index>(n)) : at);
            for (std::size_t w = 0; w < g; ++w) poles[(r * m + j) * g + w] = source[(r * n + src) * g + w];
        }
    }
    const std::vector<double> x = snapped(p, sk, parameters);
    std::vector<double> inserted;
    std::vector<CutKnot> cuts;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const std::size_t u = count_at_most(sk, x[i]);
        const std::size_t mult = u - count_below(sk, x[i]);
        if (mult < p) inserted.insert(inserted.end(), p - mult, x[i]);
        cuts.push_back({parameters[i], 0, 0, u, mult});
    }
    Refined<P> out;
    if (inserted.empty()) {
        out.knots.assign(sk.begin(), sk.end());
        out.poles = std::move(poles);
    } else {
        out.knots.reserve(sk.size() + inserted.size());
        std::merge(sk.begin(), sk.end(), inserted.begin(), inserted.end(), std::back_inserter(out.knots));
        const auto [a, b] = spans(p, sk, inserted);
        out.poles = refine<P>(p, sk, out.knots, inserted, a, b, std::span<const P>(poles), layout);
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        cuts[i].first_index = count_below(out.knots, x[i]);
        cuts[i].last_index = count_at_most(out.knots, x[i]) - 1;
    }
    out.cuts = std::move(cuts);
    out.row_length = out.knots.size() - p - 1;
    return out;
}

KnotVector piece_knots(std::size_t p, std::span<const double> refined, const CutKnot& a, const CutKnot& b) {
    std::vector<double> flat(p + 1, a.value);
    flat.insert(flat.end(), refined.begin() + static_cast<std::ptrdiff_t>(a.last_index + 1),
                refined.begin() + static_cast<std::ptrdiff_t>(b.first_index));
    flat.insert(flat.end(), p + 1, b.value);
    return KnotVector::from_flat(p, std::move(flat), false);
}

}  // namespace

std::optional<BSplineSplitError> check_piece(const KnotVector& knots, double first, double last) {
    if (!is_finite(first) || !is_finite(last)) return BSplineSplitError::NonFiniteParameter;
    if (first >= last) return BSplineSplitError::EmptyPiece;
    const std::span<const double> flat = knots.flat();
    if (knots.is_periodic()) {
        if (last - first > (flat.back() - flat.front()) * 1.000000000001) return BSplineSplitError::RangeExceedsPeriod;
        if (too_far(knots, first) || too_far(knots, last)) return BSplineSplitError::ParameterOutOfBounds;
        return std::nullopt;
    }
    const Domain d = knots.domain();
    if (first < d.start || last > d.end) return BSplineSplitError::ParameterOutOfBounds;
    return std::nullopt;
}

bool is_whole_clamped_range(const KnotVector& knots, double first, double last) {
    if (knots.is_periodic()) return false;
    const std::span<const double> k = knots.flat();
    const std::size_t p = knots.degree();
    return k[0] == first && k[p] == first && k[k.size() - 1 - p] == last && k[k.size() - 1] == last;
}

Stretch stretch_knots(const KnotVector& kv, double first, double last) {
    const std::span<const double> flat = kv.flat();
    const auto p = static_cast<Index>(kv.degree());
    const auto n = static_cast<Index>(kv.pole_count());
    Stretch st;
    if (!kv.is_periodic()) {
        const auto s = static_cast<Index>(count_at_most(flat.first(static_cast<std::size_t>(n)), first)) - 1;
        const auto e = static_cast<Index>(count_below(flat.first(static_cast<std::size_t>(n + 1)), last)) - 1;
        st.knots.assign(flat.begin() + (s - p), flat.begin() + (e + p + 2));
        st.first_pole = s - p;
        return st;
    }
    const double period = flat.back() - flat.front();
    const Index s = locate(flat, n, period, first, false);
    const Index e = locate(flat, n, period, last, true);
    st.knots.reserve(static_cast<std::size_t>(e - s + 2 * p + 2));
    for (Index i = s - p; i <= e + p + 1; ++i) st.knots.push_back(unrolled_knot(flat, n, period, i));
    st.first_pole = s + 1 - static_cast<Index>(kv.first_multiplicity());
    return st;
}

std::vector<double> snapped(std::size_t p, std::span<const double> stretch, std::span<const double> parameters) {
    const double tol = max_ignoring_nan(std::fabs(stretch.front()), std::fabs(stretch.back())) * 0x1p-50;
    const double lo = stretch[p];
    const double hi = stretch[stretch.size() - 1 - p];
    std::vector<double> out;
    out.reserve(parameters.size());
    for (double u : parameters) {
        const std::size_t b = count_below(stretch, u);
        const auto near = [&](std::size_t i) {
            const double c = stretch[i];
            return std::fabs(c - u) <= tol && lo <= c && c <= hi;
        };
        if (b < stretch.size() && near(b)) {
            out.push_back(stretch[b]);
        } else if (b > 0 && near(b - 1)) {
            out.push_back(stretch[b - 1]);
        } else {
            out.push_back(u);
        }
    }
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i] >= out[i + 1]) return std::vector<double>(parameters.begin(), parameters.end());
    }
    return out;
}

std::vector<Piece> cut(const KnotVector& kv, std::span<const Point3D> poles, std::span<const double> weights,
                       PoleLayout layout, std::span<const double> parameters) {
    if (parameters.size() < 2) throw InternalFailure("cut: fewer than two parameters");
    const std::size_t p = kv.degree();
    const std::size_t g = layout.group_width();
    const std::size_t outer = layout.outer_rows();
    const std::size_t n = kv.pole_count();
    const Stretch st = stretch_knots(kv, parameters.front(), parameters.back());
    std::vector<Piece> pieces;
    pieces.reserve(parameters.size() - 1);
    if (weights.empty()) {
        const Refined<Point3D> rf = refine_stretch<Point3D>(kv, st, poles, layout, parameters);
        for (std::size_t i = 0; i + 1 < parameters.size(); ++i) {
            const CutKnot& a = rf.cuts[i];
            const CutKnot& b = rf.cuts[i + 1];
            const std::size_t from = a.last_index - p;
            std::vector<Point3D> out;
            out.reserve(outer * (b.first_index - from) * g);
            for (std::size_t r = 0; r < outer; ++r) {
                const auto begin = rf.poles.begin() + static_cast<std::ptrdiff_t>((r * rf.row_length + from) * g);
                out.insert(out.end(), begin, begin + static_cast<std::ptrdiff_t>((b.first_index - from) * g));
            }
            pieces.push_back({piece_knots(p, rf.knots, a, b), {std::move(out), std::nullopt}});
        }
        return pieces;
    }
    const Refined<HomogeneousPoint> rf =
        refine_stretch<HomogeneousPoint>(kv, st, WeightedPoles(poles, weights), layout, parameters);
    for (std::size_t i = 0; i + 1 < parameters.size(); ++i) {
        const CutKnot& a = rf.cuts[i];
        const CutKnot& b = rf.cuts[i + 1];
        const auto P = static_cast<Index>(p);
        const Index ka = std::min<Index>(P, static_cast<Index>(a.unrefined_multiplicity));
        const Index start = static_cast<Index>(a.unrefined_end) - ka - 1;
        const auto t = static_cast<Index>(b.unrefined_multiplicity);
        const Index end = static_cast<Index>(b.unrefined_end) - 1 - P - t + std::min(P, t);
        std::vector<std::size_t> kept;
        for (Index j = start; j <= end; ++j) {
            const Index at = st.first_pole + j;
            kept.push_back(static_cast<std::size_t>(kv.is_periodic() ? floor_mod(at, static_cast<Index>(n)) : at));
        }
        const auto D = static_cast<Index>(kept.size());
        const std::size_t count = b.first_index - (a.last_index - p);
        CartesianPoles out;
        out.poles.reserve(outer * count * g);
        out.weights.emplace();
        out.weights->reserve(outer * count * g);
        for (std::size_t r = 0; r < outer; ++r) {
            for (std::size_t k = 0; k < count; ++k) {
                const Index kk = static_cast<Index>(k) - (P - ka);
                for (std::size_t w = 0; w < g; ++w) {
                    if (kk >= 0 && kk < D) {
                        const std::size_t src = (kept[static_cast<std::size_t>(kk)] + r * n) * g + w;
                        out.poles.push_back(poles[src]);
                        out.weights->push_back(weights[src]);
                    } else {
                        const HomogeneousPoint& q = rf.poles[(r * rf.row_length + a.last_index - p + k) * g + w];
                        const double rho = 1.0 / q[3];
                        out.poles.push_back({q[0] * rho, q[1] * rho, q[2] * rho});
                        out.weights->push_back(q[3]);
                    }
                }
            }
        }
        pieces.push_back({piece_knots(p, rf.knots, a, b), std::move(out)});
    }
    return pieces;
}

KnotVector reversed_knots(const KnotVector& kv) {
    const std::span<const double> flat = kv.flat();
    const Domain d = kv.domain();
    const double s = d.start + d.end;
    std::vector<double> out(flat.size());
    for (std::size_t j = 0; j < flat.size(); ++j) {
        const double g = flat[flat.size() - 1 - j];
        out[j] = g == d.start ? d.end : (g == d.end ? d.start : s - g);
    }
    return KnotVector::from_flat(kv.degree(), std::move(out), kv.is_periodic());
}

std::size_t reversed_pole_index(const KnotVector& kv, std::size_t i) {
    const std::size_t n = kv.pole_count();
    if (!kv.is_periodic()) return n - 1 - i;
    const auto v = static_cast<Index>(kv.degree()) - static_cast<Index>(kv.first_multiplicity()) - static_cast<Index>(i);
    return static_cast<std::size_t>(floor_mod(v, static_cast<Index>(n)));
}

}  // namespace tavrilon::editing
