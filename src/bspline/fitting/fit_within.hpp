#pragma once
// Fitting with few poles within a deviation bound, written once over a fit
// callback: a curve fits its points, a grid fits all its rows (or columns) on
// one knot vector and reports the worst deviation over the lines.
//
// Phase 1 starts from one Bezier span and inserts knots in the spans where the
// deviation is worst; phase 2 searches the pole count on spread knots (trial
// counts p + 1, p + 3, p + 7, p + 15, ..., then bisection).

#include <cstddef>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "bspline/fitting/basis_table.hpp"
#include "bspline/fitting/interpolation.hpp"
#include "values/point.hpp"

namespace tavrilon {

// A non-owning reference to a fit callback: given the knot count and the basis
// table of the search's parameters on those knots, it fits knot count - p - 1
// poles (per line) and, on success, writes one deviation per data index.
class FitCallback {
public:
    using Result = std::optional<std::vector<Point3D>>;

    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, FitCallback>)
    FitCallback(F&& f) noexcept  // NOLINT: implicit on purpose, callers pass lambdas
        : object_(const_cast<void*>(static_cast<const void*>(&f))),
          call_([](void* o, std::size_t knot_count, const BasisTable& table, std::span<double> deviations) {
              return (*static_cast<std::remove_reference_t<F>*>(o))(knot_count, table, deviations);
          }) {}

    Result operator()(std::size_t knot_count, const BasisTable& table, std::span<double> deviations) const {
        return call_(object_, knot_count, table, deviations);
    }

private:
    void* object_;
    Result (*call_)(void*, std::size_t, const BasisTable&, std::span<double>);
};

// The search's fixed inputs.
struct FitSearch {
    std::span<const double> parameters;
    std::size_t degree;
    FitCallback fit;
    double bound;
};

// One trial of phase 2: `pole_count` poles on approximation knots; a result
// only when every deviation is within the bound (NaN deviations or a NaN bound
// fail). `deviations` holds one entry per parameter.
std::optional<Fit> fit_on_spread_knots(const FitSearch& search, std::size_t pole_count, std::span<double> deviations);

// The curve search: a phase-1 success is final; nothing when neither phase
// finds a fit within the bound.
std::optional<Fit> fit_within(const FitSearch& search);

// The grid search: phase 2 also runs below a phase-1 success and keeps the
// fewer poles.
std::optional<Fit> fit_within_fewest(const FitSearch& search);

}  // namespace tavrilon
