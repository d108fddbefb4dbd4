/*
 * Removes knot copies one at a time, from all rows of a B-spline direction together.
 * removal_refused checks the request; remove then turns the poles into homogeneous rows, offers
 * the values in order to a Removal and converts its rows back. An attempt solves the new poles of
 * all rows into temporaries, bounds the deviation, and commits only once the bound is accepted, so
 * a refused value leaves knots, rows and error sums as they were. origin_ records which positions
 * still hold a source pole, so that rational results can copy those instead of dividing the weight
 * out again.
 */
#include "reference_removal.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "reference_rows.hpp"
#include "values/fp.hpp"

namespace tavrilon::reference {

namespace {

using Index = std::int64_t;

// The built-in % truncates toward zero, so a negative index needs the extra steps: a = -1, b = 4
// gives -1, then 3. b must be positive.
Index floor_mod(Index a, Index b) { return ((a % b) + b) % b; }

bool has_nan(const HomogeneousPoint& q, bool rational) {
    return std::isnan(q[0]) || std::isnan(q[1]) || std::isnan(q[2]) || (rational && std::isnan(q[3]));
}

// The state of a removal between steps.
class Removal {
public:
    Removal(const KnotVector& kv, std::vector<Row> rows, bool rational, double max_deviation)
        : knots_(kv.flat().begin(), kv.flat().end()),
          rows_(std::move(rows)),
          rational_(rational),
          periodic_(kv.is_periodic()),
          p_(static_cast<Index>(kv.degree())),
          n_(static_cast<Index>(kv.pole_count())),
          m0_(static_cast<Index>(kv.first_multiplicity())),
          start_(kv.domain().start),
          end_(kv.domain().end),
          max_deviation_(max_deviation) {
        for (Index i = 0; i < n_; ++i) origin_.push_back(i);
    }

    // A refused attempt changes nothing, so an equal value right after it would fail again and is
    // skipped. A success clears the memory, since the changed knots may now let the value go: in
    // 1, 2.5, 1 the second 1 is tried again if 2.5 went. NaN means no refused value, because it
    // compares equal to nothing.
    void offer(double v, bool last) {
        if (v == rejected_) return;
        if (attempt(v, last)) {
            rejected_ = std::numeric_limits<double>::quiet_NaN();
        } else {
            rejected_ = v;
        }
    }

    std::size_t count() const { return count_; }
    const std::vector<double>& knots() const { return knots_; }
    const std::vector<Row>& rows() const { return rows_; }
    // Leading positions that still hold their source pole, and trailing ones.
    std::size_t kept_front() const {
        std::size_t k = 0;
        while (k < origin_.size() && origin_[k] == static_cast<Index>(k)) ++k;
        return k;
    }
    // After count_ removals an untouched trailing pole sits count_ places before its source index.
    // Degree 2 on flat knots 0 0 0 1 2 2 2, losing the knot 1, leaves origin_ = 0, -1, 3: one kept
    // in front, and one at the back since 3 = 2 + 1.
    std::size_t kept_back() const {
        std::size_t k = 0;
        const auto removed = static_cast<Index>(count_);
        while (k < origin_.size()) {
            const std::size_t at = origin_.size() - 1 - k;
            if (origin_[at] != static_cast<Index>(at) + removed) break;
            ++k;
        }
        return k;
    }

private:
    // Knot i, continued past the stored period by whole periods.
    double U(Index i) const {
        if (!periodic_) return knots_[static_cast<std::size_t>(i)];
        // q is the period i falls in, rounded down. With n_ = 4 and a period of length 4, i = -1
        // gives q = -1 and reads knot 3 shifted back by 4.
        const Index q = (i - floor_mod(i, n_)) / n_;
        return knots_[static_cast<std::size_t>(i - q * n_)] + static_cast<double>(q) * (end_ - start_);
    }
    // Pole i of a row, wrapped when periodic.
    const HomogeneousPoint& pole(const Row& row, Index i) const {
        // i counts poles by the knot where their basis function starts, and the offset turns that
        // into the stored position: i = m0_ - 1 - p_ is stored pole 0.
        return row[static_cast<std::size_t>(periodic_ ? floor_mod(i + p_ + 1 - m0_, n_) : i)];
    }

