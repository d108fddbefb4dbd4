#pragma once
// B-spline surfaces and patch nets shared by the tests of the nets, the patch
// tree and the bounds over a net.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bspline_surface_oracle.hpp"
#include "surfaces/bspline/bspline_surface.hpp"
#include "surfaces/bspline/patch_tree.hpp"

namespace tavrilon::testing_support {

inline std::size_t coords_of(const BSplineSurface& s) { return s.is_rational() ? 4 : 3; }
inline std::size_t net_length(const BSplineSurface& s) {
    return (s.u_degree() + 1) * (s.v_degree() + 1) * coords_of(s);
}

// The net of patch k, written through the surface.
inline std::vector<double> net_of(const BSplineSurface& s, std::size_t k) {
    std::vector<double> scratch(net_length(s));
    std::vector<double> net(net_length(s));
    s.write_patch_net(s.patch_tree(), k, scratch, net);
    return net;
}

// Surfaces of given degrees, clamped with one interior knot, or periodic in v.
inline BSplineSurface of_degrees(std::size_t p, std::size_t q, bool rational, bool periodic_v = false) {
    const DirectionCase u{
        p, {0, 0.4, 1}, {static_cast<std::uint32_t>(p + 1), 1, static_cast<std::uint32_t>(p + 1)}, false};
    const DirectionCase v = periodic_v ? DirectionCase{q, {0, 1, 2, 3}, {1, 1, 1, 1}, true}
                                       : DirectionCase{
                                             q,
                                             {0, 0.7, 1},
                                             {static_cast<std::uint32_t>(q + 1), 2, static_cast<std::uint32_t>(q + 1)},
                                             false};
    return catalogue_surface({"degrees", u, v, rational}, 50 + p * 7 + q);
}

}  // namespace tavrilon::testing_support
