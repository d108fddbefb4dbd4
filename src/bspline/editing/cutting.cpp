#include "bspline/editing/cutting.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "bspline/editing/insertion.hpp"
#include "bspline/editing/refine_rows.hpp"
#include "bspline/editing/scratch.hpp"
#include "bspline/extended_knots.hpp"
#include "math/floor_division.hpp"
#include "math/sorted_counts.hpp"
#include "values/fp.hpp"
#include "values/internal_failure.hpp"
#include "values/platform.hpp"

namespace tavrilon::editing {

namespace {

using Index = std::int64_t;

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
        // No shift for the base period, also when it is infinite (0·∞).
        const double shift = q == 0 ? 0.0 : static_cast<double>(q) * period;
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

// a + b - k rounds: a knot within rounding of its neighbour or of a domain
// end lands on it (or past the end), and an infinite domain end mirrors every
// knot onto infinity or NaN. Each run of equal source knots whose mirror
// `out` (the mirrored flat knots, last source knot first) does not lie above
// the run before moves to the nearest double that keeps the runs strictly
// increasing, so the multiplicities (and pole count) mirror exactly; the
// domain ends stay exact. There is room: the domain holds as many doubles as
// the source put in it.
void keep_runs_apart(std::span<const double> flat, const Domain& d, std::span<double> out) {
    const std::size_t m = flat.size();
    const auto same_run = [&](std::size_t j) { return flat[m - 1 - j] == flat[m - j]; };
    const auto movable = [&](std::size_t j) { return !(flat[m - 1 - j] == d.start || flat[m - 1 - j] == d.end); };
    const double up = std::numeric_limits<double>::infinity();
    for (std::size_t j = 1; j < m; ++j) {
        if (same_run(j)) {
            out[j] = out[j - 1];
        } else if (movable(j) && !(out[j] > out[j - 1])) {
            out[j] = std::nextafter(out[j - 1], up);
        }
    }
    for (std::size_t j = m - 1; j-- > 0;) {
        if (same_run(j + 1)) {
            out[j] = out[j + 1];
        } else if (movable(j) && !(out[j] < out[j + 1])) {
            out[j] = std::nextafter(out[j + 1], -up);
        }
    }
}

struct CutKnot {
    double value;
    std::size_t first_index;
    std::size_t last_index;
    std::size_t unrefined_end;
    std::size_t unrefined_multiplicity;
};

// Work arrays of a cut: on the stack for every curve of ordinary size.
constexpr std::size_t SMALL_KNOTS = 96;
constexpr std::size_t SMALL_CUTS = 8;
constexpr std::size_t SMALL_WINDOW = 128;

// Flat indices s and e of the first and last spans of the stretch (periodic:
// of the unrolled knots).
struct StretchBounds {
    Index s = 0;
    Index e = 0;
};

StretchBounds stretch_bounds(const KnotVector& kv, double first, double last) {
    const std::span<const double> flat = kv.flat();
    const auto n = static_cast<Index>(kv.pole_count());
    if (!kv.is_periodic()) {
        return {static_cast<Index>(count_at_most(flat.first(static_cast<std::size_t>(n)), first)) - 1,
                static_cast<Index>(count_below(flat.first(static_cast<std::size_t>(n + 1)), last)) - 1};
    }
    const double period = flat.back() - flat.front();
    return {locate(flat, n, period, first, false), locate(flat, n, period, last, true)};
}

std::size_t stretch_size(const KnotVector& kv, const StretchBounds& sb) {
    return static_cast<std::size_t>(sb.e - sb.s + 2 * static_cast<Index>(kv.degree()) + 2);
}

// The stretch's knots written to out (stretch_size entries).
void fill_stretch(const KnotVector& kv, const StretchBounds& sb, double* out) {
    const std::span<const double> flat = kv.flat();
    const auto p = static_cast<Index>(kv.degree());
    const auto n = static_cast<Index>(kv.pole_count());
    const double period = flat.back() - flat.front();
    for (Index i = sb.s - p; i <= sb.e + p + 1; ++i) *out++ = unrolled_knot(flat, n, period, i);
}

Index stretch_first_pole(const KnotVector& kv, const StretchBounds& sb) {
    return kv.is_periodic() ? sb.s + 1 - static_cast<Index>(kv.first_multiplicity())
                            : sb.s - static_cast<Index>(kv.degree());
}

// The snapped parameters into out; the parameters themselves when snapping
// breaks their increase.
void snap_into(std::size_t p, std::span<const double> stretch, std::span<const double> parameters, double* out) {
    const double tol = max_ignoring_nan(std::fabs(stretch.front()), std::fabs(stretch.back())) * 0x1p-50;
    const double lo = stretch[p];
    const double hi = stretch[stretch.size() - 1 - p];
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const double u = parameters[i];
        const std::size_t b = count_below(stretch, u);
        const auto near = [&](std::size_t k) {
            const double c = stretch[k];
            return std::fabs(c - u) <= tol && lo <= c && c <= hi;
        };
        if (b < stretch.size() && near(b)) {
            out[i] = stretch[b];
        } else if (b > 0 && near(b - 1)) {
            out[i] = stretch[b - 1];
        } else {
            out[i] = u;
        }
    }
    for (std::size_t i = 0; i + 1 < parameters.size(); ++i) {
        if (out[i] >= out[i + 1]) {
            std::copy(parameters.begin(), parameters.end(), out);
            return;
        }
    }
}

// The stretch of one cut with every cut raised to multiplicity p: its knots,
// the cuts, and the recomputed window of poles (refined positions lo + 1 ..
// b + r - 1; the others are stretch poles, shifted by r past the window).
template <class P, class Source>
class RefinedStretch {
public:
    RefinedStretch(const KnotVector& kv, const Source& source, PoleLayout layout, std::span<const double> parameters)
        : p_(kv.degree()),
          n_(kv.pole_count()),
          g_(layout.group_width()),
          outer_(layout.outer_rows()),
          periodic_(kv.is_periodic()),
          source_(source),
          bounds_(stretch_bounds(kv, parameters.front(), parameters.back())),
          first_pole_(stretch_first_pole(kv, bounds_)),
          unrolled_(periodic_ ? stretch_size(kv, bounds_) : 0),
          x_(parameters.size()),
          cuts_(parameters.size()) {
        if (periodic_) {
            fill_stretch(kv, bounds_, unrolled_.data());
            stretch_ = unrolled_.span();
        } else {
            stretch_ = kv.flat().subspan(static_cast<std::size_t>(bounds_.s) - p_, stretch_size(kv, bounds_));
        }
        const std::span<const double> sk = stretch_;
        snap_into(p_, sk, parameters, x_.data());
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            const std::size_t u = count_at_most(sk, x_[i]);
            const std::size_t mult = u - count_below(sk, x_[i]);
            if (mult < p_) r_ += p_ - mult;
            cuts_[i] = {parameters[i], 0, 0, u, mult};
        }
        // The refined knots: stretch runs copied as blocks, each cut's copies
        // after the stretch knots equal to it (the order of a stable merge).
        inserted_.emplace(r_);
        refined_.emplace(sk.size() + r_);
        double* knots_out = refined_->data();
        std::size_t copied = 0;
        std::size_t added = 0;
        std::size_t first_end = 0;  // stretch knots up to the first and last inserted values
        std::size_t last_end = 0;
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            CutKnot& c = cuts_[i];
            knots_out = std::copy(sk.data() + copied, sk.data() + c.unrefined_end, knots_out);
            copied = c.unrefined_end;
            const std::size_t copies = c.unrefined_multiplicity < p_ ? p_ - c.unrefined_multiplicity : 0;
            for (std::size_t k = 0; k < copies; ++k) {
                *knots_out++ = x_[i];
                (*inserted_)[added + k] = x_[i];
            }
            c.first_index = c.unrefined_end - c.unrefined_multiplicity + added;
            if (copies > 0) {
                if (added == 0) first_end = c.unrefined_end;
                last_end = c.unrefined_end;
            }
            added += copies;
            c.last_index = c.unrefined_end + added - 1;
        }
        std::copy(sk.data() + copied, sk.data() + sk.size(), knots_out);
        const std::span<const double> X = inserted_->span();
        if (r_ > 0) {
            // The spans of the first and last inserted values among the
            // domain knots sk[p .. L - p - 2], as spans() finds them.
            const std::size_t L = sk.size();
            const std::size_t domain = L < 2 * p_ + 2 ? 0 : L - 1 - 2 * p_;
            const auto span_of = [&](std::size_t at_most) {
                if (domain == 0) return p_ - 1;
                return p_ + (at_most < p_ ? 0 : std::min(at_most - p_, domain)) - 1;
            };
            const std::size_t a = span_of(first_end);
            const std::size_t b = span_of(last_end);
            b_ = b;
            window_.emplace(p_, L - p_ - 1, r_, a, b);
            values_.emplace(window_->width() * g_ * outer_);
            const auto read = [&](std::size_t o, std::size_t j, std::size_t t, P* dst) { read_old(o, j, t, dst); };
            detail::refine_window<P>(p_, sk, refined_->span(), X, a, b, *window_, g_, outer_, values_->data(), read);
        }
    }

    std::span<const double> knots() const noexcept { return refined_->span(); }
    const CutKnot& cut(std::size_t i) const noexcept { return cuts_[i]; }

    // Source pole index of stretch position j.
    std::size_t source_index(Index j) const noexcept {
        const Index at = first_pole_ + j;
        return static_cast<std::size_t>(periodic_ ? floor_mod(at, static_cast<Index>(n_)) : at);
    }
    // Entry e of the group at stretch position j of outer row o.
    P old(std::size_t o, std::size_t j, std::size_t e) const {
        return source_[(o * n_ + source_index(static_cast<Index>(j))) * g_ + e];
    }
    // The t groups of outer row o from stretch position j on, to dst.
    void read_old(std::size_t o, std::size_t j, std::size_t t, P* dst) const {
        if (!periodic_) {
            const std::size_t from = (o * n_ + source_index(static_cast<Index>(j))) * g_;
            if constexpr (std::is_same_v<Source, WeightedPoles>) {
                if (!source_.rational()) throw InternalFailure("RefinedStretch: homogeneous rows without weights");
                const Point3D* q = source_.poles().data() + from;
                const double* w = source_.weights().data() + from;
                for (std::size_t i = 0; i < t * g_; ++i) {
                    const HomogeneousPoint h{q[i].x * w[i], q[i].y * w[i], q[i].z * w[i], w[i]};
                    dst[i] = h;
                }
            } else {
                for (std::size_t i = 0; i < t * g_; ++i) dst[i] = source_[from + i];
            }
            return;
        }
        for (std::size_t q = 0; q < t; ++q) {
            for (std::size_t e = 0; e < g_; ++e) *dst++ = old(o, j + q, e);
        }
    }
    // Entry e of the group at refined position j of outer row o.
    P refined(std::size_t o, std::size_t j, std::size_t e) const {
        if (r_ == 0 || j <= window_->lo) return old(o, j, e);
        if (j >= b_ + r_) return old(o, j - r_, e);
        return (*values_)[(o * window_->width() + (j - window_->lo)) * g_ + e];
    }
    // Refined positions [from, to) of outer row o written at out (which advances): runs of
    // stretch poles as blocks when the source is plain and open.
    void write_refined(P*& out, std::size_t o, std::size_t from, std::size_t to) const {
        if constexpr (std::is_same_v<Source, std::span<const Point3D>>) {
            if (!periodic_) {
                const auto block = [&](std::size_t j0, std::size_t j1) {
                    if (j0 >= j1) return;
                    const P* row = source_.data() + (o * n_ + source_index(static_cast<Index>(j0))) * g_;
                    out = std::copy(row, row + (j1 - j0) * g_, out);
                };
                if (r_ == 0) {
                    block(from, to);
                    return;
                }
                const std::size_t front = std::min(to, window_->lo + 1);
                const std::size_t back = std::max(from, b_ + r_);
                block(from, front);
                for (std::size_t j = std::max(from, front); j < std::min(to, back); ++j) {
                    for (std::size_t e = 0; e < g_; ++e) *out++ = refined(o, j, e);
                }
                if (back < to) block(back - r_, to - r_);
                return;
            }
        }
        for (std::size_t j = from; j < to; ++j) {
            for (std::size_t e = 0; e < g_; ++e) *out++ = refined(o, j, e);
        }
    }

