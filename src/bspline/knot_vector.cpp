/*
 * Builds the flat knot sequence of one B-spline direction and answers where its domain, spans and
 * creases lie. The checked route tests distinct knots against degree, periodicity and pole count,
 * expands them and hands over to the unchecked route, which keeps the distinct lists. Vectors made
 * from flat knots or two end values group theirs on the first request. Breaks and smooth regions
 * both start from the domain and filter the distinct knots.
 */
#include "bspline/knot_vector.hpp"

#include <cstdint>

#include "values/internal_failure.hpp"

namespace tavrilon {

namespace {

// Leading entries equal to the first one.
std::size_t leading_run(std::span<const double> flat) noexcept {
    std::size_t k = 0;
    while (k < flat.size() && flat[k] == flat[0]) ++k;
    return k;
}

// Trailing entries equal to the last one.
std::size_t trailing_run(std::span<const double> flat) noexcept {
    // For 0, 0, 1, 2, 2, 2 the run is 3; an empty span gives 0.
    std::size_t k = 0;
    while (k < flat.size() && flat[flat.size() - 1 - k] == flat[flat.size() - 1]) ++k;
    return k;
}

}  // namespace

std::vector<double> flat_knots(std::span<const double> knots, std::span<const std::uint32_t> multiplicities) {
    const std::size_t count = knots.size() < multiplicities.size() ? knots.size() : multiplicities.size();
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) total += multiplicities[i];
    std::vector<double> flat;
    flat.reserve(total);
    for (std::size_t i = 0; i < count; ++i) flat.insert(flat.end(), multiplicities[i], knots[i]);
    return flat;
}

KnotVector::Distinct distinct_knots(std::span<const double> flat) {
    KnotVector::Distinct d;
    for (std::size_t i = 0; i < flat.size(); ++i) {
        // The test i > 0 guards both flat[i - 1] and back(). So 0, 0, 1, 2, 2 gives knots 0, 1, 2
        // with multiplicities 2, 1, 2.
        if (i > 0 && flat[i] == flat[i - 1]) {
            ++d.multiplicities.back();
        } else {
            d.knots.push_back(flat[i]);
            d.multiplicities.push_back(1);
        }
    }
    return d;
}

std::expected<KnotVector, BSplineConstructionError> KnotVector::make(std::size_t degree, std::vector<double> knots,
                                                                     std::vector<std::uint32_t> multiplicities,
                                                                     bool periodic, std::size_t pole_count) {
    using E = BSplineConstructionError;
    if (degree < 1 || degree > MAX_BSPLINE_DEGREE) return std::unexpected(E::DegreeOutOfRange);
    if (knots.size() != multiplicities.size() || knots.size() < 2) return std::unexpected(E::TooFewKnots);
    for (std::size_t i = 1; i < knots.size(); ++i) {
        // Negated so that a NaN knot, which compares false, is refused as well.
        if (!(knots[i] > knots[i - 1])) return std::unexpected(E::KnotsNotIncreasing);
    }

    const std::uint64_t p = degree;
    const std::uint64_t first = multiplicities.front();
    const std::uint64_t last = multiplicities.back();
    std::int64_t sum = 0;
    for (std::uint32_t m : multiplicities) sum += m;
    std::int64_t implied = 0;
    if (periodic) {
        if (first != last) return std::unexpected(E::PeriodicEndsDiffer);
        for (std::uint32_t m : multiplicities) {
            if (m > p) return std::unexpected(E::MultiplicityTooLarge);
        }
        // The seam knot is stored at both ends but counts once: degree 2 with multiplicities 1, 1,
        // 1, 1 implies 4 - 1 = 3 poles.
        implied = sum - static_cast<std::int64_t>(first);
    } else {
        if (first > p + 1 || last > p + 1) return std::unexpected(E::MultiplicityTooLarge);
        for (std::size_t i = 1; i + 1 < multiplicities.size(); ++i) {
            if (multiplicities[i] > p) return std::unexpected(E::MultiplicityTooLarge);
        }
        // Degree 3 with multiplicities 4, 1, 4 implies 9 - 3 - 1 = 5 poles. Signed arithmetic lets
        // a short vector go negative instead of wrapping.
        implied = sum - static_cast<std::int64_t>(p) - 1;
    }

    // A knot of multiplicity 0 is not a knot of the flat sequence; a vector
    // with too few poles has no span to evaluate.
    for (std::uint32_t m : multiplicities) {
        if (m == 0) return std::unexpected(E::PoleCountMismatch);
    }
    if (implied < 0 || static_cast<std::uint64_t>(implied) != pole_count) {
        return std::unexpected(E::PoleCountMismatch);
    }
    // At least p + 1 open poles mean at least 2p + 2 flat knots, which keeps the domain indices
    // below in range.
    if (periodic ? pole_count == 0 : pole_count < p + 1) return std::unexpected(E::PoleCountMismatch);

    // Degree 2 with multiplicities 2, 2, 2 passes the count checks with 3 poles, yet flat[2] and
    // flat[3] are both the middle knot: the case refused next.
    std::vector<double> flat = flat_knots(knots, multiplicities);
    // An unclamped open vector can still have an empty domain.
    if (!periodic && !(flat[degree] < flat[flat.size() - degree - 1])) return std::unexpected(E::TooFewKnots);
    return from_validated(degree, std::move(knots), std::move(multiplicities), std::move(flat), periodic);
}

