#include "intersect/marching/march_limits.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

#include "surfaces/surface_boxes.hpp"
#include "values/fp.hpp"
#include "values/platform.hpp"
#include "values/resolution.hpp"

namespace tavrilon {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
// The longest step as a share of a radius or of a patch width.
constexpr double STEP_SHARE = 0.25;
// A trace stops when its step would have to fall below this share of the
// longest step (or below the confusion distance).
constexpr double SHORTEST_SHARE = 0x1p-30;
// The longest step is never below this many confusions.
constexpr double LEAST_STEP_CONFUSIONS = 8.0;
// The steps that hold a cubic within a confusion grow with this power of it.
constexpr double STEP_POWER = 0.25;
// A sine of the angle between the normals that rounding cannot tell from 0.
constexpr double PARALLEL_SINE = 1e-12;
// A torus whose radii differ by more than this factor has features that
// differ with the direction (see torus_feature_along); below it the
// smaller radius serves in every direction, the steps it would allow along
// the torus being longer by no more than that factor.
constexpr double DISTINCT_RADII = 32.0;
// Samples along a domain edge that tell whether it collapses to a point.
constexpr int EDGE_SAMPLES = 5;

using Range = std::pair<double, double>;

// The range of (p − origin)·direction / scale over the corners of a box.
Range projected(const BoundingBox3D& box, Point3D origin, Vector3D direction, double scale) noexcept {
    double lo = INF;
    double hi = -INF;
    for (int k = 0; k < 8; ++k) {
        const double t = dot(box.corner(k) - origin, direction) / scale;
        lo = min_ignoring_nan(lo, t);
        hi = max_ignoring_nan(hi, t);
    }
    return {lo, hi};
}

Range range_of(Domain d) noexcept { return {d.start, d.end}; }

Range or_window(Domain bounds, Range window) noexcept {
    return {is_finite(bounds.start) ? bounds.start : window.first, is_finite(bounds.end) ? bounds.end : window.second};
}

// The searched (u, v) ranges of a surface: its domain, an unbounded side cut
// where `region` ends.
std::array<Range, 2> ranges_over(const Plane& s, const BoundingBox3D& region) {
    const Frame3D& f = s.frame();
    return {projected(region, f.origin, f.x_direction, 1.0), projected(region, f.origin, f.y_direction, 1.0)};
}
std::array<Range, 2> ranges_over(const Cylinder& s, const BoundingBox3D& region) {
    const Frame3D& f = s.frame();
    return {range_of(s.u_bounds()), or_window(s.v_bounds(), projected(region, f.origin, f.z_direction, 1.0))};
}
std::array<Range, 2> ranges_over(const Cone& s, const BoundingBox3D& region) {
    const Frame3D& f = s.frame();
    return {range_of(s.u_bounds()),
            or_window(s.v_bounds(), projected(region, f.origin, f.z_direction, std::cos(s.semi_angle())))};
}
template <class S>
std::array<Range, 2> ranges_over(const S& s, const BoundingBox3D&) {
    return {range_of(s.u_bounds()), range_of(s.v_bounds())};
}

// The searched ranges of both surfaces within `region`: (u_a, v_a, u_b, v_b).
TAVRILON_FORCE_INLINE std::array<Range, 4> ranges_within(const std::array<const Surface*, 2>& both,
                                                         const BoundingBox3D& region) {
    std::array<Range, 4> out{};
    for (std::size_t k = 0; k < 2; ++k) {
        const std::array<Range, 2> r = std::visit([&](const auto& s) { return ranges_over(s, region); },
                                                  both[k]->variant());
        out[2 * k] = r[0];
        out[2 * k + 1] = r[1];
    }
    return out;
}

// The size of a surface's smallest features over its searched ranges (a
// radius, a patch width); a plane has none.
double feature_of(const Plane&, const std::array<Range, 2>&) { return INF; }
double feature_of(const Cylinder& s, const std::array<Range, 2>&) { return s.radius(); }
double feature_of(const Sphere& s, const std::array<Range, 2>&) { return s.radius(); }
double feature_of(const Torus& s, const std::array<Range, 2>&) {
    return min_ignoring_nan(s.minor_radius(), s.major_radius());
}
double feature_of(const Cone& s, const std::array<Range, 2>& r) {
    const double sa = std::sin(s.semi_angle());
    return max_ignoring_nan(std::abs(s.ref_radius() + r[1].first * sa), std::abs(s.ref_radius() + r[1].second * sa));
}
double feature_of(const BSplineSurface& s, const std::array<Range, 2>&) {
    const std::optional<BoundingBox3D> box = bounding_box(s);
    if (!box) return INF;
    const double spans = static_cast<double>(
        std::max(s.u_knot_vector().breaks().size(), s.v_knot_vector().breaks().size()) - 1);
    return magnitude(box->diagonal()) / std::max(spans, 1.0);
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

// Whether the edge where parameter `k` (0 for u, 1 for v) of `s` is `value`
// is a single point: its samples over the other parameter's range all lie
// within `confusion` of the first.
bool collapses(const Surface& s, std::size_t k, double value, Range other, double confusion) {
    if (!is_finite(value) || !is_finite(other.first) || !is_finite(other.second)) return false;
    const auto at = [&](double t) { return k == 0 ? s.eval_point(value, t) : s.eval_point(t, value); };
    const Point3D first = at(other.first);
    for (int i = 1; i < EDGE_SAMPLES; ++i) {
        const double t = other.first + (other.second - other.first) * i / (EDGE_SAMPLES - 1);
        if (!(distance(at(t), first) <= confusion)) return false;
    }
    return true;
}

// The feature of a torus along a curve whose angles change at ru and rv per
// unit of length at v: the circle about the axis there (of radius
// ρ = |R + r·cos v|) and the tube's circle (of radius r) each bound the step
// to a share of its own radius, so that each angle turns by a share of a
// radian. Neither is taken below the smaller radius, the torus's feature in
// every direction; nor the tube's circle above ρ, the distance to the axis
// that a spindle's tube passes through.
double torus_feature_along(const MarchLimits::TorusRadii& t, double v, double ru, double rv) noexcept {
    const double rho = std::abs(t.major + t.minor * std::cos(v));
    const double least = min_ignoring_nan(t.major, t.minor);
    const double around = max_ignoring_nan(least, rho) / (std::abs(ru) * rho);
    const double across = max_ignoring_nan(least, min_ignoring_nan(t.minor, rho)) / (std::abs(rv) * t.minor);
    return min_ignoring_nan(t.major + t.minor, min_ignoring_nan(around, across));
}

}  // namespace

double MarchLimits::longest_step_at(const ParamQuad& q) const noexcept { return within_cones(longest_step, q); }

double MarchLimits::longest_step_along(const ParamQuad& q, const std::array<double, 4>& rate) const noexcept {
    if (!tori[0].present && !tori[1].present) return longest_step_at(q);
    double feature = INF;
    for (std::size_t k = 0; k < 2; ++k) {
        const double own = tori[k].present ? torus_feature_along(tori[k], q[2 * k + 1], rate[2 * k], rate[2 * k + 1])
                                           : features[k];
        feature = min_ignoring_nan(feature, own);
    }
    return within_cones(max_ignoring_nan(STEP_SHARE * feature, longest_step), q);
}

double MarchLimits::within_cones(double step, const ParamQuad& q) const noexcept {
    for (std::size_t k = 0; k < 2; ++k) {
        if (!cones[k].present) continue;
        const double radius = std::abs(cones[k].ref_radius + q[2 * k + 1] * cones[k].sin_semi_angle);
        step = min_ignoring_nan(step, STEP_SHARE * radius);
    }
    return step;
}

double MarchLimits::query_cell() const noexcept {
    const double cell = 2.0 * longest_step;
    const double share = confusion / (UNSET_CONFUSION_SHARE * size);
    return share < 1.0 ? cell * std::pow(share, STEP_POWER) : cell;
}

namespace {

// Where the surfaces can meet: within a bounded one's box, grown so that an
// unbounded partner is searched a little beyond it; two unbounded ones within
// the window about their origins (`window` its half-side before the least
// count of confusions, +∞ for a bounded pair). `extent` is the largest
// coordinate there.
struct Reach {
    std::optional<BoundingBox3D> region;
    Point3D centre{};
    double window = INF;
    // The half-side of the cube inside the window seeded by grids of its own.
    double inner = 0.0;
    double extent = 0.0;
};

Reach reach_of(const Surface& a, const Surface& b) {
    const std::optional<BoundingBox3D> box_a = bounding_box(a);
    const std::optional<BoundingBox3D> box_b = bounding_box(b);
    Reach r;
    if (box_a || box_b) {
        const BoundingBox3D& box = box_a ? *box_a : *box_b;
        r.extent = box_a && box_b ? min_ignoring_nan(box_a->largest_coordinate(), box_b->largest_coordinate())
                                  : box.largest_coordinate();
        r.region = box.enlarged(BOX_MARGIN * magnitude(box.diagonal()));
        return r;
    }
    const SurfacePlacement pa = *placement(a);
    const SurfacePlacement pb = *placement(b);
    r.centre = pa.origin + (pb.origin - pa.origin) * 0.5;
    const double apart = distance(pa.origin, pb.origin);
    const double radius = max_ignoring_nan(pa.radius, pb.radius);
    r.window = WINDOW_SPREAD * apart + WINDOW_RADII * radius;
    r.inner = WINDOW_SPREAD * max_ignoring_nan(apart, radius);
    r.extent = largest_coordinate(r.centre) + r.window;
    return r;
}

// The limits of the pair at a working confusion.
MarchLimits limits_at(const Surface& a, const Surface& b, const Reach& reach, double confusion, double resolution) {
    const std::array<const Surface*, 2> both{&a, &b};
    MarchLimits limits;
    limits.confusion = confusion;
    limits.resolution = resolution;
    double window = reach.window;
    std::optional<BoundingBox3D> region = reach.region;
    if (!region) {
        // Two planes (or surfaces without size through one point) have no
        // loops to lose in a wide window.
        const bool flat = a.get_if<Plane>() != nullptr && b.get_if<Plane>() != nullptr;
        if (flat || !(window > 0.0)) window = max_ignoring_nan(window, WINDOW_CONFUSIONS * confusion);
        region = BoundingBox3D::at(reach.centre).enlarged(window);
    }
    region = region->enlarged(confusion);
    limits.angular = PARALLEL_SINE;

    double feature = INF;
    double widest = INF;
    limits.domain = ranges_within(both, *region);
    for (std::size_t k = 0; k < 2; ++k) {
        const std::array<Range, 2> r{limits.domain[2 * k], limits.domain[2 * k + 1]};
        limits.features[k] = std::visit([&](const auto& s) { return feature_of(s, r); }, both[k]->variant());
        feature = min_ignoring_nan(feature, limits.features[k]);
        double along = limits.features[k];
        const Torus* t = both[k]->get_if<Torus>();
        if (t != nullptr && (t->major_radius() > DISTINCT_RADII * t->minor_radius() ||
                             t->minor_radius() > DISTINCT_RADII * t->major_radius())) {
            limits.tori[k] = {true, t->major_radius(), t->minor_radius()};
            along = t->major_radius() + t->minor_radius();
        }
        widest = min_ignoring_nan(widest, along);
        if (const Cone* cone = both[k]->get_if<Cone>()) {
            limits.cones[k] = {true, cone->ref_radius(), std::sin(cone->semi_angle())};
        }
        if (const BSplineSurface* s = both[k]->get_if<BSplineSurface>()) {
            limits.creases[2 * k] = inner_creases(s->u_knot_vector());
            limits.creases[2 * k + 1] = inner_creases(s->v_knot_vector());
        }
    }
    if (reach.inner > 0.0 && reach.inner < window) {
        limits.inner = ranges_within(both, BoundingBox3D::at(reach.centre).enlarged(reach.inner).enlarged(confusion));
    }
    limits.size = is_finite(feature) ? feature : window;
    // Steps of a few confusions at least: a coarse confusion or a degenerate
    // shape (a radius of 0) still lets a trace step.
    const double longest = max_ignoring_nan(STEP_SHARE * limits.size, LEAST_STEP_CONFUSIONS * confusion);
    limits.longest_step = longest;
    limits.widest_step = is_finite(widest) ? max_ignoring_nan(STEP_SHARE * widest, longest) : longest;
    limits.shortest_step = max_ignoring_nan(confusion, SHORTEST_SHARE * longest);
    limits.period = {a.u_period().value_or(0.0), a.v_period().value_or(0.0), b.u_period().value_or(0.0),
                     b.v_period().value_or(0.0)};
    for (std::size_t k = 0; k < 4; ++k) {
        if (limits.period[k] > 0.0) continue;
        const Surface& s = *both[k / 2];
        const Range other = limits.domain[k ^ 1];
        limits.collapsed[k] = {collapses(s, k % 2, limits.domain[k].first, other, confusion),
                               collapses(s, k % 2, limits.domain[k].second, other, confusion)};
    }
    return limits;
}

}  // namespace

MarchLimits march_limits(const Surface& a, const Surface& b, const Tolerance& tol) {
    const Reach reach = reach_of(a, b);
    const double extent = max_ignoring_nan(reach.extent, MIN_NORMAL);
    const double finest = ulps(WORKABLE_ULPS, extent);
    const double resolution = resolved_confusion(0.0, extent);
    if (tol.confusion > 0.0) {
        return limits_at(a, b, reach, tol.confusion >= finest ? tol.confusion : finest, resolution);
    }
    // No confusion named: the default's share of the size the pair has at
    // the finest one; the default itself for a pair with no size of its own
    // (two planes through one point), whose window follows the confusion.
    if (!reach.region && !(reach.window > 0.0)) {
        return limits_at(a, b, reach, max_ignoring_nan(UNSET_CONFUSION_SHARE, finest), resolution);
    }
    const double size = limits_at(a, b, reach, finest, resolution).size;
    return limits_at(a, b, reach, max_ignoring_nan(UNSET_CONFUSION_SHARE * size, finest), resolution);
}

}  // namespace tavrilon