private:
    std::size_t p_;
    std::size_t n_;
    std::size_t g_;
    std::size_t outer_;
    bool periodic_;
    const Source& source_;
    StretchBounds bounds_;
    Index first_pole_;
    Scratch<double, SMALL_KNOTS> unrolled_;
    std::span<const double> stretch_;
    Scratch<double, SMALL_CUTS> x_;
    Scratch<CutKnot, SMALL_CUTS> cuts_;
    std::size_t r_ = 0;
    std::optional<Scratch<double, SMALL_KNOTS>> inserted_;
    std::optional<Scratch<double, SMALL_KNOTS>> refined_;
    std::size_t b_ = 0;
    std::optional<detail::RefineWindow> window_;
    std::optional<Scratch<P, SMALL_WINDOW>> values_;
};

// Flat knot count of the piece between cuts a and b.
std::size_t piece_knot_count(std::size_t p, const CutKnot& a, const CutKnot& b) {
    return 2 * (p + 1) + b.first_index - (a.last_index + 1);
}

void write_piece_knots(std::size_t p, std::span<const double> refined, const CutKnot& a, const CutKnot& b,
                       std::span<double> flat) {
    const std::size_t inner = b.first_index - (a.last_index + 1);
    std::fill_n(flat.begin(), p + 1, a.value);
    std::copy_n(refined.begin() + static_cast<std::ptrdiff_t>(a.last_index + 1), inner,
                flat.begin() + static_cast<std::ptrdiff_t>(p + 1));
    std::fill_n(flat.begin() + static_cast<std::ptrdiff_t>(p + 1 + inner), p + 1, b.value);
}