KnotVector KnotVector::from_validated(std::size_t degree, std::vector<double> knots,
                                      std::vector<std::uint32_t> multiplicities, std::vector<double> flat,
                                      bool periodic) {
    if (knots.empty() || multiplicities.empty()) {
        throw InternalFailure("KnotVector::from_validated: no distinct knots");
    }
    const std::size_t m = flat.size();
    // The counts must be taken before flat and the two lists are moved away.
    const std::size_t pole_count = periodic ? m - multiplicities.back() : m - degree - 1;
    KnotVector kv(std::move(flat), degree, pole_count, multiplicities.front(), periodic);
    kv.distinct_.get_or_init([&] { return Distinct{std::move(knots), std::move(multiplicities)}; });
    return kv;
}

KnotVector KnotVector::from_flat(std::size_t degree, std::vector<double> flat, bool periodic) {
    if (flat.empty()) throw InternalFailure("KnotVector::from_flat: no knots");
    const std::size_t m = flat.size();
    const std::size_t first = leading_run(flat);
    const std::size_t pole_count = periodic ? m - trailing_run(flat) : m - degree - 1;
    return KnotVector(std::move(flat), degree, pole_count, first, periodic);
}

KnotVector KnotVector::bezier(std::size_t degree, double start, double end) {
    std::vector<double> flat(degree + 1, start);
    flat.insert(flat.end(), degree + 1, end);
    // Measured rather than set to degree + 1: when start equals end, the run covers all 2 *
    // (degree + 1) entries.
    const std::size_t first = leading_run(flat);
    return KnotVector(std::move(flat), degree, degree + 1, first, false);
}

KnotVector KnotVector::viewing(std::size_t degree, std::span<const double> flat, bool periodic) {
    if (flat.empty()) throw InternalFailure("KnotVector::viewing: no knots");
    const std::size_t m = flat.size();
    const std::size_t first = leading_run(flat);
    const std::size_t pole_count = periodic ? m - trailing_run(flat) : m - degree - 1;
    // The span argument selects the constructor that leaves owned_ empty, so nothing is copied.
    return KnotVector(flat, degree, pole_count, first, periodic);
}

KnotVector KnotVector::viewing(std::span<const double> flat) const {
    // Only the count is checked; equal values are up to the caller, since the pole count and
    // distinct knots carry over.
    if (flat.size() != flat_.size()) throw InternalFailure("KnotVector::viewing: another knot count");
    KnotVector kv(flat, degree_, pole_count_, first_multiplicity_, periodic_);
    kv.distinct_ = distinct_;
    return kv;
}

const KnotVector::Distinct& KnotVector::distinct() const {
    return distinct_.get_or_init([this] { return distinct_knots(flat_); });
}

