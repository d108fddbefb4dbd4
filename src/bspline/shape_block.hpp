#pragma once
// ShapeBlock: the flat knots, poles and (for a rational shape) weights of one
// B-spline parameter direction in a single heap block, so that a new curve
// costs one allocation instead of one per array. Poles come first (they need
// the strictest alignment), then the knots, then the weights. A copy copies
// the block; a move hands it over, so spans into it stay valid.

#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

#include "values/point.hpp"

namespace tavrilon {

class ShapeBlock {
public:
    ShapeBlock() noexcept = default;
    ShapeBlock(std::size_t knot_count, std::size_t pole_count, bool rational)
        : data_(std::make_unique_for_overwrite<std::byte[]>(bytes(knot_count, pole_count, rational))),
          knot_count_(knot_count),
          pole_count_(pole_count),
          rational_(rational) {}

    ShapeBlock(const ShapeBlock& other) : ShapeBlock(other.knot_count_, other.pole_count_, other.rational_) {
        if (other.data_) std::memcpy(data_.get(), other.data_.get(), bytes(knot_count_, pole_count_, rational_));
    }
    ShapeBlock(ShapeBlock&& other) noexcept
        : data_(std::move(other.data_)),
          knot_count_(std::exchange(other.knot_count_, 0)),
          pole_count_(std::exchange(other.pole_count_, 0)),
          rational_(other.rational_) {}
    ShapeBlock& operator=(const ShapeBlock& other) {
        if (this != &other) *this = ShapeBlock(other);
        return *this;
    }
    ShapeBlock& operator=(ShapeBlock&& other) noexcept {
        data_ = std::move(other.data_);
        knot_count_ = std::exchange(other.knot_count_, 0);
        pole_count_ = std::exchange(other.pole_count_, 0);
        rational_ = other.rational_;
        return *this;
    }

    std::span<Point3D> poles() noexcept { return {pole_data(), pole_count_}; }
    std::span<double> knots() noexcept { return {knot_data(), knot_count_}; }
    // Empty for a non-rational shape.
    std::span<double> weights() noexcept { return {weight_data(), rational_ ? pole_count_ : 0}; }
    std::span<const Point3D> poles() const noexcept { return const_cast<ShapeBlock*>(this)->poles(); }
    std::span<const double> knots() const noexcept { return const_cast<ShapeBlock*>(this)->knots(); }
    std::span<const double> weights() const noexcept { return const_cast<ShapeBlock*>(this)->weights(); }
    bool is_rational() const noexcept { return rational_; }

private:
    static std::size_t bytes(std::size_t knot_count, std::size_t pole_count, bool rational) noexcept {
        return pole_count * sizeof(Point3D) + (knot_count + (rational ? pole_count : 0)) * sizeof(double);
    }
    // The bytes of a new[] block give implicit-lifetime objects (doubles and
    // the aggregate Point3D) their storage.
    Point3D* pole_data() noexcept { return reinterpret_cast<Point3D*>(data_.get()); }
    double* knot_data() noexcept { return reinterpret_cast<double*>(data_.get() + pole_count_ * sizeof(Point3D)); }
    double* weight_data() noexcept { return knot_data() + knot_count_; }

    std::unique_ptr<std::byte[]> data_;
    std::size_t knot_count_ = 0;
    std::size_t pole_count_ = 0;
    bool rational_ = false;
};

}  // namespace tavrilon
