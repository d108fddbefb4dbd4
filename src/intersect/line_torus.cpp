/*
 * Substitutes the line into the torus equation, solves the resulting quartic and keeps the roots
 * whose points pass a distance check against the torus. Roots are found relative to the line point
 * nearest the torus centre, then shifted back to the line's own parameter, by which the hits are
 * ordered.
 */
#include "intersect/line_torus.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "math/small_sort.hpp"
#include "math/touching_roots.hpp"

namespace tavrilon {

LineTorusIntersection intersect(const Line3D& line, const Torus& torus, const Tolerance& tol) {
    const Frame3D& f = torus.frame();
    const Vector3D d = line.direction();
    const Vector3D z = f.z_direction;
    const double big = torus.major_radius();
    const double small = torus.minor_radius();
    // The quartic in τ = t - t0, around the line point closest to the centre.
    const double t0 = -dot(line.origin() - f.origin, d);
    const Vector3D w = line.eval_point(t0) - f.origin;
    const double ww = squared_magnitude(w);
    const double k = (ww + big * big) - small * small;
    const double sigma = dot(d, w);
    const double q = dot(d, z);
    const double beta = dot(z, w);
    const double r4 = 4.0 * big * big;
    // Ascending powers of τ, from (|p|² + R² - r²)² = 4R²ρ², with p taken from the centre and ρ
    // its distance from the axis. For R = 3, r = 1 and a line along x through the centre, k = 8
    // gives 64 - 20τ² + τ⁴, with roots ±2 and ±4.
    const std::array<double, 5> coefficients{
        k * k - r4 * (ww - beta * beta),
        4.0 * sigma * k - 8.0 * big * big * (sigma - q * beta),
        (2.0 * k + 4.0 * sigma * sigma) - r4 * (1.0 - q * q),
        4.0 * sigma,
        1.0,
    };
    const RealRootList roots =
        real_roots_touching(std::span<const double>(coefficients), tol.confusion,
                            [&](double tau) { return torus.contains(line.eval_point(t0 + tau), tol); });
    HitList<LineTorusHit> hits;
    for (const RealRoot& root : roots) {
        const double t = t0 + root.value;
        const Point3D p = line.eval_point(t);
        // The torus point test, keeping the parameters it computes.
        const auto [u, v] = torus.parameters_of(p);
        if (distance(p, torus.eval_point(u, v)) > tol.confusion) continue;
        hits.push({u, v, t, p, root.multiplicity});
    }
    if (hits.empty()) return isect::Empty{};
    small_stable_sort(hits.begin(), hits.end(), [](const LineTorusHit& a, const LineTorusHit& b) { return a.t < b.t; });
    return isect::Hits<LineTorusHit>{hits};
}

}  // namespace tavrilon
