/*
 * Short builders that give the discretization tests their criteria and conics.
 */
#pragma once
// Criteria and conics in the world frame shared by the discretization tests.

#include <optional>

#include "curves/analytic/circle.hpp"
#include "curves/analytic/ellipse.hpp"
#include "curves/analytic/hyperbola.hpp"
#include "curves/analytic/parabola.hpp"
#include "discretization/criteria.hpp"

namespace tavrilon::testing_support {

// The result of make is dereferenced without a check, as in the conic builders below, so callers
// must pass values that make accepts. Leaving out the angle means that only the chord deviation
// bounds the segments.
inline DiscretizationCriteria criteria(double chord, std::optional<double> angle = std::nullopt) {
    return *DiscretizationCriteria::make(chord, angle);
}

inline Circle3D unit_circle() { return *Circle3D::from_frame(Frame3D::world(), 1.0); }
inline Ellipse3D ellipse(double a, double b) { return *Ellipse3D::from_frame(Frame3D::world(), a, b); }
inline Parabola3D parabola(double f) { return *Parabola3D::from_frame(Frame3D::world(), f); }
inline Hyperbola3D hyperbola(double a, double b) { return *Hyperbola3D::from_frame(Frame3D::world(), a, b); }

}  // namespace tavrilon::testing_support
