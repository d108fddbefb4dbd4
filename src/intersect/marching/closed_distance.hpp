#pragma once
// Signed distances to the surfaces that have a closed form for them (plane,
// sphere, cylinder, torus): far cheaper than a projection where only the
// distance and the side of a point are wanted, as for the samples of a
// seeding grid.

#include <optional>

#include "surfaces/surface.hpp"
#include "values/frame.hpp"
#include "values/point.hpp"

namespace tavrilon {

class ClosedDistance {
public:
    // The closed form of `s`, or nothing for a surface without one.
    static std::optional<ClosedDistance> of(const Surface& s) noexcept;

    // The distance from p to the surface, negative below a plane (against
    // its normal) and inside a sphere, cylinder or torus; NaN where it does
    // not come out finite.
    double operator()(Point3D p) const noexcept;

private:
    enum class Kind { Plane, Sphere, Cylinder, Torus };
    ClosedDistance(Kind kind, const Frame3D& frame, double major, double minor) noexcept
        : kind_(kind), frame_(frame), major_(major), minor_(minor) {}

    Kind kind_;
    Frame3D frame_;
    double major_;
    double minor_;
};

}  // namespace tavrilon
