/*
 * Removes listed knots one copy at a time from a curve or grid, as long as a running bound on the
 * shape's movement stays within the allowed deviation. Both entry points go through removed_with,
 * which loads the knots and poles into a Removal, offers it the values in order and hands the
 * outcome to a builder for separate vectors or one block. An offer finds the copy, solves for the
 * replacement poles, bounds the error and commits when these tests pass; a refusal leaves knots
 * and poles as they were. Neither entry point runs check_removal, so the values are expected to
 * have passed it.
 */
#include "bspline/editing/removal.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "bspline/editing/scratch.hpp"
#include "bspline/extended_knots.hpp"
#include "math/floor_division.hpp"
#include "values/fp.hpp"

namespace tavrilon::editing {

namespace {

using Index = std::int64_t;

// NaN is the one value that differs from itself. It has to be looked for explicitly because the
// maxima and minima taken below ignore it.
inline bool has_nan(const Point3D& q) { return q.x != q.x || q.y != q.y || q.z != q.z; }
inline bool has_nan(const HomogeneousPoint& q) { return q[0] != q[0] || q[1] != q[1] || q[2] != q[2] || q[3] != q[3]; }

// Work rows and knots: a scratch array with a running length, so that a
// removal from a curve of ordinary size allocates nothing for them.
template <class P, std::size_t N>
class WorkRows {
public:
    explicit WorkRows(std::size_t size) : buffer_(size), size_(size) {}
    P& operator[](std::size_t i) noexcept { return buffer_[i]; }
    const P& operator[](std::size_t i) const noexcept { return buffer_[i]; }
    P* data() noexcept { return buffer_.data(); }
    P* begin() noexcept { return buffer_.data(); }
    P* end() noexcept { return buffer_.data() + size_; }
    const P* begin() const noexcept { return buffer_.data(); }
    const P* end() const noexcept { return buffer_.data() + size_; }
    std::size_t size() const noexcept { return size_; }
    // Shrinks (the rows never grow).
    void resize(std::size_t size) noexcept { size_ = size < size_ ? size : size_; }
    // The values have to fit the size the buffer was built with; nothing is checked or reallocated
    // here.
    void assign_from(std::span<const P> values) noexcept {
        std::copy(values.begin(), values.end(), buffer_.data());
        size_ = values.size();
    }
    // Removes entry i.
    void erase(std::size_t i) noexcept {
        // std::copy allows this overlap because the entries move towards the front; i has to be
        // below size_.
        std::copy(buffer_.data() + i + 1, buffer_.data() + size_, buffer_.data() + i);
        --size_;
    }
    std::span<const P> span() const noexcept { return {buffer_.data(), size_}; }

private:
    Scratch<P, N> buffer_;
    std::size_t size_;
};

constexpr std::size_t SMALL_KNOTS = 96;
constexpr std::size_t SMALL_POLES = 64;

template <class P>
class Removal {
public:
    static constexpr bool homogeneous = std::is_same_v<P, HomogeneousPoint>;

    using Rows = WorkRows<P, SMALL_POLES>;

    // `source` is the plain poles, or WeightedPoles for homogeneous rows.
    template <class Source>
    Removal(const KnotVector& kv, const Source& source, PoleLayout layout, double max_deviation)
        : knots_(kv.flat().size()),
          poles_(source.size()),
          p_(static_cast<Index>(kv.degree())),
          n_(static_cast<Index>(kv.pole_count())),
          m0_(static_cast<Index>(kv.first_multiplicity())),
          periodic_(kv.is_periodic()),
          a_(kv.domain().start),
          b_(kv.domain().end),
          outer_(layout.outer_rows()),
          g_(layout.group_width()),
          rows_(layout.rows),
          max_deviation_(max_deviation),
          temp_((kv.degree() + 2) * layout.rows),
          delta_(layout.rows) {
        std::fill_n(temp_.data(), temp_.size(), P{});
        std::fill_n(delta_.data(), delta_.size(), P{});
        std::copy(kv.flat().begin(), kv.flat().end(), knots_.data());
        // Rational poles are held as (wx, wy, wz, w), in which removal is as linear as it is for
        // plain poles.
        if constexpr (homogeneous) {
            source.copy_to(0, std::span<P>(poles_.data(), poles_.size()));
        } else {
            std::copy(source.begin(), source.end(), poles_.data());
        }
    }

