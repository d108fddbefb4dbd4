#include "intersect/numeric/straight_curve.hpp"

#include <array>
#include <cmath>

#include "values/fp.hpp"
#include "values/resolution.hpp"

namespace tavrilon {

namespace {

// Off the line by at most this fraction of the distance along it, and by
// the rounding of evaluated points.
constexpr double STRAIGHT_TOLERANCE = 1e-12;
constexpr std::array<double, 6> BOUNDED_PROBES{0.137, 0.382, 0.5, 0.731, 0.919, 1.0};

double norm(Point3D p) noexcept { return magnitude(p - Point3D{}); }

}  // namespace

std::optional<Straight> Straight::of(const CurveArg& curve, const ParamDomain& domain) {
    if (domain.is_periodic()) return std::nullopt;
    // A line is straight by construction, whole or trimmed: no probe. Over
    // an unbounded stretch only a line is straight (a parabola or a
    // hyperbola looks straight near its apex at a large enough scale).
    const bool line = curve.curve().get_if<Line3D>() != nullptr;
    if (!line && domain.unbounded()) return std::nullopt;
    InlineList<double, 8> probes;
    if (!line) {
        const double lo = domain.lo();
        const double hi = domain.hi();
        for (double f : BOUNDED_PROBES) probes.push(f == 1.0 ? hi : lo + f * (hi - lo));
    }

    const double t0 = domain.base();
    const Point3D origin = curve.eval_point(t0);
    const Vector3D direction = curve.eval_derivative(t0, 1);
    if (squared_magnitude(direction) == 0.0) return std::nullopt;
    for (double t : probes) {
        const Point3D c = curve.eval_point(t);
        const Point3D l = origin + (t - t0) * direction;
        const double allowed = STRAIGHT_TOLERANCE * distance(c, origin) + ulps(ROUNDING_ULPS, norm(c) + norm(origin));
        if (!(distance(c, l) <= allowed)) return std::nullopt;
    }
    return Straight{t0, origin, direction};
}

double curve_size(const CurveArg& curve, const ParamDomain& domain) {
    if (domain.unbounded()) {
        const CurveJet j = curve.derivatives(domain.base(), 2);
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
