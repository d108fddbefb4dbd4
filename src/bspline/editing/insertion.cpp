/*
 * Inserts sorted values into a knot vector and recomputes the poles so that the shape stays the
 * same. Values are checked first, then merged into the flat knots, which also yields the first and
 * last span affected; only poles in that window are refined, and the rest are copied. Periodic
 * input goes through separate refinement functions, and values at its seam are counted apart
 * because they change both ends. Results are returned either as vectors or in one block, with the
 * merge written once for both through a small appender interface.
 */
#include "bspline/editing/insertion.hpp"

#include <algorithm>
#include <array>

#include "bspline/editing/refine_rows.hpp"
#include "bspline/editing/scratch.hpp"
#include "math/sorted_counts.hpp"
#include "values/fp.hpp"
#include "values/internal_failure.hpp"
#include "values/platform.hpp"

namespace tavrilon::editing {

namespace {

// Appends to a fixed array, as merging fills a result's knots in place.
struct Appender {
    // Nothing here checks for room: the storage must be sized for the whole merged result before
    // the first append.
    double* data;
    std::size_t count = 0;
    std::size_t size() const noexcept { return count; }
    double& operator[](std::size_t i) noexcept { return data[i]; }
    void push_back(double v) noexcept { data[count++] = v; }
    void append(std::size_t copies, double v) noexcept {
        std::fill_n(data + count, copies, v);
        count += copies;
    }
    void append(const double* first, const double* last) noexcept {
        // The new count is taken from where the copy ended, so an empty range leaves it unchanged.
        count = static_cast<std::size_t>(std::copy(first, last, data + count) - data);
    }
};

struct VectorAppender {
    std::vector<double>& out;
    std::size_t size() const noexcept { return out.size(); }
    double& operator[](std::size_t i) noexcept { return out[i]; }
    void push_back(double v) { out.push_back(v); }
    void append(std::size_t copies, double v) { out.insert(out.end(), copies, v); }
    void append(const double* first, const double* last) { out.insert(out.end(), first, last); }
};

// The merge of merged_knots into `out`, which holds room for the whole
// result; m gets the counts and spans. Inlined where it is called: a single
// knot insertion is mostly this merge.
template <class Out>
TAVRILON_FORCE_INLINE std::optional<KnotInsertionError> merge_into(const KnotVector& knots,
                                                                   std::span<const double> values, MergedKnots& m,
                                                                   Out&& out) {
    const std::span<const double> U = knots.flat();
    const std::size_t L = U.size();
    const std::size_t p = knots.degree();
    // Values at the seam go in at both ends, here and after the last old knot, so that the two
    // ends of a period keep equal multiplicities. For an open vector seam is 0 and nothing is
    // added.
    out.append(m.seam, U[0]);
    std::size_t copied = 0;
    for (std::size_t j = m.start; j < m.end; ++j) {
        const double v = values[j];
        // The search covers only the old knots not yet copied, which works because the values
        // ascend. Old knots equal to v are copied first, so v lands behind them.
        const std::size_t upto = copied + count_at_most(U.subspan(copied), v);
        out.append(U.data() + copied, U.data() + upto);
        copied = upto;
        out.push_back(v);
        std::size_t run = 0;
        // Counts the copies of v at the tail, old and new together. With p = 2 and one old knot at
        // 1, inserting 1 twice gives runs of 2 and then 3, and the second is refused. By then part
        // of the result is already in out, so callers drop it on an error.
        for (std::size_t q = out.size(); q-- > 0 && out[q] == v;) ++run;
        // The end knots of an open vector may occur p + 1 times, while interior knots and those of
        // a periodic vector stop at p.
        const std::size_t limit = !knots.is_periodic() && (v == U[0] || v == U[L - 1]) ? p + 1 : p;
        if (run > limit) return KnotInsertionError::MultiplicityOverflow;
    }
    out.append(U.data() + copied, U.data() + L);
    out.append(m.seam, U[L - 1]);

    // Turns a count of old knots up to a value into the index of its span, kept within 0 and the
    // last pole index. For p = 2 and knots 0 0 0 1 2 2 2, the value 0.5 has count 3 and span 2;
    // the value 2 has count 7, cut to 4, and span 3.
    const auto span_of = [&](std::size_t t) { return std::max(std::min(L - p - 1, t), std::size_t{1}) - 1; };
    // After the loop, copied is already the count for the last value, so no new search is needed.
    // A lone value shares its span with first_span.
    m.last_span = span_of(m.end > m.start ? copied : 0);
    m.first_span = m.end - m.start >= 2 ? span_of(count_at_most(U, values[m.start])) : m.last_span;
    return std::nullopt;
}

// A single open row of rational poles (a curve): the window is refined on the
// stack, and the poles and weights go straight into the storage the result
// keeps. The same operations as the general path, in the same order.
void insert_into_row(const KnotVector& knots, std::span<const double> merged, const MergedKnots& merge,
                     std::span<const double> values, std::span<const Point3D> poles, std::span<const double> weights,
                     Point3D* out_poles, double* out_weights) {
    const std::size_t p = knots.degree();
    const std::size_t n = knots.pole_count();
    const std::size_t r = values.size();
    const std::size_t a = merge.first_span;
    const std::size_t b = merge.last_span;
    const detail::RefineWindow window(p, n, r, a, b);
    Scratch<HomogeneousPoint, 64> win(window.width());
    const Point3D* q = poles.data();
    const double* w = weights.data();
    const auto read = [&](std::size_t, std::size_t j, std::size_t t, HomogeneousPoint* TAVRILON_RESTRICT dst) {
        for (std::size_t i = 0; i < t; ++i) {
            const Point3D& pole = q[j + i];
            const double weight = w[j + i];
            // Refinement blends poles linearly, which is right for rational curves only when
            // coordinates are multiplied by their weight and the weight is carried as a fourth
            // coordinate.
            const HomogeneousPoint h{pole.x * weight, pole.y * weight, pole.z * weight, weight};
            dst[i] = h;
        }
    };
    detail::refine_window<HomogeneousPoint>(p, knots.flat(), merged, values, a, b, window, 1, 1, win.data(), read);
    // Positions up to a - p and from b + r on are the old poles.
    const std::size_t front = a - p + 1;
    out_poles = std::copy(q, q + front, out_poles);
    out_weights = std::copy(w, w + front, out_weights);
    for (std::size_t j = front; j < b + r; ++j) {
        // The window buffer begins at position window.lo of the new row, so that offset has to be
        // taken off.
        const HomogeneousPoint& h = win[j - window.lo];
        const double inv = 1.0 / h[3];
        *out_poles++ = {h[0] * inv, h[1] * inv, h[2] * inv};
        *out_weights++ = h[3];
    }
    std::copy(q + b, q + n, out_poles);
    std::copy(w + b, w + n, out_weights);
}

EditResult insert_into_row(const KnotVector& knots, MergedKnots&& merge, std::span<const double> values,
                           std::span<const Point3D> poles, std::span<const double> weights) {
    const std::size_t n = knots.pole_count() + values.size();
    std::vector<Point3D> out_poles(n);
    std::vector<double> out_weights(n);
    // merge.knots is read here as the refined knots and may be moved into the result only
    // afterwards.
    insert_into_row(knots, merge.knots, merge, values, poles, weights, out_poles.data(), out_weights.data());
    return EditResult{KnotVector::from_flat(knots.degree(), std::move(merge.knots), false),
                      {std::move(out_poles), std::move(out_weights)}};
}

}  // namespace

std::optional<KnotInsertionError> check_insertion(const KnotVector& knots, std::span<const double> values) {
    // The finite check comes first because a NaN compares false with everything and would slip
    // through the order test below.
    for (double x : values) {
        if (!is_finite(x)) return KnotInsertionError::NonFiniteKnot;
    }
    // Equal neighbours are accepted, since one call may insert a knot several times. Writing i + 1
    // < size keeps the bound from wrapping on an empty list.
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        if (values[i] > values[i + 1]) return KnotInsertionError::KnotsNotSorted;
    }
    if (values.empty()) return std::nullopt;
    const Domain d = knots.domain();
    // With the values known to be sorted, testing the first and the last covers those in between.
    // Both ends of the domain are allowed.
    if (values.front() >= d.start && values.back() <= d.end) return std::nullopt;
    return KnotInsertionError::KnotOutOfBounds;
}