    // One listed value; `last` tells whether it ends the list.
    void offer(double v, bool last) {
        // Nothing has changed since the last refusal, so a repeat would fail again: with {1, 1, 2}
        // and the first 1 refused, the second is skipped. While previous_rejected_ is NaN it
        // compares equal to no value and nothing is skipped.
        if (v == previous_rejected_) return;
        if (!attempt(v, last)) previous_rejected_ = v;
    }

    std::size_t count() const noexcept { return count_; }
    std::span<const double> knots() const noexcept { return knots_.span(); }
    std::span<const P> poles() const noexcept { return poles_.span(); }
    Index pole_count() const noexcept { return n_; }
    Index lo() const noexcept { return lo_; }
    Index hi() const noexcept { return hi_; }

private:
    // Periodic indices may be negative or run past the stored end; they are unrolled with n_ knots
    // to a period. This relies on n_ = knots_.size() - m0_, which commit preserves.
    double U(Index i) const {
        if (!periodic_) return knots_[static_cast<std::size_t>(i)];
        return periodic_knot(knots_.span(), n_, b_ - a_, i);
    }
    // Turns the index of a pole, counted by the knot its support starts at, into its stored
    // column. With p = 3, m0 = 1 and n = 4, the pole starting at knot -3 is in column 0.
    Index position(Index i) const { return periodic_ ? floor_mod(i + p_ + 1 - m0_, n_) : i; }
    const P& pole(std::size_t o, Index i, std::size_t e) const {
        return poles_[(o * static_cast<std::size_t>(n_) + static_cast<std::size_t>(position(i))) * g_ + e];
    }
    // Slots 0 and ps + 1 hold the neighbours that stay, slots 1 .. ps the new poles.
    P& temp(std::size_t o, Index k, std::size_t e) {
        return temp_[(o * static_cast<std::size_t>(p_ + 2) + static_cast<std::size_t>(k)) * g_ + e];
    }

    // A copy of knot v to remove: its index and multiplicity s, the poles the
    // removal replaces (first..last_i) and the halves of the two-sided pass
    // over the p - s new poles.
    struct Step {
        // Example: p = 3 and knots {0, 0, 0, 0, 1, 2, 2, 2, 2} with v = 1 give index 4, s = 1,
        // first = 1, last_i = 3, ps = 2, h = 1 and odd = 0, so poles 1 .. 3 are replaced by two
        // new ones.
        double v = 0.0;
        Index index = 0;
        Index s = 0;
        Index first = 0;
        Index last_i = 0;
        Index ps = 0;
        Index h = 0;
        Index odd = 0;
    };

    // The insertion ratios of v over the step and the factor between the two
    // passes' difference and the deviation at the middle (1 for an even count).
    struct Ratios {
        // Filled for 0 .. ps, which is at most p entries since locate refuses s = 0.
        std::array<double, MAX_KNOT_COPIES> alpha{};
        double f = 1.0;
    };

    // The order matters: eliminate fills temp_ and delta_, from which the bound is taken, and
    // accept comes after the other tests because on success it has already charged the error to
    // the intervals. commit then has to follow.
    bool attempt(double v, bool last) {
        Step step;
        if (!locate(v, step)) return false;
        const Ratios ratios = ratios_of(step);
        if (!eliminate(step, ratios.alpha)) return false;
        double bound = 0.0;
        if (!deviation_bound(step, ratios.f, bound) || !accept(step, bound, last)) return false;
        commit(step.first, step.last_i, step.index, step.ps);
        return true;
    }

    // Finds the copy to remove; false when v is not a knot or cannot be
    // removed from a periodic vector.
    bool locate(double v, Step& step) const {
        const Index len = static_cast<Index>(knots_.size());
        Index index = 0;
        Index s = 0;
        if (periodic_ && (v == a_ || v == b_)) {
            // Both ends of the period name the seam knot, which sits at
            // index 0; its insertion ratios are those of a.
            v = a_;
            s = m0_;
            // One seam copy has to stay, since it marks the ends of the period.
            if (m0_ <= 1) return false;
        } else {
            // The search runs on the current knots, so when earlier steps have used up the copies
            // of v, a further repeat in the list is refused here or at s == 0.
            index = static_cast<Index>(std::lower_bound(knots_.begin(), knots_.end(), v) - knots_.begin());
            if (index == len) return false;
            while (index + s < len && knots_[static_cast<std::size_t>(index + s)] == v) ++s;
            if (s == 0) return false;
        }
        // The p - s new poles and at least one kept neighbour have to fit among the n_ - 1 poles
        // that remain. For p = 3 and s = 1 this asks for n_ >= 4.
        if (periodic_ && n_ < p_ - s + 2) return false;
        const Index r = index + s - 1;
        const Index ps = p_ - s;
        // r is the last copy of v, so r - s is the knot just before the first copy. The p - s + 1
        // poles from r - p up to there give way to p - s.
        step = Step{v, index, s, r - p_, r - s, ps, ps / 2, ps % 2};
        return true;
    }

