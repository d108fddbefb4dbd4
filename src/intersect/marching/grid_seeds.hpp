#pragma once
// Meeting points of two surfaces seeded from a grid of samples on one,
// projected onto the other: where a curve passes between samples (they lie
// on either side of the other surface) or the distance has a turning point.

#include <cstddef>
#include <utility>
#include <vector>

#include "intersect/marching/leaf_seeds.hpp"
#include "intersect/marching/surface_meet.hpp"
#include "intersect/marching/traced_curves.hpp"
#include "surfaces/surface.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// Meeting points seeded from a 25 x 25 grid on `sampled` over the given
// parameter ranges, refined by `meet_at`, handed to `found` one by one as
// they are met: the grid samples whose projection distance onto `other` is
// at most that of each grid neighbour (tried again from a few points around
// the sample where `meet_at` fails there, the surfaces being nearly
// parallel), and those no farther from `other` than from a neighbour on its
// other side (a curve passes between them); `sampled`'s parameters first.
// With `traced`, a sample next to a curve passing between samples is left
// out when every grid edge it lies across there is crossed by a traced
// curve already. `side` is 0 when `sampled` is the first surface of the
// traced quadruples, 2 when it is the second. A sink that traces each seed
// at once lets the samples after it be tested against its curve.
void grid_seeds(const Surface& sampled, const Surface& other, std::pair<double, double> u_range,
                std::pair<double, double> v_range, const Tolerance& tol, const TracedCurves* traced, std::size_t side,
                const SeedSink& found);

}  // namespace tavrilon
