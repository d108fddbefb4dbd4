#include "intersect/numeric/straight_curve.hpp"

#include <array>
#include <cmath>

#include "values/fp.hpp"
#include "intersect/numeric/curve_jet.hpp"

namespace tavrilon {

namespace {

constexpr double STRAIGHT_TOLERANCE = 1e-12;
constexpr std::array<double, 6> BOUNDED_PROBES{0.137, 0.382, 0.5, 0.731, 0.919, 1.0};
constexpr std::array<double, 4> HALF_OPEN_PROBES{0.7, 3.1, 17.3, 101.9};
constexpr std::array<double, 8> OPEN_PROBES{-0.7, 0.7, -3.1, 3.1, -17.3, 17.3, -101.9, 101.9};

double norm(Point3D p) noexcept { return magnitude(p - Point3D{}); }

}  // namespace

std::optional<Straight> Straight::of(const CurveArg& curve, const ParamDomain& domain) {
    if (domain.is_periodic()) return std::nullopt;
    const double lo = domain.lo();
    const double hi = domain.hi();
    InlineList<double, 8> probes;
    if (is_finite(lo) && is_finite(hi)) {
        for (double f : BOUNDED_PROBES) probes.push(f == 1.0 ? hi : lo + f * (hi - lo));
    } else if (is_finite(lo)) {
        for (double d : HALF_OPEN_PROBES) probes.push(lo + d);
    } else if (is_finite(hi)) {
        for (double d : HALF_OPEN_PROBES) probes.push(hi - d);
    } else {
        for (double t : OPEN_PROBES) probes.push(t);
    }

    const double t0 = domain.base();
    const Point3D origin = curve.eval_point(t0);
    const Vector3D direction = curve.eval_derivative(t0, 1);
    if (squared_magnitude(direction) == 0.0) return std::nullopt;
    for (double t : probes) {
        const Point3D c = curve.eval_point(t);
        const Point3D l = origin + (t - t0) * direction;
        const double allowed = STRAIGHT_TOLERANCE * ((distance(c, origin) + norm(c)) + norm(origin));
        if (!(distance(c, l) <= allowed)) return std::nullopt;
    }
    return Straight{t0, origin, direction};
}

double curve_size(const CurveArg& curve, const ParamDomain& domain) {
    const bool unbounded = !domain.is_periodic() && (!is_finite(domain.lo()) || !is_finite(domain.hi()));
    if (unbounded) {
        const CurveJet j = curve_jet(curve, domain.base());
        const Vector3D n = cross(j.first, j.second);
        const double n2 = squared_magnitude(n);
        if (!(n2 > 0.0)) return 0.0;
        const double speed = magnitude(j.first);
        return speed * speed * speed / std::sqrt(n2);
    }
    const Point3D p0 = curve.eval_point(domain.lo());
    double size = 0.0;
    for (double s : domain.seeds(curve, 32, 1.0)) size = max_ignoring_nan(size, distance(curve.eval_point(s), p0));
    return size;
}

}  // namespace tavrilon
