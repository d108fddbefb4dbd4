#include "bspline/pole_rows.hpp"

#include <string>

#include "internal_failure.hpp"

namespace tavrilon {

namespace {

// Appends the pole of homogeneous value h (and its weight when rational).
inline void append_converted(CartesianPoles& out, const HomogeneousPoint& h) {
    if (!out.weights) {
        out.poles.push_back({h[0], h[1], h[2]});
        return;
    }
    const double r = 1.0 / h[3];
    out.poles.push_back({h[0] * r, h[1] * r, h[2] * r});
    out.weights->push_back(h[3]);
}

// Appends input entries [from, to) unchanged.
inline void append_kept(CartesianPoles& out, const WeightedPoles& before, std::size_t from, std::size_t to) {
    out.poles.insert(out.poles.end(), before.poles().begin() + static_cast<std::ptrdiff_t>(from),
                     before.poles().begin() + static_cast<std::ptrdiff_t>(to));
    if (out.weights) {
        out.weights->insert(out.weights->end(), before.weights().begin() + static_cast<std::ptrdiff_t>(from),
                            before.weights().begin() + static_cast<std::ptrdiff_t>(to));
    }
}

}  // namespace

WeightedPoles::WeightedPoles(std::span<const Point3D> poles, std::span<const double> weights)
    : poles_(poles), weights_(weights) {
    if (!weights.empty() && weights.size() != poles.size()) {
        throw InternalFailure("WeightedPoles: " + std::to_string(weights.size()) + " weights for " +
                              std::to_string(poles.size()) + " poles");
    }
}

void WeightedPoles::copy_to(std::size_t start, std::span<HomogeneousPoint> out) const {
    if (start > size() || out.size() > size() - start) {
        throw InternalFailure("WeightedPoles::copy_to: poles " + std::to_string(start) + " .. " +
                              std::to_string(start + out.size()) + " past " + std::to_string(size()));
    }
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = (*this)[start + i];
}

HomogeneousRows::HomogeneousRows(PoleLayout layout, std::size_t positions)
    : layout_(layout), positions_(positions), values_(layout.rows * positions, HomogeneousPoint{}) {
    if (layout.rows == 0) throw InternalFailure("HomogeneousRows: a layout of no rows");
}

HomogeneousRows HomogeneousRows::from_poles(const WeightedPoles& source, PoleLayout layout) {
    if (layout.rows == 0 || source.size() % layout.rows != 0) {
        throw InternalFailure("HomogeneousRows::from_poles: " + std::to_string(source.size()) +
                              " poles are not a whole number of " + std::to_string(layout.rows) + " rows");
    }
    HomogeneousRows rows(layout, source.size() / layout.rows);
    source.copy_to(0, rows.values_);
    return rows;
}

CartesianPoles from_homogeneous(const EditedRows& edited, const WeightedPoles& before, PoleLayout layout) {
    return from_homogeneous(edited, edited.held, before, layout);
}

CartesianPoles from_homogeneous(const EditedRows& edited, std::span<const HomogeneousPoint> held,
                                const WeightedPoles& before, PoleLayout layout) {
    const std::size_t outer = layout.outer_rows();
    const std::size_t g = layout.group_width();
    const std::size_t h = edited.positions;
    const std::size_t kf = edited.kept_front;
    const std::size_t kb = edited.kept_back;
    if (layout.rows == 0 || before.size() % outer != 0 || held.size() % outer != 0 || kf + kb > h ||
        kf < edited.first_held) {
        throw InternalFailure("from_homogeneous: the edited rows do not fit the layout");
    }
    const std::size_t c = before.size() / outer;        // input entries per outer row
    const std::size_t c_h = held.size() / outer;  // held entries per outer row
    const std::size_t converted = g * (h - kf - kb);
    const std::size_t skip = g * (kf - edited.first_held);
    if (g * (kf + kb) > c || skip + converted > c_h) {
        throw InternalFailure("from_homogeneous: kept or held positions out of range");
    }

    CartesianPoles out;
    out.poles.reserve(h * g * outer);
    if (before.rational()) {
        out.weights.emplace();
        out.weights->reserve(h * g * outer);
    }
    for (std::size_t o = 0; o < outer; ++o) {
        append_kept(out, before, o * c, o * c + g * kf);
        const HomogeneousPoint* share = held.data() + o * c_h + skip;
        for (std::size_t i = 0; i < converted; ++i) append_converted(out, share[i]);
        append_kept(out, before, (o + 1) * c - g * kb, (o + 1) * c);
    }
    return out;
}

CartesianPoles to_cartesian(const HomogeneousRows& rows, bool rational) {
    CartesianPoles out;
    out.poles.reserve(rows.values().size());
    if (rational) {
        out.weights.emplace();
        out.weights->reserve(rows.values().size());
    }
    for (const HomogeneousPoint& v : rows.values()) append_converted(out, v);
    return out;
}

}  // namespace tavrilon