    // Takes out one copy of v, or returns false with the state unchanged. accepted already charges
    // the error sums, so it must come after every other refusal and be followed directly by
    // commit.
    bool attempt(double v, bool last) {
        Index index = 0;
        Index s = 0;
        if (periodic_ && (v == start_ || v == end_)) {
            // The seam: both period ends name the knot at index 0.
            v = start_;
            s = m0_;
            // The last copy at the seam stays, since it marks the ends of the period.
            if (m0_ <= 1) return false;
        } else {
            index = std::lower_bound(knots_.begin(), knots_.end(), v) - knots_.begin();
            while (index + s < static_cast<Index>(knots_.size()) && knots_[static_cast<std::size_t>(index + s)] == v)
                ++s;
            if (s == 0) return false;
        }
        // The period must hold the p_ - s + 1 poles being replaced and at least one more to anchor
        // them; with exactly one, both sides start from the same pole.
        if (periodic_ && n_ < p_ - s + 2) return false;
        // The ps + 1 poles first .. last_i give way to ps new ones; their two outer neighbours
        // stay and are the known ends t(0) and t(ps + 1).
        const Index first = index + s - 1 - p_;
        const Index last_i = index - 1;
        const Index ps = p_ - s;
        const Index h = ps / 2;
        const bool odd = ps % 2 == 1;
        std::array<double, 32> alpha{};
        // Inserting v into the shorter row would give back old pole first + k as alpha(k)·t(k + 1)
        // + (1 - alpha(k))·t(k). The loops below solve this relation for the unknown t.
        for (Index k = 0; k <= ps; ++k) {
            const double lo = U(first + k);
            alpha[static_cast<std::size_t>(k)] = (v - lo) / (U(first + k + p_ + 1) - lo);
        }
        const auto al = [&](Index k) { return alpha[static_cast<std::size_t>(k)]; };
        // For odd ps, f scales the gap between the two solutions for the middle pole down to the
        // error left in each of the two old poles beside it. Degree 2, knots 0 0 0 1 2 2 2, v = 1:
        // both alphas are 0.5, so f = 0.5·0.5 / 1 = 0.25.
        const double f = odd ? al(h) * (1.0 - al(h + 1)) / (1.0 + al(h) - al(h + 1)) : 1.0;

        // Each row's new poles temp[1 .. ps] from both sides, and the gap d
        // where the two sides meet.
        std::vector<Row> temps;
        std::vector<HomogeneousPoint> gaps;
        for (const Row& row : rows_) {
            Row temp(static_cast<std::size_t>(ps + 2));
            const auto t = [&](Index k) -> HomogeneousPoint& { return temp[static_cast<std::size_t>(k)]; };
            t(0) = pole(row, first - 1);
            t(ps + 1) = pole(row, last_i + 1);
            // Each side uses the pole it has just solved, so k has to run outward in: t(k + 1)
            // from t(k) on the left, t(ps - k) from t(ps - k + 1) on the right.
            for (Index k = 0; k < h; ++k) {
                const double ra = 1.0 / al(k);
                t(k + 1) = mix(ra, pole(row, first + k), -((1.0 - al(k)) * ra), t(k));
                const double rb = 1.0 / (1.0 - al(ps - k));
                t(ps - k) = mix(rb, pole(row, last_i - k), -(al(ps - k) * rb), t(ps - k + 1));
            }
            if (odd) {
                const double ri = 1.0 / al(h);
                const double rj = 1.0 / (1.0 - al(h + 1));
                const HomogeneousPoint left = mix(ri, pole(row, first + h), -((1.0 - al(h)) * ri), t(h));
                const HomogeneousPoint right = mix(rj, pole(row, first + h + 1), -(al(h + 1) * rj), t(h + 2));
                // This blend makes reinsertion miss old poles first + h and first + h + 1 by the
                // same distance, f·|left - right|.
                const double lambda = al(h) / (1.0 + al(h) - al(h + 1));
                t(h + 1) = mix(lambda, left, 1.0 - lambda, right);
                gaps.push_back(mix(1.0, left, -1.0, right));
            } else {
                // For even ps the sides leave one old pole over, and the gap is how far
                // reinsertion misses it. Degree 1, knots 0 0 1 4 4, v = 1: alpha is 0.25, so the
                // middle pole is compared with 0.25 of the last plus 0.75 of the first.
                const HomogeneousPoint back = mix(al(h), t(h + 1), 1.0 - al(h), t(h));
                gaps.push_back(mix(1.0, pole(row, first + h), -1.0, back));
            }
            if (rational_) {
                for (Index k = 1; k <= ps; ++k) {
                    // Written as a negation so that a NaN weight is refused too.
                    if (!(t(k)[3] > 0.0)) return false;
                }
            }
            temps.push_back(std::move(temp));
        }
        const double bound = rational_ ? rational_bound(gaps, first, h, odd, f) : plain_bound(gaps, f);
        if (!accepted(bound, first + h, p_ + 1 + (odd ? 1 : 0), index, last)) return false;
        commit(temps, first, last_i, index, ps);
        return true;
    }