    Ratios ratios_of(const Step& st) const {
        Ratios r;
        for (Index k = 0; k <= st.ps; ++k) {
            const double lo = U(st.first + k);
            // first + k stays below the first copy of v and first + k + p + 1 lies beyond the last
            // one, so the ratio is strictly between 0 and 1 up to rounding, and eliminate can
            // divide by it and by its complement. In the example of Step the ratios are all (1 -
            // 0) / (2 - 0) = 0.5.
            r.alpha[static_cast<std::size_t>(k)] = (st.v - lo) / (U(st.first + k + p_ + 1) - lo);
        }
        if (st.odd) {
            // With an odd count both passes reach the middle pole, and f is the share of their
            // difference left on either of the two old poles there. For p = 2 on uniform knots ai
            // = 2/3 and aj = 1/3, giving f = (4/9) / (4/3) = 1/3.
            const double ai = r.alpha[static_cast<std::size_t>(st.h)];
            const double aj = r.alpha[static_cast<std::size_t>(st.h + 1)];
            r.f = ai * (1.0 - aj) / (1.0 + ai - aj);
        }
        return r;
    }

    // The two-sided pass: the new poles from both ends into temp, and in
    // delta, per row entry, the difference the two passes leave at the middle.
    // False when a new homogeneous pole has no positive weight.
    bool eliminate(const Step& st, const std::array<double, MAX_KNOT_COPIES>& alpha) {
        const Index first = st.first;
        const Index last_i = st.last_i;
        const Index ps = st.ps;
        const Index h = st.h;
        for (std::size_t o = 0; o < outer_; ++o) {
            for (std::size_t e = 0; e < g_; ++e) {
                // The neighbours just outside the replaced range do not move and are the starting
                // values of the two passes.
                temp(o, 0, e) = pole(o, first - 1, e);
                temp(o, ps + 1, e) = pole(o, last_i + 1, e);
                for (Index k = 0; k < h; ++k) {
                    // Inserting v again would give old pole first + k as ak * temp(k + 1) + (1 -
                    // ak) * temp(k); this solves for temp(k + 1). With ak = 0.5, an old pole of 3
                    // and temp(k) = 1 the new pole is 2 * 3 - 1 = 5.
                    const double ak = alpha[static_cast<std::size_t>(k)];
                    const double ra = 1.0 / ak;
                    temp(o, k + 1, e) = blend(ra, pole(o, first + k, e), -((1.0 - ak) * ra), temp(o, k, e));
                    // The same equation for old pole last_i - k, solved for its lower neighbour,
                    // so that this pass works inward from the far end. Meeting in the middle keeps
                    // both chains of extrapolation short.
                    const double bk = alpha[static_cast<std::size_t>(ps - k)];
                    const double rb = 1.0 / (1.0 - bk);
                    temp(o, ps - k, e) = blend(rb, pole(o, last_i - k, e), -(bk * rb), temp(o, ps - k + 1, e));
                }
                P& d = delta_[o * g_ + e];
                if (st.odd) {
                    // Both passes give a value for the middle pole. The weight lambda leaves
                    // errors of equal size, f times the difference, on old poles first + h and
                    // first + h + 1.
                    const double ai = alpha[static_cast<std::size_t>(h)];
                    const double aj = alpha[static_cast<std::size_t>(h + 1)];
                    const double ri = 1.0 / ai;
                    const double rj = 1.0 / (1.0 - aj);
                    const P left = blend(ri, pole(o, first + h, e), -((1.0 - ai) * ri), temp(o, h, e));
                    const P right = blend(rj, pole(o, first + h + 1, e), -(aj * rj), temp(o, h + 2, e));
                    const double lambda = ai / (1.0 + ai - aj);
                    temp(o, h + 1, e) = blend(lambda, left, 1.0 - lambda, right);
                    d = blend(1.0, left, -1.0, right);
                } else {
                    // With an even count the new poles are already settled and one old pole is
                    // left over; its distance from what reinsertion would give is the error. For s
                    // = p no new pole is made, and the dropped pole is compared with a point on
                    // the line between its neighbours.
                    const double ah = alpha[static_cast<std::size_t>(h)];
                    const P back = blend(ah, temp(o, h + 1, e), 1.0 - ah, temp(o, h, e));
                    d = blend(1.0, pole(o, first + h, e), -1.0, back);
                }
            }
            if constexpr (homogeneous) {
                for (Index k = 1; k <= ps; ++k) {
                    for (std::size_t e = 0; e < g_; ++e) {
                        // The negated comparison refuses a NaN weight as well.
                        if (!(temp(o, k, e)[3] > 0.0)) return false;
                    }
                }
            }
        }
        return true;
    }