namespace {

// The counts of merged_knots (seam, start, end) into m, no knots merged yet.
TAVRILON_FORCE_INLINE std::optional<KnotInsertionError> count_merge(const KnotVector& knots,
                                                                    std::span<const double> values, MergedKnots& m) {
    const std::span<const double> U = knots.flat();
    const std::size_t L = U.size();
    const std::size_t p = knots.degree();
    const std::size_t r = values.size();
    // Without seam values the whole list is merged in the normal way; start and seam then keep
    // their initial values.
    m.end = r;
    if (knots.is_periodic()) {
        // A value at either end of the period denotes the same seam knot, so both are added to one
        // count.
        for (double x : values) {
            if (x == U[0] || x == U[L - 1]) ++m.seam;
        }
        if (m.seam > 0) {
            while (m.start < r && values[m.start] == U[0]) ++m.start;
            // The limit has to be tested here because merge_into writes the seam copies without
            // checking them. The cast makes the sum 64 bits wide.
            if (static_cast<std::uint64_t>(knots.multiplicities().front()) + m.seam > p) {
                return KnotInsertionError::MultiplicityOverflow;
            }
            // Leading values equal to the first knot are skipped by start, and the other seam -
            // start are dropped from the back. In a period from 0 to 3 the values 0, 0.5, 3 give
            // seam = 2, start = 1 and end = 2, leaving just 0.5 to merge.
            m.end = r + m.start - m.seam;
        }
    }
    return std::nullopt;
}

// Flat knot count after merging.
std::size_t merged_size(const KnotVector& knots, const MergedKnots& m) {
    // A seam value counts twice because it is written at both ends, although it adds only one
    // pole. The example 0, 0.5, 3 thus adds 1 + 4 knots.
    return knots.flat().size() + (m.end - m.start) + 2 * m.seam;
}

}  // namespace

