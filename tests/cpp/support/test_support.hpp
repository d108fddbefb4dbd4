/*
 * Lets a failed check explain itself: the comparisons return a gtest AssertionResult and stream
 * the offending values through the printers above them. Random wraps one engine that each draw
 * advances, so the samples a test sees depend on the seed and also on the order of its calls.
 */
#pragma once
// Shared helpers for the core tests: reproducible random values, approximate
// comparisons and printers for the value types.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>

#include "values/frame.hpp"
#include "values/frame_error.hpp"
#include "values/point.hpp"
#include "values/vector.hpp"

namespace tavrilon {

inline std::ostream& operator<<(std::ostream& os, Vector3D v) {
    return os << "Vector3D(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline std::ostream& operator<<(std::ostream& os, Point3D p) {
    return os << "Point3D(" << p.x << ", " << p.y << ", " << p.z << ")";
}
inline std::ostream& operator<<(std::ostream& os, FrameConstructionError e) { return os << message(e); }

namespace testing_support {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kMax = std::numeric_limits<double>::max();
inline constexpr double kTwoPi = 6.283185307179586;

// Fixed-seed generator so that every run sees the same samples.
class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    // The distribution is rebuilt for each call, so the engine holds the only state between draws.
    // Needs lo <= hi.
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }
    // The distribution includes both ends, hence n - 1: index(3) gives 0, 1 or 2. Needs n >= 1.
    int index(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }
    // Braces fix the evaluation order, so x, y and z take successive draws. The result fills a
    // cube, and its length can reach r times sqrt(3).
    Vector3D vector(double r = 10.0) { return {uniform(-r, r), uniform(-r, r), uniform(-r, r)}; }
    Point3D point(double r = 10.0) { return {uniform(-r, r), uniform(-r, r), uniform(-r, r)}; }
    // A direction well away from zero length.
    Vector3D direction() {
        // Draws again until the length exceeds 0.1, the root of 0.01. The result is not
        // normalised.
        for (;;) {
            const Vector3D v = vector(1.0);
            if (squared_magnitude(v) > 0.01) return v;
        }
    }
    std::mt19937_64& engine() { return engine_; }

private:
    std::mt19937_64 engine_;
};

inline ::testing::AssertionResult near(Vector3D a, Vector3D b, double tol) {
    const double d = magnitude(a - b);
    // A NaN distance compares false here and so counts as a failure.
    if (d <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " and " << b << " differ by " << d << " > " << tol;
}
inline ::testing::AssertionResult near(Point3D a, Point3D b, double tol) {
    const double d = distance(a, b);
    if (d <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " and " << b << " differ by " << d << " > " << tol;
}

// Unit, mutually perpendicular and right-handed within `tol`, with y exactly
// z x x as construction leaves it.
inline ::testing::AssertionResult is_right_handed_unit(const Frame3D& f, double tol = 1e-15) {
    // The last entry is the triple product, 1 for a right-handed frame; a left-handed one gives -1
    // and is off by 2.
    const double checks[] = {
        std::fabs(magnitude(f.x_direction) - 1.0),
        std::fabs(magnitude(f.y_direction) - 1.0),
        std::fabs(magnitude(f.z_direction) - 1.0),
        std::fabs(dot(f.x_direction, f.y_direction)),
        std::fabs(dot(f.y_direction, f.z_direction)),
        std::fabs(dot(f.z_direction, f.x_direction)),
        std::fabs(dot(cross(f.x_direction, f.y_direction), f.z_direction) - 1.0),
    };
    for (double c : checks) {
        // Written as a negation so that NaN is reported too; c > tol would let it pass.
        if (!(c <= tol)) {
            return ::testing::AssertionFailure() << "frame x=" << f.x_direction << " y=" << f.y_direction
                                                 << " z=" << f.z_direction << " is off by " << c;
        }
    }
    // Compared without tolerance: a y that is off by one rounding fails even though it met the
    // checks above.
    if (!(f.y_direction == cross(f.z_direction, f.x_direction))) {
        return ::testing::AssertionFailure() << "y is not z x x";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace testing_support
}  // namespace tavrilon