    // A guaranteed bound of the distance the removal moves the shape by, from
    // the middle differences; false when it is not finite or, with weights,
    // beyond the allowed deviation.
    bool deviation_bound(const Step& st, double f, double& bound) const {
        if constexpr (!homogeneous) {
            double m = 0.0;
            for (const Point3D& d : delta_.span()) {
                if (has_nan(d)) return false;
                m = max_ignoring_nan(m, d.x * d.x + d.y * d.y + d.z * d.z);
            }
            // Squaring can overflow even for finite differences, and an infinite bound is of no
            // use.
            if (!is_finite(m)) return false;
            bound = f * std::sqrt(m);
            return true;
        } else {
            return homogeneous_bound(st, f, bound);
        }
    }

    // With weights: the homogeneous differences measured from the pole at the
    // middle, then turned into a Cartesian bound over the poles the removal's
    // intervals see, using their smallest weight.
    bool homogeneous_bound(const Step& st, double f, double& out) const {
        const Index first = st.first;
        const Index h = st.h;
        // Differences and poles are measured from this pole, so the bound does not grow with the
        // shape's distance from the origin.
        const HomogeneousPoint& ref = pole(0, first + h, 0);
        const double wr = ref[3];
        const double rx = ref[0] / wr;
        const double ry = ref[1] / wr;
        const double rz = ref[2] / wr;
        double m = 0.0;
        for (const HomogeneousPoint& d : delta_.span()) {
            if (has_nan(d)) return false;
            const double dx = d[0] - rx * d[3];
            const double dy = d[1] - ry * d[3];
            const double dz = d[2] - rz * d[3];
            m = max_ignoring_nan(m, dx * dx + dy * dy + dz * dz + d[3] * d[3]);
        }
        const double dd = f * std::sqrt(m);
        // dd bounds the homogeneous error, weight included. Unless the reference weight exceeds
        // it, the denominator of the bound could reach zero; the negation also refuses NaN.
        if (!(wr > dd)) return false;
        // Early refusal that saves the scan below: the final bound is at least dd / (wr - dd),
        // because w_min starts at wr and can only fall, and the square root is at least 1.
        if ((wr - dd) * max_deviation_ < dd) return false;
        double w_min = wr;
        double big = 0.0;
        // Poles whose supports overlap that of the middle pole lie up to p positions to either
        // side, one further up when the error falls on two poles. Periodic indices may leave the
        // row here, since pole wraps them.
        Index from = first + h - p_;
        Index to = first + h + p_ + st.odd;
        if (!periodic_) {
            from = std::max<Index>(from, 0);
            to = std::min<Index>(to, n_ - 1);
        }
        for (Index i = from; i <= to; ++i) {
            for (std::size_t o = 0; o < outer_; ++o) {
                for (std::size_t e = 0; e < g_; ++e) {
                    const HomogeneousPoint& q = pole(o, i, e);
                    if (has_nan(q)) return false;
                    w_min = min_ignoring_nan(w_min, q[3]);
                    const double x = q[0] - rx * q[3];
                    const double y = q[1] - ry * q[3];
                    const double z = q[2] - rz * q[3];
                    // Squared Cartesian distance of this pole from the reference pole.
                    big = max_ignoring_nan(big, (x * x + y * y + z * z) / (q[3] * q[3]));
                }
            }
        }
        // The error in the weight acts in proportion to the distance from the reference pole,
        // hence the root of big + 1; the division accounts for the smallest weight after the
        // change. With dd = 0.01, w_min = 1.01 and big = 3 the bound is 2 * 0.01 / 1 = 0.02.
        const double bound = w_min > dd ? std::sqrt(big + 1.0) * dd / (w_min - dd)
                                        : std::numeric_limits<double>::infinity();
        if (!(max_deviation_ >= bound)) return false;
        out = bound;
        return true;
    }

