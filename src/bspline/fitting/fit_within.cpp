#include "bspline/fitting/fit_within.hpp"

#include <algorithm>

#include "bspline/fitting/knot_placement.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

// Within the bound at every data index; a NaN deviation or bound never is.
bool all_within(std::span<const double> deviations, double bound) {
    for (const double d : deviations) {
        if (!(bound >= d)) return false;
    }
    return true;
}

// Data indices [first, end) in one knot span, with their largest deviation.
struct Run {
    std::size_t first;
    std::size_t end;
    double largest;
};

void collect_runs(const BasisTable& table, std::span<const double> deviations, std::vector<Run>& runs) {
    runs.clear();
    const std::size_t m = table.rows();
    std::size_t start = 0;
    double largest = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
        largest = max_ignoring_nan(largest, deviations[i]);
        if (i + 1 == m || table.first_pole(i + 1) != table.first_pole(i)) {
            runs.push_back({start, i + 1, largest});
            start = i + 1;
            largest = 0.0;
        }
    }
}

// Marks the runs that get a knot: qualifying runs of two or more points, and
// for a qualifying single point its neighbours of two or more points.
template <class Qualifies>
bool mark_runs(std::span<const Run> runs, std::vector<bool>& marks, Qualifies&& qualifies) {
    const auto wide = [&](std::size_t r) { return runs[r].end - runs[r].first >= 2; };
    bool any = false;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (!qualifies(runs[r].largest)) continue;
        if (wide(r)) {
            marks[r] = true;
            any = true;
            continue;
        }
        if (r > 0 && wide(r - 1)) {
            marks[r - 1] = true;
            any = true;
        }
        if (r + 1 < runs.size() && wide(r + 1)) {
            marks[r + 1] = true;
            any = true;
        }
    }
    return any;
}

// Phase 1: knots inserted where the deviation is worst, starting from a single
// Bezier span. A fit within the bound, or nothing when the fit fails, no knot
// can be placed, or the poles would reach the number of data points.
std::optional<Fit> adaptive_phase(const FitSearch& search) {
    const std::span<const double> t = search.parameters;
    const std::size_t m = t.size();
    const std::size_t p = search.degree;
    const double tol = search.bound;
    std::vector<double> knots = bezier_knots(p);
    std::vector<double> deviations(m, 0.0);
    std::vector<Run> runs;
    std::vector<bool> marks;
    while (true) {
        const BasisTable table(knots, p, t);
        auto poles = search.fit(knots.size(), table, deviations);
        if (!poles) return std::nullopt;
        double worst = 0.0;
        bool has_nan = false;
        for (const double d : deviations) {
            worst = max_ignoring_nan(worst, d);
            has_nan = has_nan || d != d;
        }
        if (!has_nan && tol >= worst) return Fit{std::move(knots), std::move(*poles)};

        collect_runs(table, deviations, runs);
        marks.assign(runs.size(), false);
        const double half_way = (worst + tol) * 0.5;
        if (!mark_runs(runs, marks, [&](double d) { return d > tol && d >= half_way; })) {
            mark_runs(runs, marks, [&](double d) { return d > tol; });
        }
        const std::size_t before = knots.size();
        for (std::size_t r = 0; r < runs.size(); ++r) {
            if (!marks[r]) continue;
            const std::size_t mid = runs[r].first + (runs[r].end - runs[r].first) / 2;
            knots.push_back((t[mid - 1] + t[mid]) * 0.5);
        }
        if (knots.size() == before || knots.size() - p - 1 >= m) return std::nullopt;
        std::stable_sort(knots.begin(), knots.end(), total_order_less);
    }
}

// Phase 2: the fewest poles below `hi` on spread knots, assuming a failing
// count fails for every smaller one and a success holds for every larger one.
std::optional<Fit> count_search(const FitSearch& search, std::size_t hi) {
    const std::size_t p = search.degree;
    std::vector<double> deviations(search.parameters.size(), 0.0);
    std::size_t lo = p;
    std::optional<Fit> best;
    std::size_t step = 1;
    for (std::size_t count = p + 1; count < hi;) {
        auto fit = fit_on_spread_knots(search, count, deviations);
        if (fit) {
            best = std::move(fit);
            hi = count;
            break;
        }
        lo = count;
        step *= 2;
        count += step;
    }
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        auto fit = fit_on_spread_knots(search, mid, deviations);
        if (fit) {
            best = std::move(fit);
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return best;
}

std::size_t pole_count_of(const Fit& fit, std::size_t degree) { return fit.knots.size() - degree - 1; }

}  // namespace

std::optional<Fit> fit_on_spread_knots(const FitSearch& search, std::size_t pole_count, std::span<double> deviations) {
    std::vector<double> knots = approximation_knots(search.parameters, pole_count, search.degree);
    const BasisTable table(knots, search.degree, search.parameters);
    auto poles = search.fit(knots.size(), table, deviations);
    if (!poles || !all_within(deviations, search.bound)) return std::nullopt;
    return Fit{std::move(knots), std::move(*poles)};
}

std::optional<Fit> fit_within(const FitSearch& search) {
    if (auto fit = adaptive_phase(search)) return fit;
    return count_search(search, search.parameters.size());
}

std::optional<Fit> fit_within_fewest(const FitSearch& search) {
    std::optional<Fit> first = adaptive_phase(search);
    const std::size_t hi = first ? pole_count_of(*first, search.degree) : search.parameters.size();
    if (auto fewer = count_search(search, hi)) return fewer;
    return first;
}

}  // namespace tavrilon