std::expected<MergedKnots, KnotInsertionError> merged_knots(const KnotVector& knots, std::span<const double> values) {
    MergedKnots m;
    // The counts must be settled first: both the reservation and the merge depend on them.
    if (auto e = count_merge(knots, values, m)) return std::unexpected(*e);
    // Reserved for the whole result; runs of old knots are block copies.
    m.knots.reserve(merged_size(knots, m));
    if (auto e = merge_into(knots, values, m, VectorAppender{m.knots})) return std::unexpected(*e);
    return m;
}

std::pair<std::size_t, std::size_t> spans(std::size_t degree, std::span<const double> flat,
                                          std::span<const double> values) {
    if (values.empty()) throw InternalFailure("spans: no values");
    const std::size_t L = flat.size();
    if (L < 2 * degree + 2) return {degree - 1, degree - 1};
    // Leaves out the knot that ends the domain, so a value there falls into the last span instead
    // of one past it. For p = 2 and knots 0 0 0 1 2 2 2 the list is 0 1, and the value 2 gives 2 +
    // 2 - 1 = 3, the last pole index.
    const std::span<const double> D = flat.subspan(degree, L - 1 - 2 * degree);
    if (D.empty()) return {degree - 1, degree - 1};
    return {degree + count_at_most(D, values.front()) - 1, degree + count_at_most(D, values.back()) - 1};
}

template <class P>
void refine_into(std::size_t p, std::span<const double> U, std::span<const double> Ub, std::span<const double> X,
                 std::size_t a, std::size_t b, std::span<const P> source, PoleLayout layout, P* out) {
    const std::size_t n = U.size() - p - 1;
    const std::size_t r = X.size();
    const std::size_t g = layout.group_width();
    const std::size_t outer = layout.outer_rows();
    // These conditions keep the index arithmetic below in range: a - p + 1 must not wrap, b must
    // name an existing pole, and the source must hold whole rows of n groups.
    if (Ub.size() != U.size() + r || b + 1 > n || a + 1 < p || source.size() != n * g * outer) {
        throw InternalFailure("refine: knots, spans and poles do not fit");
    }
    const std::size_t m = n + r;
    for (std::size_t o = 0; o < outer; ++o) {
        const P* old_row = source.data() + o * n * g;
        P* row = out + o * m * g;
        // Groups before the window keep their position, while those from b on move back by the r
        // inserted ones. refine_back then fills the gap between, reading from the old row and
        // never from the copies.
        std::copy(old_row, old_row + (a - p + 1) * g, row);
        std::copy(old_row + b * g, old_row + n * g, row + (b + r) * g);
        detail::refine_back<P>(
            p, U, Ub, X, a, b, g, [&](std::size_t pos) { return row + pos * g; },
            [&](std::size_t j, std::size_t t, P* dst) { std::copy(old_row + j * g, old_row + (j + t) * g, dst); });
    }
}

// The template body is in this source file, so the pole types used elsewhere have to be
// instantiated explicitly here and below.
template void refine_into(std::size_t, std::span<const double>, std::span<const double>, std::span<const double>,
                          std::size_t, std::size_t, std::span<const Point3D>, PoleLayout, Point3D*);