    // Acceptance over the affected knot intervals: each interval's error so
    // far plus the bound stays within the allowed deviation. An accepted step
    // adds the bound to them and merges the two intervals around the knot.
    // Before the first accepted step there are none: the bound alone is
    // checked, and the errors are kept from then on unless that step ends
    // the list.
    bool accept(const Step& st, double bound, bool last) {
        // Pole i acts on the knot intervals i .. i + p. The error sits on pole first + h, or for
        // an odd count on that one and the next, which makes p + 1 or p + 2 intervals.
        Index start = st.first + st.h;
        Index affected = p_ + 1 + st.odd;
        if (periodic_) {
            start = floor_mod(start, n_);
            // A short period would otherwise wrap around and charge an interval twice.
            affected = std::min(affected, n_);
        }
        const auto interval = [&](Index k) { return static_cast<std::size_t>(periodic_ ? floor_mod(k, n_) : k); };
        if (!span_error_) {
            if (!(bound <= max_deviation_)) return false;
            if (!last) {
                span_error_.emplace(periodic_ ? static_cast<std::size_t>(n_) : knots_.size() - 1);
                std::fill_n(span_error_->data(), span_error_->size(), 0.0);
            }
        } else {
            // The affected intervals are all tested before one is changed, so a refusal leaves the
            // errors intact.
            for (Index k = 0; k < affected; ++k) {
                if (!((*span_error_)[interval(start + k)] + bound <= max_deviation_)) return false;
            }
        }
        if (span_error_) {
            WorkRows<double, SMALL_KNOTS>& err = *span_error_;
            for (Index k = 0; k < affected; ++k) err[interval(start + k)] += bound;
            // Removing the knot joins the intervals before and after it, and the joined one keeps
            // the larger error: {0, 0.1, 0.3, 0} with index 2 becomes {0, 0.3, 0}. For the seam,
            // index - 1 wraps to the last interval.
            const std::size_t k0 = interval(st.index - 1);
            const auto at = static_cast<std::size_t>(st.index);
            err[k0] = max_ignoring_nan(err[k0], err[at]);
            err.erase(at);
        }
        return true;
    }

