#pragma once
// One Gauss–Newton step towards a meeting point of two curves, a(s) = b(t):
// the least-squares solution of [a′ −b′]·(ds, dt) = a(s) − b(t).

#include <array>
#include <optional>

#include "values/vector.hpp"

namespace tavrilon {

// (ds, dt) to subtract from (s, t), with u = a′(s), v = −b′(t) and r = a(s) −
// b(t); nothing when the tangents are parallel (or not finite).
inline std::optional<std::array<double, 2>> meeting_step(Vector3D u, Vector3D v, Vector3D r) noexcept {
    const double g11 = dot(u, u);
    const double g12 = dot(u, v);
    const double g22 = dot(v, v);
    const double h1 = dot(u, r);
    const double h2 = dot(v, r);
    const double det = g11 * g22 - g12 * g12;
    if (!(det > 0.0)) return std::nullopt;
    const double ds = (g22 * h1 - g12 * h2) / det;
    const double dt = (g11 * h2 - g12 * h1) / det;
    if (!(ds == ds) || !(dt == dt)) return std::nullopt;
    return std::array<double, 2>{ds, dt};
}

}  // namespace tavrilon
