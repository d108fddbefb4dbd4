#pragma once
// One of each analytic surface on the same tilted frame, in the order of the
// Surface variant: plane, cylinder, cone, sphere, torus.

#include <vector>

#include "surfaces/surface.hpp"

namespace tavrilon::testing_support {

inline std::vector<Surface> sample_surfaces() {
    const Frame3D f = *Frame3D::make({1, -2, 0.5}, {0.3, -0.4, 0.8}, {1, 0, 0});
    return {Plane::from_frame(f), *Cylinder::from_frame(f, 2.0), *Cone::from_frame(f, -0.6, 1.5),
            *Sphere::from_frame(f, 3.0), *Torus::from_frame(f, 4.0, 1.25)};
}

}  // namespace tavrilon::testing_support
