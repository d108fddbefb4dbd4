/*
 * Measures and normalizes vectors by the square root of the squared length, rescaling finite ones
 * whose square leaves the usable range. Rescaling divides by the largest |component|, which
 * becomes 1, so the new squared length lies between 1 and 3. Normalizing needs no factor
 * afterwards, while a magnitude is multiplied back.
 */
#include "vector.hpp"

namespace tavrilon {
namespace {

Vector2D divide(Vector2D v, double sq) noexcept {
    const double len = std::sqrt(sq);
    return {v.x / len, v.y / len};
}

Vector3D divide(Vector3D v, double sq) noexcept {
    const double len = std::sqrt(sq);
    return {v.x / len, v.y / len, v.z / len};
}

}  // namespace

double magnitude_without_overflow(Vector3D v) noexcept {
    const double sq = squared_magnitude(v);
    if (sq == INFINITY && is_finite(v.x) && is_finite(v.y) && is_finite(v.z)) {
        const double m = std::fmax(std::fmax(std::fabs(v.x), std::fabs(v.y)), std::fabs(v.z));
        // For (3e200, 4e200, 0), m = 4e200 and w = (0.75, 1, 0), whose length 1.25 gives 5e200.
        const Vector3D w{v.x / m, v.y / m, v.z / m};
        return m * std::sqrt(squared_magnitude(w));
    }
    return std::sqrt(sq);
}

double magnitude_at_any_scale(Vector3D v) noexcept {
    const double sq = squared_magnitude(v);
    if (sq >= MIN_NORMAL && sq < INFINITY) return std::sqrt(sq);
    // Infinite or NaN components keep the plain result, since dividing by an infinite m would turn
    // infinity into NaN.
    if (!(is_finite(v.x) && is_finite(v.y) && is_finite(v.z))) return std::sqrt(sq);
    const double m = std::fmax(std::fmax(std::fabs(v.x), std::fabs(v.y)), std::fabs(v.z));
    // A zero vector must leave here, or the division would be 0/0.
    if (m == 0.0) return 0.0;
    const Vector3D w{v.x / m, v.y / m, v.z / m};
    return m * std::sqrt(squared_magnitude(w));
}

double magnitude_at_any_scale(Vector2D v) noexcept { return magnitude_at_any_scale(Vector3D{v.x, v.y, 0.0}); }

std::optional<Vector2D> normalized(Vector2D v) noexcept {
    const double sq = squared_magnitude(v);
    // A NaN squared length fails this comparison, so such a vector comes back with NaN components,
    // not as nothing.
    if (sq <= MIN_NORMAL) return std::nullopt;
    if (sq == INFINITY && is_finite(v.x) && is_finite(v.y)) {
        const double m = std::fmax(std::fabs(v.x), std::fabs(v.y));
        const Vector2D w{v.x / m, v.y / m};
        return divide(w, squared_magnitude(w));
    }
    return divide(v, sq);
}

std::optional<Vector3D> normalized(Vector3D v) noexcept {
    const double sq = squared_magnitude(v);
    if (sq <= MIN_NORMAL) return std::nullopt;
    if (sq == INFINITY && is_finite(v.x) && is_finite(v.y) && is_finite(v.z)) {
        const double m = std::fmax(std::fmax(std::fabs(v.x), std::fabs(v.y)), std::fabs(v.z));
        const Vector3D w{v.x / m, v.y / m, v.z / m};
        return divide(w, squared_magnitude(w));
    }
    return divide(v, sq);
}

}  // namespace tavrilon