    // f·max |d| over the rows; NaN when any gap is not a number.
    double plain_bound(const std::vector<HomogeneousPoint>& gaps, double f) const {
        double m = 0.0;
        for (const HomogeneousPoint& d : gaps) {
            if (has_nan(d, false)) return std::numeric_limits<double>::quiet_NaN();
            m = max_ignoring_nan(m, d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        }
        // Squaring can overflow even for finite gaps; the NaN returned here fails every comparison
        // in accepted, which refuses the removal.
        if (!is_finite(m)) return std::numeric_limits<double>::quiet_NaN();
        return f * std::sqrt(m);
    }

    // The Cartesian deviation bound of homogeneous gaps, measured from the
    // pole at the middle of the removal; NaN when it cannot be had.
    double rational_bound(const std::vector<HomogeneousPoint>& gaps, Index first, Index h, bool odd, double f) const {
        constexpr double refused = std::numeric_limits<double>::quiet_NaN();
        const HomogeneousPoint& ref = pole(rows_.front(), first + h);
        const double wr = ref[3];
        const double rx = ref[0] / wr;
        const double ry = ref[1] / wr;
        const double rz = ref[2] / wr;
        double m = 0.0;
        for (const HomogeneousPoint& d : gaps) {
            if (has_nan(d, true)) return refused;
            // Subtracting ref times the weight gap moves the origin to ref, so distance from the
            // world origin does not inflate the bound.
            const double dx = d[0] - rx * d[3];
            const double dy = d[1] - ry * d[3];
            const double dz = d[2] - rz * d[3];
            m = max_ignoring_nan(m, dx * dx + dy * dy + dz * dz + d[3] * d[3]);
        }
        const double dd = f * std::sqrt(m);
        // The final bound is at least dd / (wr - dd), because w_min is at most wr and big is not
        // negative. Refusing on that now saves the walk over the poles.
        if (!(wr > dd) || (wr - dd) * max_deviation_ < dd) return refused;
        double w_min = wr;
        double big = 0.0;
        // These are the poles whose basis functions reach a knot interval that the removal
        // changes. In a short period some come round twice, which leaves a minimum or maximum
        // unchanged.
        Index from = first + h - p_;
        Index to = first + h + p_ + (odd ? 1 : 0);
        if (!periodic_) {
            from = std::max<Index>(from, 0);
            to = std::min<Index>(to, n_ - 1);
        }
        for (Index i = from; i <= to; ++i) {
            for (const Row& row : rows_) {
                const HomogeneousPoint& q = pole(row, i);
                if (has_nan(q, true)) return refused;
                w_min = min_ignoring_nan(w_min, q[3]);
                const double x = q[0] - rx * q[3];
                const double y = q[1] - ry * q[3];
                const double z = q[2] - rz * q[3];
                big = max_ignoring_nan(big, (x * x + y * y + z * z) / (q[3] * q[3]));
            }
        }
        // With dd = 0.01, w_min = 0.51 and big = 3 the bound is 2·0.01 / 0.5 = 0.04. If the weight
        // could shrink to zero the bound is infinite, which the finite max_deviation_ refuses.
        const double bound = w_min > dd ? std::sqrt(big + 1.0) * dd / (w_min - dd)
                                        : std::numeric_limits<double>::infinity();
        return max_deviation_ >= bound ? bound : refused;
    }

    // Whether the bound fits on top of what each affected knot interval
    // already carries; if so they take it, and the removed knot's interval
    // joins its left neighbour, keeping the larger sum. A first removal that
    // ends the list needs no bookkeeping.
    bool accepted(double bound, Index start, Index affected, Index index, bool last) {
        // A short period is covered more than once; the cap charges each interval a single time.
        if (periodic_) affected = std::min(affected, n_);
        std::vector<std::size_t> hit;
        for (Index k = 0; k < affected; ++k) {
            hit.push_back(static_cast<std::size_t>(periodic_ ? floor_mod(start + k, n_) : start + k));
        }
        // An empty span_error_ means that no removal has been charged yet. Afterwards bounds add
        // up: with 1.0 allowed, an interval carrying 0.6 refuses a further 0.5.
        if (span_error_.empty()) {
            if (!(bound <= max_deviation_)) return false;
            if (last) return true;
            span_error_.assign(periodic_ ? static_cast<std::size_t>(n_) : knots_.size() - 1, 0.0);
        } else if (std::any_of(hit.begin(), hit.end(),
                               [&](std::size_t i) { return !(span_error_[i] + bound <= max_deviation_); })) {
            return false;
        }
        for (std::size_t i : hit) span_error_[i] += bound;
        const std::size_t left = static_cast<std::size_t>(periodic_ ? floor_mod(index - 1, n_) : index - 1);
        const auto removed = static_cast<std::size_t>(index);
        span_error_[left] = max_ignoring_nan(span_error_[left], span_error_[removed]);
        span_error_.erase(span_error_.begin() + static_cast<std::ptrdiff_t>(removed));
        return true;
    }

    // Rebuilds rows, origins and knots without the removed copy. U and pole depend on n_ and m0_,
    // so these keep their old values until all rows are rebuilt.
    void commit(const std::vector<Row>& temps, Index first, Index last_i, Index index, Index ps) {
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            const Row& row = rows_[r];
            const Row& temp = temps[r];
            Row next;
            if (!periodic_) {
                next.assign(row.begin(), row.begin() + first);
                next.insert(next.end(), temp.begin() + 1, temp.begin() + 1 + ps);
                next.insert(next.end(), row.begin() + index, row.end());
            } else {
                // Pole j of the shorter period, read where the new first
                // multiplicity puts it.
                const Index m0n = index == 0 ? m0_ - 1 : m0_;
                for (Index j = 0; j + 1 < n_; ++j) {
                    // i is the knot-based index of stored pole j in the shorter period, lifted
                    // into the n_ - 1 indices from first - 1 on. Those from first to last_i - 1
                    // take new poles; later ones read one further along in the old row.
                    const Index i = (first - 1) + floor_mod(j - p_ - 1 + m0n - (first - 1), n_ - 1);
                    next.push_back(first <= i && i <= last_i - 1 ? temp[static_cast<std::size_t>(i - first + 1)]
                                                                 : pole(row, i == first - 1 ? i : i + 1));
                }
            }
            rows_[r] = std::move(next);
        }
        if (periodic_) {
            // Periodic rows give up all their origins, so both kept counts become 0 and each pole
            // is converted from its homogeneous value.
            origin_.assign(static_cast<std::size_t>(n_ - 1), -1);
        } else {
            std::vector<Index> next(origin_.begin(), origin_.begin() + first);
            next.insert(next.end(), static_cast<std::size_t>(ps), -1);
            next.insert(next.end(), origin_.begin() + index, origin_.end());
            origin_ = std::move(next);
        }
        if (periodic_ && index == 0) {
            // The seam value is stored at both ends of the flat knots, so one copy leaves each end
            // while the pole count drops by one.
            knots_.erase(knots_.begin());
            knots_.pop_back();
            --m0_;
        } else {
            knots_.erase(knots_.begin() + index);
        }
        --n_;
        ++count_;
    }

