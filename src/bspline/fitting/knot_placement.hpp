#pragma once
// Knot vectors of fitting: averaged knots for interpolation, knots spread over
// the parameters for a given pole count, averaged knots of evenly chosen
// parameters for a pole count the spread knots cannot carry, and the split of
// flat knots into distinct knots and multiplicities. Every fit is clamped on
// [0, 1].

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavrilon {

// n + p + 1 flat knots for n parameters and degree p (1 <= p <= n - 1): p + 1
// zeros, knot p + j = (t_j + ... + t_{j+p-1}) / p for j = 1 .. n - p - 1 (a
// sliding sum), p + 1 ones.
std::vector<double> averaged_knots(std::span<const double> parameters, std::size_t degree);

// n + p + 1 flat knots for n poles of degree p over m >= 2 parameters
// (n >= p + 1): interior knot j interpolates linearly between the parameters
// at index position j·(m - 1)/(n - p).
std::vector<double> approximation_knots(std::span<const double> parameters, std::size_t pole_count, std::size_t degree);

// n + p + 1 flat knots for n poles of degree p over m >= n parameters
// (n >= p + 1): the averaged knots of the n parameters at the indices
// k·(m - 1)/(n - 1) rounded to the nearest (halves up), k = 0 .. n - 1. Those
// indices increase strictly, so the data at them alone can be interpolated on
// these knots: the least-squares system over all the data is at least as well
// conditioned as that interpolation, whatever n. With n = m they are the
// interpolation knots.
std::vector<double> evenly_averaged_knots(std::span<const double> parameters, std::size_t pole_count,
                                          std::size_t degree);

// Clamped knots of one Bezier span on [0, 1].
std::vector<double> bezier_knots(std::size_t degree);

struct CompressedKnots {
    std::vector<double> knots;
    std::vector<std::uint32_t> multiplicities;
};

// Runs of exactly equal flat knots as distinct knots with their multiplicities.
CompressedKnots compress_knots(std::span<const double> flat);

}  // namespace tavrilon