    void commit(Index first, Index last_i, Index index, Index ps) {
        const std::size_t n = static_cast<std::size_t>(n_);
        // Open rows are compacted in place. A new row is one position shorter, so the write index
        // does not pass poles still to be read, and the new poles of all rows are already in
        // temp_.
        if (!periodic_) {
            std::size_t w = 0;
            for (std::size_t o = 0; o < outer_; ++o) {
                const std::size_t row = o * n * g_;
                for (std::size_t j = 0; j < static_cast<std::size_t>(first) * g_; ++j) poles_[w++] = poles_[row + j];
                for (Index k = 1; k <= ps; ++k) {
                    for (std::size_t e = 0; e < g_; ++e) poles_[w++] = temp(o, k, e);
                }
                // index equals last_i + 1, the first pole beyond the replaced range.
                for (std::size_t j = static_cast<std::size_t>(index) * g_; j < n * g_; ++j)
                    poles_[w++] = poles_[row + j];
            }
            poles_.resize(w);
        } else {
            // The stored columns rotate when the period gets shorter, so the rows are built in a
            // second array. The first use needs the most room; later removals only shrink it.
            if (!spare_) spare_.emplace((n - 1) * rows_);
            spare_->resize((n - 1) * rows_);
            Rows& spare = *spare_;
            // Removing a seam copy lowers the first multiplicity, which enters the mapping from
            // pole index to column.
            const Index m0n = index == 0 ? m0_ - 1 : m0_;
            for (std::size_t o = 0; o < outer_; ++o) {
                for (Index j = 0; j + 1 < n_; ++j) {
                    // The inverse of position for the shortened period: the pole index for new
                    // column j, taken from the n_ - 1 consecutive indices that start at first - 1.
                    // The new poles therefore form one unbroken run there.
                    const Index i = (first - 1) + floor_mod(j - p_ - 1 + m0n - (first - 1), n_ - 1);
                    for (std::size_t e = 0; e < g_; ++e) {
                        P& out = spare[(o * (n - 1) + static_cast<std::size_t>(j)) * g_ + e];
                        if (first <= i && i <= last_i - 1) {
                            out = temp(o, i - first + 1, e);
                        } else {
                            // first - 1 keeps its old index; poles after the new ones were one
                            // position higher before the removal.
                            out = pole(o, i == first - 1 ? i : i + 1, e);
                        }
                    }
                }
            }
            poles_.assign_from(spare.span());
        }
        // The seam is stored at both ends of the flat knots, so a copy goes from each end. Size
        // drops by 2 and m0_ by 1, against 1 and 0 for another knot, and n_ = knots_.size() - m0_
        // holds either way.
        if (periodic_ && index == 0) {
            knots_.erase(0);
            knots_.resize(knots_.size() - 1);
            --m0_;
        } else {
            knots_.erase(static_cast<std::size_t>(index));
        }
        // Recomputed poles lie in lo_ .. hi_ - 1 of the new row; positions outside can be taken
        // from the source poles and weights. A periodic row counts as recomputed throughout.
        if constexpr (homogeneous) {
            if (periodic_) {
                lo_ = 0;
                hi_ = n_ - 1;
            } else if (count_ == 0) {
                lo_ = first;
                hi_ = last_i;
            } else {
                lo_ = std::min(lo_, first);
                // When the step starts before hi_, the end of the earlier range moves down by one
                // with the dropped pole. Range 1 .. 2 (hi_ = 3) followed by a step with first = 2
                // and last_i = 4 gives hi_ = max(4, 2) = 4.
                hi_ = first < hi_ ? std::max(last_i, hi_ - 1) : std::max(last_i, hi_);
            }
        }
        // Lowered after the rows are rebuilt, because pole and position above still need the old
        // count.
        --n_;
        ++count_;
        // The poles and knots have changed, so a value refused earlier may be tried again.
        previous_rejected_ = std::numeric_limits<double>::quiet_NaN();
    }