    std::vector<double> knots_;
    std::vector<Row> rows_;
    bool rational_;
    bool periodic_;
    Index p_;
    Index n_;
    Index m0_;
    double start_;
    double end_;
    double max_deviation_;
    std::vector<Index> origin_;  // per position: the source pole it holds, or -1
    std::vector<double> span_error_;
    double rejected_ = std::numeric_limits<double>::quiet_NaN();
    std::size_t count_ = 0;
};

}  // namespace

std::optional<KnotRemovalError> removal_refused(const KnotVector& knots, std::span<const double> values,
                                                double max_deviation) {
    if (!std::isfinite(max_deviation) || max_deviation < 0.0) return KnotRemovalError::InvalidDeviation;
    // The whole list is checked for finiteness before any value is placed, so a NaN late in the
    // list outranks an earlier value outside the domain.
    for (double v : values) {
        if (!std::isfinite(v)) return KnotRemovalError::NonFiniteKnot;
    }
    const Domain d = knots.domain();
    const std::span<const double> flat = knots.flat();
    for (double v : values) {
        const bool inside = knots.is_periodic() ? (d.start <= v && v <= d.end) : (d.start < v && v < d.end);
        if (!inside) return KnotRemovalError::KnotNotInterior;
        if (std::find(flat.begin(), flat.end(), v) == flat.end()) return KnotRemovalError::NotAKnot;
    }
    return std::nullopt;
}

std::optional<editing::Removed> remove(const KnotVector& knots, std::span<const Point3D> poles,
                                       std::span<const double> weights, PoleLayout layout,
                                       std::span<const double> values, double max_deviation) {
    Removal removal(knots, rows_of(poles, weights, layout), !weights.empty(), max_deviation);
    // last may be true only for the final value, since a first removal accepted with it leaves the
    // error sums unset.
    for (std::size_t i = 0; i < values.size(); ++i) removal.offer(values[i], i + 1 == values.size());
    if (removal.count() == 0) return std::nullopt;
    return editing::Removed{
        {KnotVector::from_flat(knots.degree(), removal.knots(), knots.is_periodic()),
         cartesian(removal.rows(), poles, weights, layout, removal.kept_front(), removal.kept_back())},
        removal.count()};
}

}  // namespace tavrilon::reference
