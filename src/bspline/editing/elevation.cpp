/*
 * Raises the degree of one direction of a B-spline by a given amount. The member functions return
 * vectors and the free function at the end fills a single block, but both hand a nonzero amount to
 * elevate_rows, which works row by row. There sweep cuts a row into Bezier segments, raise
 * multiplies each by one shared matrix, and join merges the result with the groups already
 * written. Rational poles take the same path as weighted homogeneous points. The elevated knots
 * must be complete before a sweep starts, because join reads them to remove surplus knots.
 */
#include "bspline/editing/elevation.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "bspline/editing/bezier_walker.hpp"
#include "bspline/editing/scratch.hpp"

namespace tavrilon::editing {

namespace {

// The raised segment's groups E[i0 .. i0 + count - 1] into out.
// Width is std::size_t, or a compile-time 1 for a single row.
template <class P, class Width>
void raise(P* out, const P* A, std::span<const double> M, std::size_t p, std::size_t t, std::size_t i0,
           std::size_t count, Width g) {
    for (std::size_t j = 0; j < count; ++j) {
        const std::size_t i = i0 + j;
        // Row i of the matrix is nonzero only for columns max(0, i - t) to min(i, p), so only
        // those are summed. With p = 2 and t = 1, row 0 uses A[0] alone, row 1 uses A[0] and A[1],
        // and row 3 uses A[2] alone, which carries the segment's end poles over unchanged.
        const std::size_t lo = i > t ? i - t : 0;
        const std::size_t hi = i < p ? i : p;
        const double* row = M.data() + i * (p + 1);
        for (std::size_t e = 0; e < g; ++e) {
            // For i up to p + t the band has at least one column, so the sum can start from its
            // first term rather than from a zero pole.
            P acc = scaled(row[lo], A[lo * g + e]);
            for (std::size_t k = lo + 1; k <= hi; ++k) add_scaled(acc, row[k], A[k * g + e]);
            out[j * g + e] = acc;
        }
    }
}

// Work lists of one sweep: the segment A, the leftovers B and the two sides
// C and D of a junction, p + 1 groups each.
template <class P>
struct SweepWork {
    // One allocation is split into the four lists; the pointers refer into this buffer and are
    // valid only as long as it is. That is why the object is passed on by reference.
    Scratch<P, 4 * 8> buffer;
    P* A;
    P* B;
    P* C;
    P* D;
    SweepWork(std::size_t p, std::size_t g) : buffer(4 * (p + 1) * g) {
        std::fill_n(buffer.data(), buffer.size(), P{});
        A = buffer.data();
        B = A + (p + 1) * g;
        C = B + (p + 1) * g;
        D = C + (p + 1) * g;
    }
};

// Joins the raised segment A of [ua, ub] to the row written up to group b,
// removing oldr copies of ua.
template <class P, class Width>
void join(P* out, std::size_t b, std::span<const double> Ue, std::size_t oldr, double ua, double ub, SweepWork<P>& w,
          std::span<const double> M, std::size_t p, std::size_t t, Width g) {
    // On entry b + 1 is the index in Ue of the first copy of ua. The knots ui read below all lie
    // before it, so ui < ua < ub and neither alpha nor 1 - alpha is zero. For p = 2, t = 1 and
    // knots 0 0 0 1 2 2 2, the first junction has b = 3 and Ue[4] = 1.
    const std::size_t q = p + t;
    P* C = w.C;
    P* D = w.D;
    if (oldr >= 2) {
        // The removal is worked from both sides towards the middle: h steps on the groups already
        // written (C) and h on the new segment (D). For oldr = 3 this gives h = 1 and c = 2.
        const std::size_t h = oldr / 2;
        const std::size_t c = oldr - h;
        for (std::size_t j = 0; j <= h; ++j) {
            // C takes the written groups in reverse, C[0] being the one nearest the junction and
            // C[h] the group b - oldr. They are copied because the last loop overwrites part of
            // the same range in out.
            for (std::size_t e = 0; e < g; ++e) C[j * g + e] = out[(b - oldr + h - j) * g + e];
        }
        for (std::size_t k = 1; k <= h; ++k) {
            // m must ascend: C[m] has to hold the previous round's value when C[m - 1] is formed
            // from it. Each round leaves one entry fewer that is current.
            for (std::size_t m = 1; m <= h - k + 1; ++m) {
                const double ui = Ue[b - oldr + h - m + 1];
                const double alpha = (ua - ui) / (ub - ui);
                const double c1 = 1.0 / alpha;
                const double c2 = -((1.0 - alpha) / alpha);
                for (std::size_t e = 0; e < g; ++e)
                    C[(m - 1) * g + e] = blend(c1, C[(m - 1) * g + e], c2, C[m * g + e]);
            }
        }
        // D holds raised groups c to oldr of the new segment. They lie close to the junction and
        // are needed only for the removal; the final raise starts at group oldr.
        raise(D, w.A, M, p, t, c, h + 1, g);
        for (std::size_t k = 1; k <= h; ++k) {
            const double ui = Ue[b + 1 - k];
            const double alpha = (ua - ui) / (ub - ui);
            const double c1 = 1.0 / (1.0 - alpha);
            const double c2 = -(alpha / (1.0 - alpha));
            // As with C, ascending j reads D[j + 1] before this round changes it.
            for (std::size_t j = 0; j + k <= h; ++j) {
                for (std::size_t e = 0; e < g; ++e) D[j * g + e] = blend(c1, D[j * g + e], c2, D[(j + 1) * g + e]);
            }
        }
        // Fills the oldr - 1 groups before b: those nearest b from D, the farther ones from C. An
        // even oldr has one group that both sides reach, and it takes their mean: for oldr = 4, i
        // = 1 uses D[1], i = 2 the mean of D[0] and C[0], and i = 3 uses C[1]. An odd oldr has no
        // such middle group.
        for (std::size_t i = 1; i < oldr; ++i) {
            for (std::size_t e = 0; e < g; ++e) {
                P& dst = out[(b - i) * g + e];
                if (i < c) {
                    dst = D[(h - i) * g + e];
                } else if (i > h) {
                    dst = C[(i - c) * g + e];
                } else {
                    dst = blend(0.5, D[e], 0.5, C[e]);
                }
            }
        }
    }
    // Group 0 of the raised segment is never written. With oldr = 0 it equals the group already at
    // b, so writing goes on at b + 1 with group 1; with oldr = 1 group 1 replaces the group at b;
    // beyond that, group oldr lands on b.
    const std::size_t from = oldr > 1 ? oldr : 1;
    raise(out + (b - oldr + from) * g, w.A, M, p, t, from, q + 1 - from, g);
}

// One row of n groups G elevated into out (all groups of the elevated knots);
// `w` is the work of any earlier row, overwritten.
template <class P, class Width>
void sweep(std::size_t p, std::size_t t, std::span<const double> U, std::span<const double> Ue,
           std::span<const double> M, const P* G, std::size_t n, P* out, Width g, SweepWork<P>& w) {
    const std::size_t q = p + t;
    // Moves s to the last copy of the domain's start knot, so that U[s] to U[s + 1] is the first
    // span with a length. Its poles are G[s - p] to G[s].
    std::size_t s = p;
    while (U[s + 1] <= U[p]) ++s;
    for (std::size_t j = 0; j < (p + 1) * g; ++j) w.A[j] = G[(s - p) * g + j];
    // The loop below inserts knots only at the right end of a span, so A must already be in Bezier
    // form at its left end. An unclamped start has to be brought into that form here, from the 2p
    // knots around the span.
    clamp_start(p, U.subspan(s - p + 1, 2 * p), w.A, w.B, g);
    std::size_t a = s;
    std::size_t written = 0;
    std::size_t prev_mul = 0;
    std::array<double, MAX_KNOT_COPIES> alpha{};
    for (bool first = true;; first = false) {
        const double ua = U[a];
        const double ub = U[a + 1];
        std::size_t mul = 1;
        if (p > 1) {
            // Counts the copies of ub, at most p, since a Bezier end needs no more. A clamped end
            // with p + 1 copies therefore gives p and needs no insertion. For p = 1 the capped
            // count could only be 1 and is not taken.
            mul = 0;
            while (mul < p && a + 1 + mul < U.size() && U[a + 1 + mul] == ub) ++mul;
        }
        const std::size_t r = p - mul;
        if (r > 0) {
            // The ratios are fixed before the insertions start. Index m begins at mul, so U[a + m
            // + 1] lies past the copies of ub and the divisor is not zero.
            for (std::size_t m = mul; m < p; ++m) alpha[m] = (ub - ua) / (U[a + m + 1] - ua);
            for (std::size_t j = 1; j <= r; ++j) {
                // Inserts ub once more per round of j. k runs downwards so that A[k - 1] still
                // holds the value from before this round.
                for (std::size_t k = p; k >= mul + j; --k) {
                    const double al = alpha[k - j];
                    const double be = 1.0 - al;
                    for (std::size_t e = 0; e < g; ++e)
                        w.A[k * g + e] = blend(al, w.A[k * g + e], be, w.A[(k - 1) * g + e]);
                }
                // The last pole after each insertion belongs to the next segment as well. Filling
                // B from the back puts these in order, with B[0] as the junction point itself.
                for (std::size_t e = 0; e < g; ++e) w.B[(r - j) * g + e] = w.A[p * g + e];
            }
        }
        if (first) {
            raise(out, w.A, M, p, t, 0, q + 1, g);
            written = q + 1;
        } else {
            // The raised segments meet with p + t copies of ua, while the result wants prev_mul +
            // t, so p - prev_mul copies are surplus. With p = 2, t = 1 and knots 0 0 0 1 2 2 2,
            // the first segment writes 4 groups and the second adds 3 - 1 = 2. That makes 6,
            // matching 10 elevated knots less 4.
            const std::size_t oldr = p - prev_mul;
            join(out, written - 1, Ue, oldr, ua, ub, w, M, p, t, g);
            written += q - oldr;
        }
        // Stops at the end of the domain. The second test also keeps the refill below within G,
        // whose highest group read is a + mul.
        if (ub == U[n] || a + mul >= n) return;
        // The next segment starts with the r leftovers and takes its other mul + 1 poles from G,
        // beginning at the old a. This must run before a moves on.
        for (std::size_t j = 0; j < r * g; ++j) w.A[j] = w.B[j];
        for (std::size_t j = 0; j < (p - r + 1) * g; ++j) w.A[r * g + j] = G[a * g + j];
        a += mul;
        prev_mul = mul;
    }
}

// The elevated rows of every row of `source` (homogeneous or plain), whole
// rows in the source layout, written to out; `elevated` holds the result's
// flat knots and nn positions per row, `unrolled` the stretch of a periodic
// direction.
template <class P>
void elevate_rows(const KnotVector& knots, std::span<const double> elevated, std::size_t nn,
                  const StretchView* unrolled, std::size_t amount, std::span<const P> source, PoleLayout layout,
                  P* out) {
    const std::size_t p = knots.degree();
    const std::size_t t = amount;
    const std::size_t q = p + t;
    Scratch<double, 8 * 16> M((p + 1) * (q + 1));
    // elevation_matrix writes the band only, so the rest has to be zeroed beforehand. One matrix
    // serves every row, as it depends on p and t but not on the knots.
    std::fill_n(M.data(), M.size(), 0.0);
    elevation_matrix(p, t, M.span());
    const std::size_t g = layout.group_width();
    const std::size_t outer = layout.outer_rows();
    const std::size_t n = knots.pole_count();
    // Work shared by all rows: nothing is allocated per row.
    SweepWork<P> w(p, g);
    Scratch<P, 64> gathered(unrolled ? unrolled->pole_count * g : 0);
    Scratch<P, 128> work(unrolled ? unrolled->elevated_poles * g : 0);
    std::fill_n(gathered.data(), gathered.size(), P{});
    std::fill_n(work.data(), work.size(), P{});
    for (std::size_t o = 0; o < outer; ++o) {
        const P* row = source.data() + o * n * g;
        P* dst = out + o * nn * g;
        if (!unrolled) {
            if (g == 1) {
                // Passing the width as a type lets the loops over e have a constant bound of 1,
                // which suits plain curves.
                const std::integral_constant<std::size_t, 1> one;
                sweep(p, t, knots.flat(), elevated, M.span(), row, n, dst, one, w);
            } else {
                sweep(p, t, knots.flat(), elevated, M.span(), row, n, dst, g, w);
            }
            continue;
        }
        const StretchView& u = *unrolled;
        if (u.flat.empty()) {
            std::fill_n(dst, nn * g, nan_pole<P>());
            continue;
        }
        const auto nn_signed = static_cast<std::ptrdiff_t>(n);
        for (std::size_t i = 0; i < u.pole_count; ++i) {
            // The remainder keeps the sign of its left operand, so negative indices need the
            // correction: with n = 5, index -2 gives -2 and then 3.
            std::ptrdiff_t j = (u.first_pole + static_cast<std::ptrdiff_t>(i)) % nn_signed;
            if (j < 0) j += nn_signed;
            for (std::size_t e = 0; e < g; ++e) gathered[i * g + e] = row[static_cast<std::size_t>(j) * g + e];
        }
        sweep(p, t, u.flat, u.elevated, M.span(), gathered.data(), u.pole_count, work.data(), g, w);
        // The elevated stretch is longer than a period; the result is the nn poles starting at
        // offset.
        for (std::size_t j = 0; j < nn * g; ++j) dst[j] = work[u.offset * g + j];
    }
}

ElevationPlan plan_for(const KnotVector& knots, std::size_t amount) {
    return knots.is_periodic() ? periodic_plan(knots, amount) : clamped_plan(knots.flat(), knots.degree(), amount);
}

// The sweep's view of a plan's stretch (nothing for an open plan).
std::optional<StretchView> view_of(const ElevationPlan& plan) {
    // The view borrows from the plan, so the plan has to outlive it and its stretch must not be
    // moved or changed while rows are being elevated.
    if (!plan.unrolled) return std::nullopt;
    const Unrolled& u = *plan.unrolled;
    return StretchView{u.flat, u.elevated.flat(), u.elevated.pole_count(), u.first_pole, u.pole_count, u.offset};
}

}  // namespace

std::expected<EditResult, DegreeElevationError> Elevation::apply(const KnotVector& knots,
                                                                 std::span<const Point3D> poles,
                                                                 PoleLayout layout) const {
    // Comparing with the difference avoids forming degree + amount, which could wrap for a huge
    // amount.
    if (amount > MAX_BSPLINE_DEGREE - knots.degree()) return std::unexpected(DegreeElevationError::DegreeTooHigh);
    if (amount == 0) return EditResult{knots, {std::vector<Point3D>(poles.begin(), poles.end()), std::nullopt}};
    ElevationPlan plan = plan_for(knots, amount);
    std::vector<Point3D> out(layout.outer_rows() * plan.knots.pole_count() * layout.group_width());
    const std::optional<StretchView> view = view_of(plan);
    const StretchView* unrolled = view ? &*view : nullptr;
    elevate_rows<Point3D>(knots, plan.knots.flat(), plan.knots.pole_count(), unrolled, amount, poles, layout,
                          out.data());
    // The plan's knots may be moved out only now, since elevate_rows was reading them through a
    // span.
    return EditResult{std::move(plan.knots), {std::move(out), std::nullopt}};
}

std::expected<EditResult, DegreeElevationError> Elevation::apply_rational(const KnotVector& knots,
                                                                          std::span<const Point3D> poles,
                                                                          std::span<const double> weights,
                                                                          PoleLayout layout) const {
    if (amount > MAX_BSPLINE_DEGREE - knots.degree()) return std::unexpected(DegreeElevationError::DegreeTooHigh);
    if (amount == 0) {
        return EditResult{
            knots,
            {std::vector<Point3D>(poles.begin(), poles.end()), std::vector<double>(weights.begin(), weights.end())}};
    }
    ElevationPlan plan = plan_for(knots, amount);
    // The source is kept at hand because the ends counted in kept_front and kept_back are to match
    // it exactly. Multiplying by a weight and dividing again could change the last bit.
    const WeightedPoles before(poles, weights);
    Scratch<HomogeneousPoint, 64> h(poles.size());
    before.copy_to(0, h.span());
    Scratch<HomogeneousPoint, 128> out(layout.outer_rows() * plan.knots.pole_count() * layout.group_width());
    std::fill_n(out.data(), out.size(), HomogeneousPoint{});
    const std::optional<StretchView> view = view_of(plan);
    const StretchView* unrolled = view ? &*view : nullptr;
    elevate_rows<HomogeneousPoint>(knots, plan.knots.flat(), plan.knots.pole_count(), unrolled, amount, h.span(),
                                   layout, out.data());
    const EditedRows edited{plan.knots.pole_count(), plan.kept_front, plan.kept_back, 0};
    CartesianPoles cp = from_homogeneous(edited, out.span(), before, layout);
    return EditResult{std::move(plan.knots), std::move(cp)};
}

namespace {

// The poles (and weights) of a curve elevated into `block`, whose knots
// already hold the elevated flat knots.
void elevate_poles_into(const KnotVector& knots, const StretchView* unrolled, std::size_t amount,
                        std::span<const Point3D> poles, std::span<const double> weights, std::size_t kept_front,
                        std::size_t kept_back, ShapeBlock& block) {
    const PoleLayout row = PoleLayout::curve();
    // Empty weights mean a plain curve, which can be elevated directly into the block without any
    // intermediate storage.
    if (weights.empty()) {
        elevate_rows<Point3D>(knots, block.knots(), block.poles().size(), unrolled, amount, poles, row,
                              block.poles().data());
        return;
    }
    Scratch<HomogeneousPoint, 64> h(poles.size());
    WeightedPoles(poles, weights).copy_to(0, h.span());
    Scratch<HomogeneousPoint, 128> out(block.poles().size());
    std::fill_n(out.data(), out.size(), HomogeneousPoint{});
    elevate_rows<HomogeneousPoint>(knots, block.knots(), block.poles().size(), unrolled, amount, h.span(), row,
                                   out.data());
    write_rational_row(out.span(), 0, out.size(), kept_front, kept_back, poles, weights, block.poles().data(),
                       block.weights().data());
}

// elevate_into_block for a periodic curve: the knots of periodic_plan
// written into the block, its stretch held in work arrays.
ShapeBlock elevate_periodic_into_block(const KnotVector& knots, std::span<const Point3D> poles,
                                       std::span<const double> weights, std::size_t amount) {
    const std::size_t p = knots.degree();
    const KnotVector::Distinct& dk = knots.distinct();
    // Every distinct knot gains amount copies, and the pole count is the knot count less the
    // copies of the last knot. For simple knots 0 1 2 3 and amount 1 this gives 8 knots and 8 - 2
    // = 6 poles, up from 3.
    const std::size_t count = knots.flat().size() + amount * dk.knots.size();
    ShapeBlock block(count, count - (dk.multiplicities.back() + amount), !weights.empty());
    double* flat = block.knots().data();
    for (std::size_t i = 0; i < dk.knots.size(); ++i) {
        flat = std::fill_n(flat, dk.multiplicities[i] + amount, dk.knots[i]);
    }
    StretchView view;
    if (!has_finite_period(knots)) {
        // No stretch to unroll: the rows come out NaN (see has_finite_period).
        elevate_poles_into(knots, &view, amount, poles, weights, 0, 0, block);
        return block;
    }
    const StretchShape shape = stretch_shape(knots, amount);
    Scratch<double, 64> stretch(shape.knot_count);
    stretch_knots(knots, shape, stretch.data());
    // The size comes from the same walk that clamped_knots makes next, so the array fits exactly
    // what is written through out.
    Scratch<double, 128> elevated(clamped_size(stretch.span(), p, amount));
    double* out = elevated.data();
    clamped_knots(stretch.span(), p, amount, [&](std::size_t copies, double v) { out = std::fill_n(out, copies, v); });
    view.flat = stretch.span();
    view.elevated = elevated.span();
    view.elevated_poles = elevated.size() - (p + amount) - 1;
    view.first_pole = shape.first_pole;
    view.pole_count = shape.pole_count;
    view.offset = shape.offset;
    elevate_poles_into(knots, &view, amount, poles, weights, 0, 0, block);
    return block;
}

}  // namespace

std::expected<ShapeBlock, DegreeElevationError> elevate_into_block(const KnotVector& knots,
                                                                   std::span<const Point3D> poles,
                                                                   std::span<const double> weights,
                                                                   std::size_t amount) {
    if (amount > MAX_BSPLINE_DEGREE - knots.degree()) return std::unexpected(DegreeElevationError::DegreeTooHigh);
    const bool rational = !weights.empty();
    const std::span<const double> flat = knots.flat();
    if (amount == 0) {
        ShapeBlock block(flat.size(), poles.size(), rational);
        std::copy(flat.begin(), flat.end(), block.knots().begin());
        std::copy(poles.begin(), poles.end(), block.poles().begin());
        std::copy(weights.begin(), weights.end(), block.weights().begin());
        return block;
    }
    if (knots.is_periodic()) return elevate_periodic_into_block(knots, poles, weights, amount);
    const std::size_t p = knots.degree();
    const std::size_t size = clamped_size(flat, p, amount);
    ShapeBlock block(size, size - (p + amount) - 1, rational);
    double* out = block.knots().data();
    clamped_knots(flat, p, amount, [&](std::size_t copies, double v) { out = std::fill_n(out, copies, v); });
    // The knots must already be in the block here, as the sweep takes its elevated knots from it.
    elevate_poles_into(knots, nullptr, amount, poles, weights, kept_front(flat, p), kept_back(flat, p), block);
    return block;
}

}  // namespace tavrilon::editing
