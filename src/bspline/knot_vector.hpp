#pragma once
// KnotVector: the knots of one B-spline parameter direction with its degree,
// pole count and periodic flag. An open vector may be clamped or unclamped; a
// periodic one stores exactly one period, its first and last distinct knots
// being the two sides of the seam with equal multiplicities.
//
// The span search, basis functions and span conversion are declared here and
// live in bspline/basis.hpp and basis.cpp.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "bspline/bspline_errors.hpp"
#include "math/lazy.hpp"
#include "values/domain.hpp"

namespace tavrilon {

// Degrees run from 1 to this.
inline constexpr std::size_t MAX_BSPLINE_DEGREE = 25;
// Working buffers: 8 entries serve degree 7 or less, 26 any degree.
inline constexpr std::size_t SMALL_BASIS = 8;
inline constexpr std::size_t LARGE_BASIS = 26;

// Knot differences filled by a span search (index 0 unused).
template <std::size_t N>
using KnotDifferences = std::array<double, N>;

// Span extraction matrix: row i gives Bezier point i from the span's poles.
template <std::size_t N>
using BezierMatrix = std::array<std::array<double, N>, N>;

template <std::size_t N>
struct Window;
struct SpanTable;

// The flat sequence: each knot repeated by its multiplicity, pairwise up to the
// shorter list.
std::vector<double> flat_knots(std::span<const double> knots, std::span<const std::uint32_t> multiplicities);

class KnotVector {
public:
    struct Distinct {
        std::vector<double> knots;
        std::vector<std::uint32_t> multiplicities;
    };

    // Validated construction from distinct knots and their multiplicities, for
    // a direction carrying `pole_count` poles. Refuses knot vectors without a
    // span: multiplicities of 0, too few poles and empty open domains.
    static std::expected<KnotVector, BSplineConstructionError> make(std::size_t degree, std::vector<double> knots,
                                                                    std::vector<std::uint32_t> multiplicities,
                                                                    bool periodic, std::size_t pole_count);
    // Unchecked construction from parts the caller guarantees consistent; the
    // distinct-knot cache is filled with `knots` and `multiplicities`.
    static KnotVector from_validated(std::size_t degree, std::vector<double> knots,
                                     std::vector<std::uint32_t> multiplicities, std::vector<double> flat,
                                     bool periodic);
    // Unchecked construction from a flat sequence, as editing produces it; the
    // distinct knots are computed on first need.
    static KnotVector from_flat(std::size_t degree, std::vector<double> flat, bool periodic);
    // The knot vector of one Bezier span: degree + 1 copies of each end.
    static KnotVector bezier(std::size_t degree, double start, double end);
    // A vector reading flat knots held elsewhere (a curve's ShapeBlock); the
    // holder keeps them alive and in place. Copies of it own their knots.
    static KnotVector viewing(std::size_t degree, std::span<const double> flat, bool periodic);
    // This vector (with its distinct-knot cache) reading the equal flat knots
    // at `flat` instead.
    KnotVector viewing(std::span<const double> flat) const;

    // Written here rather than out of line: knot vectors are moved several
    // times on the way into every built curve or surface, and inlined moves
    // cost a few stores each where a call costs tens of instructions.
    KnotVector(const KnotVector& other)
        : owned_(other.flat_.begin(), other.flat_.end()),
          flat_(owned_),
          degree_(other.degree_),
          distinct_(other.distinct_),
          pole_count_(other.pole_count_),
          first_multiplicity_(other.first_multiplicity_),
          periodic_(other.periodic_) {}

    // A moved std::vector keeps its buffer, so an owned span stays valid; a
    // viewed one goes on reading the holder's knots.
    KnotVector(KnotVector&& other) noexcept
        : owned_(std::move(other.owned_)),
          flat_(other.flat_),
          degree_(other.degree_),
          distinct_(std::move(other.distinct_)),
          pole_count_(other.pole_count_),
          first_multiplicity_(other.first_multiplicity_),
          periodic_(other.periodic_) {
        other.flat_ = other.owned_;
    }

    KnotVector& operator=(const KnotVector& other) {
        if (this != &other) *this = KnotVector(other);
        return *this;
    }

    KnotVector& operator=(KnotVector&& other) noexcept {
        if (this != &other) {
            owned_ = std::move(other.owned_);
            flat_ = other.flat_;
            other.flat_ = other.owned_;
            degree_ = other.degree_;
            distinct_ = std::move(other.distinct_);
            pole_count_ = other.pole_count_;
            first_multiplicity_ = other.first_multiplicity_;
            periodic_ = other.periodic_;
        }
        return *this;
    }

    ~KnotVector() = default;

    std::span<const double> flat() const noexcept { return flat_; }
    std::size_t degree() const noexcept { return degree_; }
    std::size_t pole_count() const noexcept { return pole_count_; }
    std::uint64_t first_multiplicity() const noexcept { return first_multiplicity_; }
    bool is_periodic() const noexcept { return periodic_; }

