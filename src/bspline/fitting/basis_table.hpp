#pragma once
// The basis table of a fit: for every data parameter, the first pole whose
// basis function is non-zero there and the p + 1 non-zero values. Interpolation,
// least squares and deviation measurement all read it.

#include <cstddef>
#include <span>
#include <vector>

#include "values/point.hpp"

namespace tavrilon {

class BasisTable {
public:
    // Over clamped flat knots and parameters in non-decreasing order. The span
    // search only moves forward; a parameter equal to 1 lands in the last span.
    BasisTable(std::span<const double> knots, std::size_t degree, std::span<const double> parameters);

    std::size_t rows() const noexcept { return first_poles_.size(); }
    // degree + 1
    std::size_t order() const noexcept { return order_; }
    std::size_t first_pole(std::size_t row) const noexcept { return first_poles_[row]; }
    std::span<const std::size_t> first_poles() const noexcept { return first_poles_; }
    // The basis values of a row; entry k belongs to pole first_pole(row) + k.
    std::span<const double> values(std::size_t row) const noexcept {
        return std::span<const double>(values_).subspan(row * order_, order_);
    }

    // The fitted point of a row: Σ values[k]·poles[first + k] over the poles
    // that exist, summed in index order.
    Point3D point(std::size_t row, std::span<const Point3D> poles) const noexcept {
        const std::size_t first = first_poles_[row];
        const std::size_t available = first < poles.size() ? poles.size() - first : 0;
        const std::size_t count = order_ < available ? order_ : available;
        const double* v = values_.data() + row * order_;
        const Point3D* q = poles.data() + first;
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        for (std::size_t k = 0; k < count; ++k) {
            x += v[k] * q[k].x;
            y += v[k] * q[k].y;
            z += v[k] * q[k].z;
        }
        return {x, y, z};
    }

private:
    std::vector<std::size_t> first_poles_;
    std::vector<double> values_;
    std::size_t order_ = 0;
};

}  // namespace tavrilon