Domain KnotVector::domain() const noexcept {
    const std::size_t m = flat_.size();
    if (periodic_) return {flat_[0], flat_[m - 1]};
    // Unclamped knots 0, 1, 2, 3, 4, 5, 6 of degree 2 have the domain [2, 4]; clamped ones reach
    // from the first knot to the last.
    return {flat_[degree_], flat_[m - degree_ - 1]};
}

std::optional<double> KnotVector::period() const noexcept {
    if (!periodic_) return std::nullopt;
    return flat_.back() - flat_.front();
}

std::vector<double> KnotVector::breaks() const {
    const Domain d = domain();
    const std::span<const double> k = knots();
    std::vector<double> out;
    out.reserve(k.size() + 2);
    out.push_back(d.start);
    for (double e : k) {
        // Strict tests keep the domain ends from appearing twice and drop the outer knots of an
        // unclamped vector.
        if (d.start < e && e < d.end) out.push_back(e);
    }
    out.push_back(d.end);
    return out;
}

std::optional<std::vector<std::pair<double, double>>> KnotVector::smooth_regions() const {
    const Domain d = domain();
    const Distinct& dk = distinct();
    const std::size_t count = dk.knots.size() < dk.multiplicities.size() ? dk.knots.size() : dk.multiplicities.size();
    std::vector<double> creases;
    for (std::size_t i = 0; i < count; ++i) {
        const double c = dk.knots[i];
        // A spline of degree p is C^(p - m) at a knot of multiplicity m, so from m = p on only
        // continuity, at best, is assured.
        if (d.start < c && c < d.end && dk.multiplicities[i] >= degree_) creases.push_back(c);
    }

    std::vector<std::pair<double, double>> regions;
    if (periodic_ && first_multiplicity_ < degree_) {
        // Smooth seam: the last region wraps around to the first crease.
        if (creases.empty()) return std::nullopt;
        for (std::size_t i = 0; i + 1 < creases.size(); ++i) regions.emplace_back(creases[i], creases[i + 1]);
        // With period [0, 4] and creases 1 and 3 the regions are (1, 3) and (3, 5): the last end
        // lies one period past the first crease, beyond the domain.
        regions.emplace_back(creases.back(), (d.end - d.start) + creases.front());
        return regions;
    }
    // An open vector, or a seam that is itself a crease, is cut at the domain ends: creases 1 and
    // 3 on [0, 4] give (0, 1), (1, 3), (3, 4).
    double from = d.start;
    for (double c : creases) {
        regions.emplace_back(from, c);
        from = c;
    }
    regions.emplace_back(from, d.end);
    return regions;
}

std::vector<bool> KnotVector::crease_breaks(std::span<const double> breaks) const {
    const Distinct& dk = distinct();
    std::vector<bool> out(breaks.size(), false);
    for (std::size_t i = 0; i < breaks.size(); ++i) {
        if (i == 0 || i + 1 == breaks.size()) {
            // The first and last breaks are taken as the domain ends. Open ends count as creases;
            // a seam does so only by its multiplicity.
            out[i] = !periodic_ || first_multiplicity_ >= degree_;
            continue;
        }
        for (std::size_t k = 0; k < dk.knots.size() && k < dk.multiplicities.size(); ++k) {
            // Exact comparison, so the breaks must be unaltered knot values, as breaks() returns
            // them; one that matches no knot stays false.
            if (dk.knots[k] == breaks[i]) {
                out[i] = dk.multiplicities[k] >= degree_;
                break;
            }
        }
    }
    return out;
}

bool operator==(const KnotVector& a, const KnotVector& b) noexcept {
    if (a.degree_ != b.degree_ || a.periodic_ != b.periodic_ || a.flat_.size() != b.flat_.size()) return false;
    for (std::size_t i = 0; i < a.flat_.size(); ++i) {
        // Written with == so that a NaN knot makes vectors unequal, even a vector and itself.
        if (!(a.flat_[i] == b.flat_[i])) return false;
    }
    return true;
}

}  // namespace tavrilon