    // Distinct knots and multiplicities, computed from the flat knots when not
    // given at construction.
    const Distinct& distinct() const;
    std::span<const double> knots() const { return distinct().knots; }
    std::span<const std::uint32_t> multiplicities() const { return distinct().multiplicities; }

    // [flat[p], flat[m - p - 1]] when open, [flat[0], flat[m - 1]] when periodic.
    Domain domain() const noexcept;
    // The period of a periodic vector, nothing for an open one.
    std::optional<double> period() const noexcept;
    // Span boundaries: the domain ends and every distinct knot strictly inside.
    std::vector<double> breaks() const;
    // Intervals between C0 creases (interior knots of multiplicity >= degree);
    // nothing for a closed direction that is smooth everywhere.
    std::optional<std::vector<std::pair<double, double>>> smooth_regions() const;
    // Whether the direction may have a crease at each of the given breaks.
    std::vector<bool> crease_breaks(std::span<const double> breaks) const;

    // A degree that does not fit the buffer size N throws InternalFailure.
    //
    // Span search at u: fills left[1..p] and right[1..p] and returns the first
    // pole index of the span. Open vectors clamp u to the domain, periodic ones
    // wrap it into the period (NaN and infinities go to the domain start).
    template <std::size_t N>
    std::size_t span_knots(double u, KnotDifferences<N>& left, KnotDifferences<N>& right) const;
    template <std::size_t N>
    std::size_t periodic_span_knots(double u, KnotDifferences<N>& left, KnotDifferences<N>& right) const;
    // The span search alone: the flat index s of the first knot of the span
    // holding u, with u clamped (open) or wrapped (periodic) as above.
    std::size_t span_index(double& u) const noexcept;
    // Flat index of the first knot of every span between consecutive breaks,
    // in order: span i of breaks() is [flat[s_i], flat[s_i + 1]].
    std::vector<std::size_t> span_starts() const;
    // Knot differences at u for the span whose first knot has flat index
    // `span` (as span_index gives it), without any search; returns the span's
    // first pole index. u is taken as it is: no clamping or wrapping.
    // First pole index of the span whose first knot has flat index `span`.
    std::size_t first_pole(std::size_t span) const noexcept {
        return periodic_ ? (span + pole_count_ + 1 - first_multiplicity_) % pole_count_ : span - degree_;
    }
    template <std::size_t N>
    std::size_t span_knots_at(std::size_t span, double u, KnotDifferences<N>& left, KnotDifferences<N>& right) const;
    // Basis values at u and, up to `order` (at most 2), their derivatives.
    template <std::size_t N>
    Window<N> window(unsigned order, double u) const;
    // Extraction matrix of the span holding u into the leading (p + 1) x (p + 1)
    // block of `matrix`; returns the span's first pole index.
    template <std::size_t N>
    std::size_t bezier_matrix(double u, BezierMatrix<N>& matrix) const;
    // The same for the span with first knot index `span`, the knot
    // differences taken at u (the span's midpoint when the span is known).
    template <std::size_t N>
    std::size_t bezier_matrix_at(std::size_t span, double u, BezierMatrix<N>& matrix) const;
    // Extraction matrices of the spans between consecutive breaks.
    SpanTable span_bezier_matrices(std::span<const double> breaks) const;

    // Same degree, periodic flag and flat knots (compared as floats).
    friend bool operator==(const KnotVector& a, const KnotVector& b) noexcept;

private:
    KnotVector(std::vector<double> flat, std::size_t degree, std::size_t pole_count, std::uint64_t first_multiplicity,
               bool periodic)
        : owned_(std::move(flat)),
          flat_(owned_),
          degree_(degree),
          pole_count_(pole_count),
          first_multiplicity_(first_multiplicity),
          periodic_(periodic) {}

    KnotVector(std::span<const double> flat, std::size_t degree, std::size_t pole_count,
               std::uint64_t first_multiplicity, bool periodic)
        : flat_(flat),
          degree_(degree),
          pole_count_(pole_count),
          first_multiplicity_(first_multiplicity),
          periodic_(periodic) {}

    // The flat knots: owned_, or knots held by the owner of this vector.
    std::vector<double> owned_;
    std::span<const double> flat_;
    std::size_t degree_ = 1;
    Lazy<Distinct> distinct_;
    std::size_t pole_count_ = 0;
    std::uint64_t first_multiplicity_ = 0;
    bool periodic_ = false;
};

// Groups the flat knots into runs of equal values: the first value of each run
// and its length. A NaN forms a run of its own; 0.0 and -0.0 share one.
KnotVector::Distinct distinct_knots(std::span<const double> flat);

}  // namespace tavrilon