// Where the pieces go: open(i, knot_count, pole_count, rational) gives the
// arrays of piece i to fill, close(i) takes the filled piece.
struct PieceArrays {
    std::span<double> knots;
    Point3D* poles;
    double* weights;
};

// Each piece into its own knot, pole and weight vectors.
template <class Sink>
class VectorWriter {
public:
    VectorWriter(std::size_t degree, Sink& sink) : p_(degree), sink_(sink) {}
    PieceArrays open(std::size_t, std::size_t knot_count, std::size_t pole_count, bool rational) {
        knots_.assign(knot_count, 0.0);
        poles_.poles.assign(pole_count, Point3D{});
        if (rational) poles_.weights.emplace(pole_count);
        return {knots_, poles_.poles.data(), rational ? poles_.weights->data() : nullptr};
    }
    void close(std::size_t i) {
        sink_(i, Piece{KnotVector::from_flat(p_, std::move(knots_), false), std::move(poles_)});
        knots_ = {};
        poles_ = {};
    }

private:
    std::size_t p_;
    Sink& sink_;
    std::vector<double> knots_;
    CartesianPoles poles_;
};

// Each piece into one ShapeBlock.
class BlockWriter {
public:
    explicit BlockWriter(std::span<std::optional<ShapeBlock>> out) noexcept : out_(out) {}
    PieceArrays open(std::size_t i, std::size_t knot_count, std::size_t pole_count, bool rational) {
        ShapeBlock& b = out_[i].emplace(knot_count, pole_count, rational);
        return {b.knots(), b.poles().data(), rational ? b.weights().data() : nullptr};
    }
    void close(std::size_t) noexcept {}

private:
    std::span<std::optional<ShapeBlock>> out_;
};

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
    const StretchBounds sb = stretch_bounds(kv, first, last);
    Stretch st;
    st.knots.resize(stretch_size(kv, sb));
    fill_stretch(kv, sb, st.knots.data());
    st.first_pole = stretch_first_pole(kv, sb);
    return st;
}

