#include "math/trig_equation.hpp"

#include <cmath>

namespace tavrilon {
namespace {

constexpr double kS = 0.7071067811865476;

// (cos Jπ/4, sin Jπ/4), exact table values.
constexpr std::array<std::array<double, 2>, 8> kUnitCircle{{
    {1.0, 0.0},
    {kS, kS},
    {0.0, 1.0},
    {-kS, kS},
    {-1.0, 0.0},
    {-kS, -kS},
    {0.0, -1.0},
    {kS, -kS},
}};

}  // namespace

TrigQuartic trig_quartic(double a, double b, double c, double d, double e) noexcept {
    // g at the trial angles Jπ/4 + π; zero table factors still multiply, so a
    // non-finite coefficient reaches every magnitude. Ties go to the larger J.
    unsigned pivot = 0;
    double best = 0.0;
    for (unsigned j = 0; j < 8; ++j) {
        const auto& twice = kUnitCircle[(2 * j) % 8];
        const auto& once = kUnitCircle[(j + 4) % 8];
        const double g = a * twice[0] + b * twice[1] + c * once[0] + d * once[1] + e;
        const double magnitude = std::fabs(g);
        if (j == 0 || magnitude >= best) {
            best = magnitude;
            pivot = j;
        }
    }

    // Rotate to the pivot: g(θ0 + φ) = A cos 2φ + B sin 2φ + C cos φ + D sin φ + e.
    const double c1 = kUnitCircle[pivot][0], s1 = kUnitCircle[pivot][1];
    const double c2 = kUnitCircle[(2 * pivot) % 8][0], s2 = kUnitCircle[(2 * pivot) % 8][1];
    const double ra = a * c2 + b * s2;
    const double rb = b * c2 - a * s2;
    const double rc = c * c1 + d * s1;
    const double rd = d * c1 - c * s1;

    // Times (1 + t^2)^2 with cos φ = (1 - t^2)/(1 + t^2), sin φ = 2t/(1 + t^2).
    TrigQuartic q;
    q.coefficients = {(rc + ra) + e, (rd + rd) + 4.0 * rb, (e + e) + (-6.0) * ra, (rd + rd) - 4.0 * rb, (ra - rc) + e};
    q.pivot = static_cast<double>(pivot) * 0.7853981633974483;
    return q;
}

}  // namespace tavrilon