template void refine_into(std::size_t, std::span<const double>, std::span<const double>, std::span<const double>,
                          std::size_t, std::size_t, std::span<const HomogeneousPoint>, PoleLayout, HomogeneousPoint*);

template <class P>
std::vector<P> refine(std::size_t p, std::span<const double> U, std::span<const double> Ub, std::span<const double> X,
                      std::size_t a, std::size_t b, std::span<const P> source, PoleLayout layout) {
    // With nothing to insert, the spans and refined knots are not looked at and the poles are
    // returned as they are.
    if (X.empty()) return std::vector<P>(source.begin(), source.end());
    std::vector<P> out((U.size() - p - 1 + X.size()) * layout.group_width() * layout.outer_rows());
    refine_into<P>(p, U, Ub, X, a, b, source, layout, out.data());
    return out;
}

template std::vector<Point3D> refine(std::size_t, std::span<const double>, std::span<const double>,
                                     std::span<const double>, std::size_t, std::size_t, std::span<const Point3D>,
                                     PoleLayout);
template std::vector<HomogeneousPoint> refine(std::size_t, std::span<const double>, std::span<const double>,
                                              std::span<const double>, std::size_t, std::size_t,
                                              std::span<const HomogeneousPoint>, PoleLayout);

std::expected<EditResult, KnotInsertionError> Insertion::apply(const KnotVector& knots, std::span<const Point3D> poles,
                                                               PoleLayout layout) const {
    // Merging relies on finite, sorted values inside the domain, so this check has to pass first.
    if (auto e = check_insertion(knots, values)) return std::unexpected(*e);
    if (values.empty()) return EditResult{knots, {std::vector<Point3D>(poles.begin(), poles.end()), std::nullopt}};
    auto merge = merged_knots(knots, values);
    if (!merge) return std::unexpected(merge.error());
    std::vector<Point3D> out;
    // A periodic row has no fixed end poles to copy, hence its own refinement, which receives the
    // merge with its seam counts instead of two spans.
    if (knots.is_periodic()) {
        out = refine_periodic<Point3D>(knots, *merge, values, poles, layout);
    } else {
        out = refine<Point3D>(knots.degree(), knots.flat(), merge->knots, values, merge->first_span, merge->last_span,
                              poles, layout);
    }
    // Moving the merged knots has to wait until here because the refinement above reads them.
    return EditResult{KnotVector::from_flat(knots.degree(), std::move(merge->knots), knots.is_periodic()),
                      {std::move(out), std::nullopt}};
}

std::expected<EditResult, KnotInsertionError> Insertion::apply_rational(const KnotVector& knots,
                                                                        std::span<const Point3D> poles,
                                                                        std::span<const double> weights,
                                                                        PoleLayout layout) const {
    if (auto e = check_insertion(knots, values)) return std::unexpected(*e);
    const WeightedPoles before(poles, weights);
    if (values.empty()) {
        return EditResult{
            knots,
            {std::vector<Point3D>(poles.begin(), poles.end()), std::vector<double>(weights.begin(), weights.end())}};
    }
    auto merge = merged_knots(knots, values);
    if (!merge) return std::unexpected(merge.error());
    const std::size_t p = knots.degree();
    const std::size_t n = knots.pole_count();
    const std::size_t r = values.size();
    if (knots.is_periodic()) {
        const std::vector<HomogeneousPoint> h = homogeneous_copy(poles, weights);
        std::vector<HomogeneousPoint> out = refine_periodic<HomogeneousPoint>(knots, *merge, values, h, layout);
        KnotVector kv = KnotVector::from_flat(p, std::move(merge->knots), true);
        // The zeros say that no pole is taken over from the source: the refined periodic row is
        // converted in full.
        const EditedRows edited{kv.pole_count(), 0, 0, 0};
        CartesianPoles cp = from_homogeneous(edited, out, before, layout);
        return EditResult{std::move(kv), std::move(cp)};
    }

    // A single row can write straight into its result, avoiding the general buffer and conversion
    // used for surfaces.
    if (layout == PoleLayout::curve()) return insert_into_row(knots, std::move(*merge), values, poles, weights);

    // Only the window lo .. hi - 1 of each row is computed.
    const std::size_t a = merge->first_span;
    const std::size_t b = merge->last_span;
    const std::size_t g = layout.group_width();
    const std::size_t outer = layout.outer_rows();
    const detail::RefineWindow window(p, n, r, a, b);
    const std::size_t lo = window.lo;
    // The buffer holds the windows of all rows, each window.width() groups of g poles.
    const std::size_t need = window.width() * g * outer;
    Scratch<HomogeneousPoint, 128> buffer(need);
    detail::refine_window<HomogeneousPoint>(p, knots.flat(), merge->knots, values, a, b, window, g, outer,
                                            buffer.data(),
                                            [&](std::size_t o, std::size_t j, std::size_t t, HomogeneousPoint* dst) {
                                                // Finds pole j of row o in the flat source; before
                                                // supplies it already in homogeneous form, so only
                                                // the poles that are needed get converted.
                                                const std::size_t from = o * n * g + j * g;
                                                for (std::size_t i = 0; i < t * g; ++i) dst[i] = before[from + i];
                                            });
    // Tells the conversion which poles of each row come unchanged from the source, a - p + 1 in
    // front and n - b behind, and that the buffer starts at position lo. For p = 2, n = 4 and a =
    // b = 2 this keeps 1 and 2 poles.
    const EditedRows edited{n + r, a - p + 1, n - b, lo};
    CartesianPoles cp = from_homogeneous(edited, buffer.span(), before, layout);
    return EditResult{KnotVector::from_flat(p, std::move(merge->knots), false), std::move(cp)};
}