std::vector<double> snapped(std::size_t p, std::span<const double> stretch, std::span<const double> parameters) {
    std::vector<double> out(parameters.size());
    snap_into(p, stretch, parameters, out.data());
    return out;
}

namespace {

// Passes each piece on to `writer` with its poles and weights overwritten
// by NaN: the pieces of a periodic direction whose period overflows.
template <class Writer>
class NanWriter {
public:
    explicit NanWriter(Writer& writer) noexcept : writer_(writer) {}
    PieceArrays open(std::size_t i, std::size_t knot_count, std::size_t pole_count, bool rational) {
        arrays_ = writer_.open(i, knot_count, pole_count, rational);
        pole_count_ = pole_count;
        rational_ = rational;
        return arrays_;
    }
    void close(std::size_t i) {
        std::fill_n(arrays_.poles, pole_count_, nan_pole<Point3D>());
        if (rational_) std::fill_n(arrays_.weights, pole_count_, std::numeric_limits<double>::quiet_NaN());
        writer_.close(i);
    }

private:
    Writer& writer_;
    PieceArrays arrays_{};
    std::size_t pole_count_ = 0;
    bool rational_ = false;
};

// Writes piece i through writer.open(i, ...) and writer.close(i), in order.
template <class Writer>
void cut_pieces_with(const KnotVector& kv, std::span<const Point3D> poles, std::span<const double> weights,
                     PoleLayout layout, std::span<const double> parameters, Writer& writer) {
    if (parameters.size() < 2) throw InternalFailure("cut: fewer than two parameters");
    const std::size_t p = kv.degree();
    const std::size_t g = layout.group_width();
    const std::size_t outer = layout.outer_rows();
    const std::size_t n = kv.pole_count();
    if (weights.empty()) {
        const RefinedStretch<Point3D, std::span<const Point3D>> rf(kv, poles, layout, parameters);
        for (std::size_t i = 0; i + 1 < parameters.size(); ++i) {
            const CutKnot& a = rf.cut(i);
            const CutKnot& b = rf.cut(i + 1);
            const std::size_t from = a.last_index - p;
            const PieceArrays arrays = writer.open(i, piece_knot_count(p, a, b), outer * (b.first_index - from) * g,
                                                   false);
            write_piece_knots(p, rf.knots(), a, b, arrays.knots);
            Point3D* out = arrays.poles;
            for (std::size_t r = 0; r < outer; ++r) rf.write_refined(out, r, from, b.first_index);
            writer.close(i);
        }
        return;
    }
    const WeightedPoles source(poles, weights);
    const RefinedStretch<HomogeneousPoint, WeightedPoles> rf(kv, source, layout, parameters);
    for (std::size_t i = 0; i + 1 < parameters.size(); ++i) {
        const CutKnot& a = rf.cut(i);
        const CutKnot& b = rf.cut(i + 1);
        const auto P = static_cast<Index>(p);
        // Stretch poles start .. end are untouched by any insertion: copied
        // as they are, not through homogeneous form.
        const Index ka = std::min<Index>(P, static_cast<Index>(a.unrefined_multiplicity));
        const Index start = static_cast<Index>(a.unrefined_end) - ka - 1;
        const auto t = static_cast<Index>(b.unrefined_multiplicity);
        const Index end = static_cast<Index>(b.unrefined_end) - 1 - P - t + std::min(P, t);
        const Index D = std::max<Index>(end - start + 1, 0);
        const std::size_t count = b.first_index - (a.last_index - p);
        const PieceArrays arrays = writer.open(i, piece_knot_count(p, a, b), outer * count * g, true);
        write_piece_knots(p, rf.knots(), a, b, arrays.knots);
        Point3D* q_out = arrays.poles;
        double* w_out = arrays.weights;
        // Piece positions k_lo .. k_hi - 1 are kept.
        const auto clamp = [&](Index k) {
            return static_cast<std::size_t>(std::clamp<Index>(k, 0, static_cast<Index>(count)));
        };
        const std::size_t k_lo = clamp(P - ka);
        const std::size_t k_hi = std::max(k_lo, clamp(P - ka + D));
        const auto convert = [&](std::size_t r, std::size_t k0, std::size_t k1) {
            for (std::size_t k = k0; k < k1; ++k) {
                for (std::size_t w = 0; w < g; ++w) {
                    const HomogeneousPoint q = rf.refined(r, a.last_index - p + k, w);
                    const double rho = 1.0 / q[3];
                    *q_out++ = {q[0] * rho, q[1] * rho, q[2] * rho};
                    *w_out++ = q[3];
                }
            }
        };
        for (std::size_t r = 0; r < outer; ++r) {
            convert(r, 0, k_lo);
            const Index first_kept = start + static_cast<Index>(k_lo) - (P - ka);
            if (!kv.is_periodic()) {
                const std::size_t src = (rf.source_index(first_kept) + r * n) * g;
                const std::size_t len = (k_hi - k_lo) * g;
                std::copy_n(poles.data() + src, len, q_out);
                std::copy_n(weights.data() + src, len, w_out);
                q_out += len;
                w_out += len;
            } else {
                for (std::size_t k = k_lo; k < k_hi; ++k) {
                    const std::size_t src = (rf.source_index(first_kept + static_cast<Index>(k - k_lo)) + r * n) * g;
                    std::copy_n(poles.data() + src, g, q_out);
                    std::copy_n(weights.data() + src, g, w_out);
                    q_out += g;
                    w_out += g;
                }
            }
            convert(r, k_hi, count);
        }
        writer.close(i);
    }
}

// The pieces into `writer`. A periodic direction whose period overflows has
// no whole periods to unroll (see has_finite_period): its pieces keep their
// knots, with NaN poles and weights.
template <class Writer>
void cut_pieces(const KnotVector& kv, std::span<const Point3D> poles, std::span<const double> weights,
                PoleLayout layout, std::span<const double> parameters, Writer& writer) {
    if (kv.is_periodic() && !has_finite_period(kv)) [[unlikely]] {
        NanWriter<Writer> nan_writer(writer);
        cut_pieces_with(kv, poles, weights, layout, parameters, nan_writer);
        return;
    }
    cut_pieces_with(kv, poles, weights, layout, parameters, writer);
}

}  // namespace

