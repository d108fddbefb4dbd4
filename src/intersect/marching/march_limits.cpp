#include "intersect/marching/march_limits.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "values/fp.hpp"

namespace tavrilon {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
// Units in the last place of the extent that a confusion distance must cover:
// below that, points of two surfaces cannot be told to coincide.
constexpr double RESOLVED_ULPS = 4.0;
constexpr double EPSILON = 0x1p-52;
constexpr double SEED_REACH = 10.0;
// The longest step as a share of a radius or of a patch width.
constexpr double STEP_SHARE = 0.25;
// A trace stops when its step would have to fall below this share of the
// longest step (or below the confusion distance).
constexpr double SHORTEST_SHARE = 0x1p-30;
constexpr int SIZE_SAMPLES = 9;

double largest_coordinate(Point3D p) noexcept {
    return max_ignoring_nan(max_ignoring_nan(std::abs(p.x), std::abs(p.y)), std::abs(p.z));
}

std::pair<double, double> reach(std::pair<double, double> bounds, double r) noexcept {
    return {is_finite(bounds.first) ? bounds.first : -r, is_finite(bounds.second) ? bounds.second : r};
}

// The largest coordinate over a grid of samples of the seeded region.
template <class S>
double sampled_extent(const S& s) {
    const auto [u0, u1] = reach(s.u_bounds(), SEED_REACH);
    const auto [v0, v1] = reach(s.v_bounds(), SEED_REACH);
    double extent = 0.0;
    for (int i = 0; i < SIZE_SAMPLES; ++i) {
        for (int j = 0; j < SIZE_SAMPLES; ++j) {
            const double u = u0 + (u1 - u0) * i / (SIZE_SAMPLES - 1);
            const double v = v0 + (v1 - v0) * j / (SIZE_SAMPLES - 1);
            extent = max_ignoring_nan(extent, largest_coordinate(s.eval_point(u, v)));
        }
    }
    return extent;
}

// The largest coordinate a surface reaches where it is searched, and the size
// of its smallest features (a radius, a patch width).
struct SurfaceSize {
    double extent = 0.0;
    double feature = INF;
};

// A plane has no feature of its own; its searched square is the size.
SurfaceSize size_of(const Plane& s) { return {sampled_extent(s), SEED_REACH}; }
SurfaceSize size_of(const Cylinder& s) { return {sampled_extent(s), s.radius()}; }
SurfaceSize size_of(const Sphere& s) { return {sampled_extent(s), s.radius()}; }
SurfaceSize size_of(const Torus& s) {
    return {sampled_extent(s), min_ignoring_nan(s.minor_radius(), s.major_radius())};
}
SurfaceSize size_of(const Cone& s) {
    const double far = std::abs(s.ref_radius()) + SEED_REACH * std::abs(std::sin(s.semi_angle()));
    return {sampled_extent(s), far};
}
SurfaceSize size_of(const BSplineSurface& s) {
    double extent = 0.0;
    Point3D lo{INF, INF, INF};
    Point3D hi{-INF, -INF, -INF};
    for (const Point3D& p : s.poles()) {
        extent = max_ignoring_nan(extent, largest_coordinate(p));
        lo = {min_ignoring_nan(lo.x, p.x), min_ignoring_nan(lo.y, p.y), min_ignoring_nan(lo.z, p.z)};
        hi = {max_ignoring_nan(hi.x, p.x), max_ignoring_nan(hi.y, p.y), max_ignoring_nan(hi.z, p.z)};
    }
    const double spans = static_cast<double>(std::max(s.u_basis().breaks().size(), s.v_basis().breaks().size()) - 1);
    return {extent, magnitude(hi - lo) / std::max(spans, 1.0)};
}

// The knots inside an open domain where the direction is less than twice
// continuously differentiable (multiplicity at least the degree less one):
// across them the curve of a trace may bend or change curvature at once,
// which a cubic spline can only follow with a knot of its own.
std::vector<double> inner_creases(const KnotVector& k) {
    std::vector<double> out;
    if (k.is_periodic()) return out;
    const Domain d = k.domain();
    const std::size_t least = k.degree() > 1 ? k.degree() - 1 : 1;
    const std::span<const double> knots = k.knots();
    const std::span<const std::uint32_t> mults = k.multiplicities();
    for (std::size_t i = 0; i < knots.size() && i < mults.size(); ++i) {
        if (d.start < knots[i] && knots[i] < d.end && mults[i] >= least) out.push_back(knots[i]);
    }
    return out;
}

SurfaceSize size_of(const Surface& s) {
    return std::visit([](const auto& x) { return size_of(x); }, s.variant());
}

}  // namespace

double MarchLimits::longest_step_at(const ParamQuad& q) const noexcept {
    double step = longest_step;
    for (std::size_t k = 0; k < 2; ++k) {
        if (!cones[k].present) continue;
        const double radius = std::abs(cones[k].ref_radius + q[2 * k + 1] * cones[k].sin_semi_angle);
        step = min_ignoring_nan(step, STEP_SHARE * radius);
    }
    return step;
}

MarchLimits march_limits(const Surface& a, const Surface& b, const Tolerance& tol) {
    const SurfaceSize sa = size_of(a);
    const SurfaceSize sb = size_of(b);
    MarchLimits limits;
    // Where the surfaces meet, coordinates are no larger than on the smaller.
    const double extent = min_ignoring_nan(sa.extent, sb.extent);
    const double floor = RESOLVED_ULPS * EPSILON * max_ignoring_nan(extent, MIN_NORMAL);
    limits.confusion = tol.confusion >= floor ? tol.confusion : floor;
    limits.angular = tol.angular;
    double longest = STEP_SHARE * min_ignoring_nan(sa.feature, sb.feature);
    // A degenerate shape (a radius of 0) still lets a trace step.
    if (!(longest > limits.confusion)) longest = 8.0 * limits.confusion;
    limits.longest_step = longest;
    limits.shortest_step = max_ignoring_nan(limits.confusion, SHORTEST_SHARE * longest);
    const std::array<const Surface*, 2> both{&a, &b};
    for (std::size_t k = 0; k < 2; ++k) {
        if (const Cone* cone = both[k]->get_if<Cone>()) {
            limits.cones[k] = {true, cone->ref_radius(), std::sin(cone->semi_angle())};
        }
        if (const BSplineSurface* s = both[k]->get_if<BSplineSurface>()) {
            limits.creases[2 * k] = inner_creases(s->u_basis());
            limits.creases[2 * k + 1] = inner_creases(s->v_basis());
        }
    }
    limits.domain = {reach(a.u_bounds(), TRACE_REACH), reach(a.v_bounds(), TRACE_REACH),
                     reach(b.u_bounds(), TRACE_REACH), reach(b.v_bounds(), TRACE_REACH)};
    limits.period = {a.u_period().value_or(0.0), a.v_period().value_or(0.0), b.u_period().value_or(0.0),
                     b.v_period().value_or(0.0)};
    return limits;
}

}  // namespace tavrilon