namespace {

// insert_into_block for a periodic curve: the counts decided before the
// block is sized, the rows refined through the unrolled stretch.
std::expected<ShapeBlock, KnotInsertionError> insert_periodic_into_block(const KnotVector& knots,
                                                                         std::span<const Point3D> poles,
                                                                         std::span<const double> weights,
                                                                         std::span<const double> values) {
    MergedKnots m;
    // The number of seam values decides the knot count, so they must be counted before the block
    // can be sized.
    if (auto e = count_merge(knots, values, m)) return std::unexpected(*e);
    ShapeBlock block(merged_size(knots, m), knots.pole_count() + values.size(), !weights.empty());
    if (auto e = merge_into(knots, values, m, Appender{block.knots().data()})) return std::unexpected(*e);
    if (weights.empty()) {
        refine_periodic_into<Point3D>(knots, block.knots(), m, values, poles, PoleLayout::curve(),
                                      block.poles().data());
        return block;
    }
    // The homogeneous copies are temporary: the refined row is divided by its weights only when it
    // is written to the block.
    Scratch<HomogeneousPoint, 64> h(poles.size());
    WeightedPoles(poles, weights).copy_to(0, h.span());
    Scratch<HomogeneousPoint, 64> refined(block.poles().size());
    refine_periodic_into<HomogeneousPoint>(knots, block.knots(), m, values, h.span(), PoleLayout::curve(),
                                           refined.data());
    write_rational_row(refined.span(), 0, refined.size(), 0, 0, poles, weights, block.poles().data(),
                       block.weights().data());
    return block;
}

}  // namespace

std::expected<ShapeBlock, KnotInsertionError> insert_into_block(const KnotVector& knots, std::span<const Point3D> poles,
                                                                std::span<const double> weights,
                                                                std::span<const double> values) {
    // An empty list is a caller's mistake here, unlike in Insertion::apply, which returns a copy.
    if (values.empty()) throw InternalFailure("insert_into_block: no values");
    if (auto e = check_insertion(knots, values)) return std::unexpected(*e);
    if (knots.is_periodic()) return insert_periodic_into_block(knots, poles, weights, values);
    const std::span<const double> U = knots.flat();
    const std::size_t r = values.size();
    ShapeBlock block(U.size() + r, knots.pole_count() + r, !weights.empty());
    MergedKnots m;
    // An open vector has no seam, so setting end to r is all the counting required, and the block
    // size is simply r more knots and poles.
    m.end = r;
    // The merge writes directly into the block's knots, which the refinement below then reads. On
    // an error the partly filled block is discarded.
    if (auto e = merge_into(knots, values, m, Appender{block.knots().data()})) return std::unexpected(*e);
    if (weights.empty()) {
        refine_into<Point3D>(knots.degree(), U, block.knots(), values, m.first_span, m.last_span, poles,
                             PoleLayout::curve(), block.poles().data());
    } else {
        insert_into_row(knots, block.knots(), m, values, poles, weights, block.poles().data(), block.weights().data());
    }
    return block;
}

}  // namespace tavrilon::editing