    WorkRows<double, SMALL_KNOTS> knots_;
    Rows poles_;
    // Created by the first periodic commit; open directions do without it.
    std::optional<Rows> spare_;
    Index p_;
    Index n_;
    Index m0_;
    bool periodic_;
    double a_;
    double b_;
    std::size_t outer_;
    std::size_t g_;
    std::size_t rows_;
    double max_deviation_;
    Scratch<P, 4 * 8> temp_;
    Scratch<P, 8> delta_;
    // Error accumulated per knot interval, kept in step with knots_ by accept. Empty until a step
    // that does not end the list passes accept.
    std::optional<WorkRows<double, SMALL_KNOTS>> span_error_;
    double previous_rejected_ = std::numeric_limits<double>::quiet_NaN();
    std::size_t count_ = 0;
    Index lo_ = 0;
    Index hi_ = 0;
};

template <class P>
void run(Removal<P>& removal, std::span<const double> values) {
    for (std::size_t i = 0; i < values.size(); ++i) removal.offer(values[i], i + 1 == values.size());
}

}  // namespace

// An empty list passes once the deviation is valid. A non-finite value anywhere in the list is
// reported before a misplaced one, as the position tests start after the first loop. Repeats are
// not counted against the multiplicity; Removal refuses the surplus copies.
std::optional<KnotRemovalError> check_removal(const KnotVector& knots, std::span<const double> values,
                                              double max_deviation) {
    if (!is_finite(max_deviation) || max_deviation < 0.0) return KnotRemovalError::InvalidDeviation;
    for (double v : values) {
        if (!is_finite(v)) return KnotRemovalError::NonFiniteKnot;
    }
    const std::span<const double> distinct = knots.knots();
    const Domain d = knots.domain();
    for (double v : values) {
        // The seam of a periodic direction can lose a copy, so both ends of the domain are
        // admitted; for an open direction the end knots are excluded, since a step there would
        // lack the poles around it.
        const bool inside = knots.is_periodic() ? (d.start <= v && v <= d.end) : (d.start < v && v < d.end);
        if (!inside) return KnotRemovalError::KnotNotInterior;
        const auto at = std::lower_bound(distinct.begin(), distinct.end(), v);
        // The match is exact, with no tolerance: a value that differs from the knot in the last
        // bit is refused.
        if (at == distinct.end() || !(*at == v)) return KnotRemovalError::NotAKnot;
    }
    return std::nullopt;
}

namespace {

// Runs the removal of the values from a curve or grid; nothing when no copy
// could be removed. done(removal, kept_front, kept_back) builds the result:
// the first kept_front and last kept_back positions of each row are the
// source's, the rest the removal's poles (homogeneous when rational).
template <class Done>
auto removed_with(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights,
                  PoleLayout layout, std::span<const double> values, double max_deviation, Done&& done)
    -> std::optional<decltype(done(std::declval<Removal<Point3D>&>(), std::size_t{}, std::size_t{}))> {
    // No whole periods to unroll (see has_finite_period): nothing is removed.
    if (knots.is_periodic() && !has_finite_period(knots)) return std::nullopt;
    if (weights.empty()) {
        // Plain poles that no step replaced are moved without arithmetic, so none need to be
        // fetched from the source and both kept counts are 0.
        Removal<Point3D> removal(knots, poles, layout, max_deviation);
        run(removal, values);
        if (removal.count() == 0) return std::nullopt;
        return done(removal, 0, 0);
    }
    Removal<HomogeneousPoint> removal(knots, WeightedPoles(poles, weights), layout, max_deviation);
    run(removal, values);
    if (removal.count() == 0) return std::nullopt;
    const auto n = static_cast<std::size_t>(removal.pole_count());
    return done(removal, static_cast<std::size_t>(removal.lo()), n - static_cast<std::size_t>(removal.hi()));
}

}  // namespace

// Returns nothing when no copy was removed, so the caller keeps its own shape; otherwise the
// removed count may still be less than the length of the list.
std::optional<Removed> remove_knots(const KnotVector& knots, std::span<const Point3D> poles,
                                    std::span<const double> weights, PoleLayout layout, std::span<const double> values,
                                    double max_deviation) {
    const std::size_t p = knots.degree();
    const bool periodic = knots.is_periodic();
    return removed_with(knots, poles, weights, layout, values, max_deviation,
                        [&](const auto& removal, std::size_t front, std::size_t back) {
                            // These are views into the Removal, which ends with removed_with, so
                            // the result has to copy from them.
                            const std::span<const double> k = removal.knots();
                            KnotVector kv = KnotVector::from_flat(p, std::vector<double>(k.begin(), k.end()), periodic);
                            const auto rows = removal.poles();
                            if constexpr (!std::remove_cvref_t<decltype(removal)>::homogeneous) {
                                return Removed{
                                    {std::move(kv), {std::vector<Point3D>(rows.begin(), rows.end()), std::nullopt}},
                                    removal.count()};
                            } else {
                                const auto n = static_cast<std::size_t>(removal.pole_count());
                                // The kept counts let from_homogeneous take the outer positions
                                // from the source, avoiding the rounding of a multiplication and
                                // division by the weight.
                                const EditedRows edited{n, front, back, 0};
                                const WeightedPoles before(poles, weights);
                                CartesianPoles cp = from_homogeneous(edited, rows, before, layout);
                                return Removed{{std::move(kv), std::move(cp)}, removal.count()};
                            }
                        });
}

// Handles a single row, a curve, with the same steps and decisions as remove_knots.
std::optional<std::pair<ShapeBlock, std::size_t>> remove_into_block(const KnotVector& knots,
                                                                    std::span<const Point3D> poles,
                                                                    std::span<const double> weights,
                                                                    std::span<const double> values,
                                                                    double max_deviation) {
    return removed_with(knots, poles, weights, PoleLayout::curve(), values, max_deviation,
                        [&](const auto& removal, std::size_t front, std::size_t back) {
                            const std::span<const double> k = removal.knots();
                            const auto rows = removal.poles();
                            // Allocated after the run because the final knot and pole counts
                            // depend on how many copies were accepted.
                            ShapeBlock block(k.size(), rows.size(), !weights.empty());
                            std::copy(k.begin(), k.end(), block.knots().begin());
                            if constexpr (!std::remove_cvref_t<decltype(removal)>::homogeneous) {
                                std::copy(rows.begin(), rows.end(), block.poles().begin());
                            } else {
                                write_rational_row(rows, 0, rows.size(), front, back, poles, weights,
                                                   block.poles().data(), block.weights().data());
                            }
                            return std::pair<ShapeBlock, std::size_t>(std::move(block), removal.count());
                        });
}

}  // namespace tavrilon::editing
