#include "reference_cutting.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "reference_insertion.hpp"

namespace tavrilon::reference {

namespace {

using Index = std::int64_t;

std::size_t count_below(std::span<const double> s, double x) {
    return static_cast<std::size_t>(std::lower_bound(s.begin(), s.end(), x) - s.begin());
}
std::size_t count_at_most(std::span<const double> s, double x) {
    return static_cast<std::size_t>(std::upper_bound(s.begin(), s.end(), x) - s.begin());
}

// Where a cut lies among the stretch knots before and after refinement.
struct Cut {
    double value;              // the parameter as given
    std::size_t first_index;   // its first and last copies among the refined knots
    std::size_t last_index;
    std::size_t stretch_end;   // stretch knots <= the snapped cut
    std::size_t multiplicity;  // its copies among the stretch knots
};

}  // namespace

std::vector<editing::Piece> cut(const KnotVector& kv, std::span<const Point3D> poles, std::span<const double> weights,
                                PoleLayout layout, std::span<const double> parameters) {
    const std::size_t p = kv.degree();
    const std::size_t n = kv.pole_count();
    const std::size_t g = layout.group_width();
    const editing::Stretch st = editing::stretch_knots(kv, parameters.front(), parameters.back());
    const std::span<const double> sk = st.knots;
    const std::size_t m = sk.size() - p - 1;

    // The stretch's poles of every row.
    const std::vector<Row> rows = rows_of(poles, weights, layout);
    const auto source_index = [&](Index j) {
        const Index at = st.first_pole + j;
        const auto nn = static_cast<Index>(n);
        return static_cast<std::size_t>(kv.is_periodic() ? ((at % nn) + nn) % nn : at);
    };
    std::vector<Row> stretch_rows;
    for (const Row& row : rows) {
        Row s(m);
        for (std::size_t j = 0; j < m; ++j) s[j] = row[source_index(static_cast<Index>(j))];
        stretch_rows.push_back(std::move(s));
    }

    // Every cut raised to multiplicity p at once.
    const std::vector<double> x = editing::snapped(p, sk, parameters);
    std::vector<double> inserted;
    std::vector<Cut> cuts;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const std::size_t end = count_at_most(sk, x[i]);
        const std::size_t mult = end - count_below(sk, x[i]);
        if (mult < p) inserted.insert(inserted.end(), p - mult, x[i]);
        cuts.push_back({parameters[i], 0, 0, end, mult});
    }
    const std::vector<double> refined_knots = merged(sk, inserted);
    std::vector<Row> refined = stretch_rows;
    if (!inserted.empty()) {
        for (Row& row : refined) row = refine_row(p, sk, refined_knots, inserted, row);
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        cuts[i].first_index = count_below(refined_knots, x[i]);
        cuts[i].last_index = count_at_most(refined_knots, x[i]) - 1;
    }

    std::vector<editing::Piece> pieces;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const Cut& a = cuts[i];
        const Cut& b = cuts[i + 1];
        std::vector<double> flat(p + 1, a.value);
        flat.insert(flat.end(), refined_knots.begin() + static_cast<std::ptrdiff_t>(a.last_index + 1),
                    refined_knots.begin() + static_cast<std::ptrdiff_t>(b.first_index));
        flat.insert(flat.end(), p + 1, b.value);
        const std::size_t from = a.last_index - p;
        const std::size_t count = b.first_index - from;
        std::vector<Row> piece_rows;
        for (const Row& row : refined)
            piece_rows.emplace_back(row.begin() + static_cast<std::ptrdiff_t>(from),
                                    row.begin() + static_cast<std::ptrdiff_t>(from + count));
        // Raising a cut of multiplicity m in span k to p copies moves the
        // stretch poles k - p + 1 .. k - m - 1 (A5.5); the poles from after
        // those of the first cut to the one starting the second cut's span
        // are untouched, and a rational piece takes them as they are. Stretch
        // pole j sits at refined position j + the copies inserted before it.
        const std::size_t ka = a.stretch_end - 1;
        const std::size_t kb = b.stretch_end - 1;
        const std::size_t start = ka - std::min(a.multiplicity, p);
        const std::size_t end = std::min(kb - p, m - 1);
        const std::size_t before = a.last_index + 1 - a.stretch_end;
        std::vector<std::optional<std::size_t>> kept(count);
        for (std::size_t j = start; j <= end; ++j) kept.at(j + before - from) = source_index(static_cast<Index>(j));
        CartesianPoles out;
        out.poles.resize(piece_rows.size() * count);
        if (!weights.empty()) out.weights.emplace(out.poles.size());
        for (std::size_t row = 0; row < piece_rows.size(); ++row) {
            const std::size_t o = row / g;
            const std::size_t e = row % g;
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t at = (o * count + k) * g + e;
                const HomogeneousPoint& q = piece_rows[row][k];
                if (weights.empty()) {
                    out.poles[at] = {q[0], q[1], q[2]};
                } else if (kept[k]) {
                    const std::size_t src = (*kept[k] + o * n) * g + e;
                    out.poles[at] = poles[src];
                    (*out.weights)[at] = weights[src];
                } else {
                    const double rho = 1.0 / q[3];
                    out.poles[at] = {q[0] * rho, q[1] * rho, q[2] * rho};
                    (*out.weights)[at] = q[3];
                }
            }
        }
        pieces.push_back({KnotVector::from_flat(p, std::move(flat), false), std::move(out)});
    }
    return pieces;
}

}  // namespace tavrilon::reference