std::vector<Piece> cut(const KnotVector& kv, std::span<const Point3D> poles, std::span<const double> weights,
                       PoleLayout layout, std::span<const double> parameters) {
    std::vector<Piece> pieces;
    pieces.reserve(parameters.size() < 2 ? 0 : parameters.size() - 1);
    auto sink = [&](std::size_t, Piece&& piece) { pieces.push_back(std::move(piece)); };
    VectorWriter writer(kv.degree(), sink);
    cut_pieces(kv, poles, weights, layout, parameters, writer);
    return pieces;
}

void cut_into(const KnotVector& kv, std::span<const Point3D> poles, std::span<const double> weights, PoleLayout layout,
              std::span<const double> parameters, std::span<std::optional<ShapeBlock>> out) {
    if (out.size() + 1 != parameters.size()) throw InternalFailure("cut_into: one slot per piece");
    BlockWriter writer(out);
    cut_pieces(kv, poles, weights, layout, parameters, writer);
}

KnotVector reversed_knots(const KnotVector& kv) {
    const std::span<const double> flat = kv.flat();
    const std::size_t m = flat.size();
    const Domain d = kv.domain();
    const double s = d.start + d.end;
    std::vector<double> out(m);
    // out j - 1 and j come from one run of equal source knots.
    const auto same_run = [&](std::size_t j) { return flat[m - 1 - j] == flat[m - j]; };
    bool apart = true;
    for (std::size_t j = 0; j < m; ++j) {
        const double g = flat[m - 1 - j];
        out[j] = g == d.start ? d.end : (g == d.end ? d.start : s - g);
        if (j > 0 && !(out[j] > out[j - 1]) && !same_run(j)) apart = false;
    }
    if (!apart) keep_runs_apart(flat, d, out);
    return KnotVector::from_flat(kv.degree(), std::move(out), kv.is_periodic());
}

std::size_t reversed_pole_index(const KnotVector& kv, std::size_t i) {
    const std::size_t n = kv.pole_count();
    if (!kv.is_periodic()) return n - 1 - i;
    const auto v = static_cast<Index>(kv.degree()) - static_cast<Index>(kv.first_multiplicity()) -
                   static_cast<Index>(i);
    return static_cast<std::size_t>(floor_mod(v, static_cast<Index>(n)));
}

}  // namespace tavrilon::editing
