#pragma once
// One Gauss–Newton step towards a meeting point of two curves, a(s) = b(t):
// the least-squares solution of [a′ −b′]·(ds, dt) = a(s) − b(t).

#include <array>
#include <optional>

#include "math/span_coordinates.hpp"
#include "values/vector.hpp"

namespace tavrilon {

// (ds, dt) to subtract from (s, t), with u = a′(s), v = −b′(t) and r = a(s) −
// b(t); nothing when the tangents are parallel (or not finite).
inline std::optional<std::array<double, 2>> meeting_step(Vector3D u, Vector3D v, Vector3D r) noexcept {
    const SpanCoordinates gram{u, v};
    if (!(gram.det > 0.0)) return std::nullopt;
    const std::array<double, 2> step = gram.of(r);
    if (!(step[0] == step[0]) || !(step[1] == step[1])) return std::nullopt;
    return step;
}

}  // namespace tavrilon
