#include "bspline/fitting/basis_table.hpp"

#include "bspline/basis.hpp"

namespace tavrilon {

BasisTable::BasisTable(std::span<const double> knots, std::size_t degree, std::span<const double> parameters)
    : order_(degree + 1) {
    const std::size_t p = degree;
    const std::size_t last = knots.size() - p - 2;
    first_poles_.reserve(parameters.size());
    values_.reserve(parameters.size() * order_);
    KnotDifferences<LARGE_BASIS> left;
    KnotDifferences<LARGE_BASIS> right;
    std::size_t s = p;
    for (const double t : parameters) {
        if (s < last) {
            std::size_t next = s + 1;
            while (next <= last && t >= knots[next]) ++next;
            s = next - 1;
        }
        const auto n = basis_at(p, s, knots, t, left, right);
        first_poles_.push_back(s - p);
        values_.insert(values_.end(), n.begin(), n.begin() + static_cast<std::ptrdiff_t>(order_));
    }
}

Point3D BasisTable::point(std::size_t row, std::span<const Point3D> poles) const noexcept {
    const std::size_t first = first_poles_[row];
    const std::size_t available = first < poles.size() ? poles.size() - first : 0;
    const std::size_t count = order_ < available ? order_ : available;
    const double* v = values_.data() + row * order_;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
        const Point3D& q = poles[first + k];
        x += v[k] * q.x;
        y += v[k] * q.y;
        z += v[k] * q.z;
    }
    return {x, y, z};
}

}  // namespace tavrilon
