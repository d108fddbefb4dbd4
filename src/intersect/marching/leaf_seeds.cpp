#include "intersect/marching/leaf_seeds.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

#include "bspline/de_casteljau.hpp"
#include "math/span_coordinates.hpp"
#include "surfaces/bspline/net_bounds.hpp"
#include "values/fp.hpp"
#include "values/resolution.hpp"

namespace tavrilon {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
// A crossing estimated from the control polygons lies within this share of
// the boundary curve's parameter range of the true one.
constexpr double ESTIMATE_SLACK = 0.25;

double middle(const ParamRange& r) noexcept { return (r.first + r.second) * 0.5; }

// The slab that holds a piece: unit normal n (of the net's two edge
// directions) and the range of n·P over its net points.
struct Slab {
    Vector3D n;
    double lo = 0.0;
    double hi = 0.0;
};

std::optional<Slab> slab_of(std::span<const Point3D> points, const NetShape& shape) noexcept {
    const Vector3D n = net_normal(points, shape);
    const double len = magnitude(n);
    if (!(len > 0.0) || !is_finite(len)) return std::nullopt;
    const Vector3D unit = n * (1.0 / len);
    const auto [lo, hi] = projection_range(points, unit);
    return Slab{unit, lo, hi};
}

// A piece of one surface: its parameter ranges, net points and shape, and
// the offset of its first parameter in the quadruple (0 for a, 2 for b).
struct Piece {
    ParamRange u;
    ParamRange v;
    std::span<const Point3D> points;
    NetShape shape;
    std::size_t offset;

    Point3D at(std::size_t i, std::size_t j) const noexcept { return points[i * shape.cols + j]; }
};

// The parameters (s, t) of the point of the parallelogram on the piece's
// corners nearest to x, (0.5, 0.5) when it is degenerate: the piece's own
// parameters in [0, 1]² where x lies over it.
std::array<double, 2> corner_parameters(const Piece& p, Point3D x) noexcept {
    const Point3D c00 = p.at(0, 0);
    const Vector3D eu = p.at(p.shape.rows - 1, 0) - c00;
    const Vector3D ev = p.at(0, p.shape.cols - 1) - c00;
    const SpanCoordinates plane{eu, ev};
    if (!(std::abs(plane.det) > 0.0)) return {0.5, 0.5};
    const auto [s, t] = plane.of(x - c00);
    const auto known = [](double w) { return w != w ? 0.5 : w; };
    return {known(s), known(t)};
}

// Whether s lies in [0, 1] grown by `slack` on either side.
bool near_unit(double s, double slack) noexcept { return s >= -slack && s <= 1.0 + slack; }

// Whether x, taken in the period nearest the range for a periodic direction
// (period above 0), lies in the range grown by what the meeting point's
// search settles of its width.
bool in_range(double x, const ParamRange& r, double period) noexcept {
    if (period > 0.0) x += period * std::round((0.5 * (r.first + r.second) - x) / period);
    return near_unit((x - r.first) / (r.second - r.first), SETTLED_SHARE);
}

// The box of a piece's net points grown by a quarter of its diagonal: a
// crossing estimated from control polygons outside it lies on another piece.
struct Reach {
    BoundingBox3D box;
    double grow = 0.0;
};

Reach reach_of(std::span<const Point3D> points, double c) noexcept {
    const BoundingBox3D box = point_box(points);
    const double grow = 0.25 * magnitude(box.diagonal()) + c;
    return {box.enlarged(grow), grow};
}

// The point at t of the polygon through the control points (by de
// Casteljau's construction on their Cartesian places): near the curve.
Point3D polygon_point(std::span<const Point3D> control, double t) noexcept {
    std::array<std::array<double, 3>, 26> q{};
    for (std::size_t k = 0; k < control.size(); ++k) q[k] = {control[k].x, control[k].y, control[k].z};
    const std::array<double, 3> p = de_casteljau::value(q, control.size() - 1, t);
    return {p[0], p[1], p[2]};
}

// A boundary line of a piece: parameter `fixed_index` held at `fixed_value`,
// parameter `along_index` running over `running`.
struct BoundaryLine {
    std::size_t fixed_index;
    double fixed_value;
    std::size_t along_index;
    ParamRange running;
};

// Whether the crossing of `line` with the other piece, estimated from the
// control polygons at `guess` (at `along` on the line), is made already: a
// traced curve crosses the same boundary line near there, inside the other
// piece.
bool crossing_traced(const TracedCurves& traced, const Piece& other, const Reach& near_other,
                     const BoundingBox3D& region, Point3D guess, const BoundaryLine& line, double along) {
    const double slack = ESTIMATE_SLACK * (line.running.second - line.running.first);
    const auto grown = [](ParamRange r) {
        const double g = ESTIMATE_SLACK * (r.second - r.first);
        return ParamRange{r.first - g, r.second + g};
    };
    const std::array<std::pair<std::size_t, std::pair<double, double>>, 3> within{
        {{line.along_index, {along - slack, along + slack}},
         {other.offset, grown(other.u)},
         {other.offset + 1, grown(other.v)}}};
    // Such a crossing lies on both pieces, inside the region where they may
    // meet: the box searched is cut to it, so that its size follows the
    // smaller piece however large the other is.
    const auto [lo, hi] = BoundingBox3D::at(guess).enlarged(near_other.grow).overlap_ignoring_nan(region);
    return traced.crosses_line(lo, hi, line.fixed_index, line.fixed_value, within);
}

// Seeds where the four boundary curves of `edges` cross `other`, but for
// crossings that a traced curve already makes.
void edge_crossings(const Surface& a, const Surface& b, const Piece& edges, const Piece& other, const Slab& slab,
                    const BoundingBox3D& region, double c, const TracedCurves* traced, const SeedSink& found) {
    // The periods of (u_a, v_a, u_b, v_b), 0 where a direction has none.
    const std::array<double, 4> period{a.u_period().value_or(0.0), a.v_period().value_or(0.0),
                                       b.u_period().value_or(0.0), b.v_period().value_or(0.0)};
    const double mid = 0.5 * (slab.lo + slab.hi);
    const double half = 0.5 * (slab.hi - slab.lo) + c;
    const Reach near_other = reach_of(other.points, c);
    std::array<double, 26> d{};
    std::array<Point3D, 26> control{};
    for (std::size_t side = 0; side < 4; ++side) {
        // Sides 0, 1: u at its start or end, the curve running along v;
        // sides 2, 3: v at its start or end, running along u.
        const bool u_fixed = side < 2;
        const std::size_t count = u_fixed ? edges.shape.cols : edges.shape.rows;
        if (count > d.size()) return;
        double lowest = INF;
        double highest = -INF;
        for (std::size_t k = 0; k < count; ++k) {
            const Point3D p = u_fixed ? edges.at(side == 0 ? 0 : edges.shape.rows - 1, k)
                                      : edges.at(k, side == 2 ? 0 : edges.shape.cols - 1);
            control[k] = p;
            d[k] = dot(Vector3D{p.x, p.y, p.z}, slab.n) - mid;
            lowest = min_ignoring_nan(lowest, d[k]);
            highest = max_ignoring_nan(highest, d[k]);
        }
        // The curve stays inside the convex hull of its control points.
        if (lowest > half || highest < -half) continue;
        const ParamRange fixed_range = u_fixed ? edges.u : edges.v;
        const ParamRange running = u_fixed ? edges.v : edges.u;
        const double fixed_value = (side == 0 || side == 2) ? fixed_range.first : fixed_range.second;
        const std::size_t fixed_index = edges.offset + (u_fixed ? 0 : 1);
        const double degree = static_cast<double>(count - 1);

        const auto solve_from = [&](double t) {
            const Point3D guess = polygon_point(std::span<const Point3D>(control.data(), count), t);
            if (!near_other.box.encloses(guess)) return;
            // A crossing over another piece of the other surface, or on the
            // boundary line beyond this side, belongs to the pair made with
            // that piece, which seeds it: neither the estimate nor the
            // meeting point may lie off these pieces.
            const std::array<double, 2> st = corner_parameters(other, guess);
            if (!near_unit(st[0], ESTIMATE_SLACK) || !near_unit(st[1], ESTIMATE_SLACK)) return;
            const double along = running.first + t * (running.second - running.first);
            const std::size_t along_index = edges.offset + (u_fixed ? 1 : 0);
            if (traced != nullptr &&
                crossing_traced(*traced, other, near_other, region, guess,
                                BoundaryLine{fixed_index, fixed_value, along_index, running}, along)) {
                return;
            }
            const double eu = u_fixed ? fixed_value : along;
            const double ev = u_fixed ? along : fixed_value;
            const double ou = other.u.first + std::clamp(st[0], 0.0, 1.0) * (other.u.second - other.u.first);
            const double ov = other.v.first + std::clamp(st[1], 0.0, 1.0) * (other.v.second - other.v.first);
            const ParamQuad start = edges.offset == 0 ? ParamQuad{eu, ev, ou, ov} : ParamQuad{ou, ov, eu, ev};
            const std::optional<ParamQuad> m = meet_with_fixed(a, b, start, fixed_index, fixed_value, c);
            if (m && in_range((*m)[along_index], running, period[along_index]) &&
                in_range((*m)[other.offset], other.u, period[other.offset]) &&
                in_range((*m)[other.offset + 1], other.v, period[other.offset + 1])) {
                found(*m);
            }
        };
        bool crossed = false;
        for (std::size_t k = 0; k + 1 < count; ++k) {
            if ((d[k] <= 0.0) != (d[k + 1] <= 0.0)) {
                const double f = d[k] / (d[k] - d[k + 1]);
                solve_from((static_cast<double>(k) + f) / degree);
                crossed = true;
            }
        }
        if (!crossed) {
            std::size_t nearest = 0;
            for (std::size_t k = 1; k < count; ++k) {
                if (std::abs(d[k]) < std::abs(d[nearest])) nearest = k;
            }
            solve_from(static_cast<double>(nearest) / degree);
        }
    }
}

}  // namespace

void leaf_seeds(const Surface& a, const Surface& b, const PatchPairLeaf& leaf, const PieceNets& nets, double confusion,
                const TracedCurves* traced, const SeedSink& found) {
    const Piece pa{leaf.a_u, leaf.a_v, nets.a_points, nets.a_shape, 0};
    const Piece pb{leaf.b_u, leaf.b_v, nets.b_points, nets.b_shape, 2};
    const std::optional<Slab> slab_a = slab_of(pa.points, pa.shape);
    const std::optional<Slab> slab_b = slab_of(pb.points, pb.shape);
    if (leaf.transversal && slab_a && slab_b) {
        edge_crossings(a, b, pa, pb, *slab_b, leaf.region, confusion, traced, found);
        edge_crossings(a, b, pb, pa, *slab_a, leaf.region, confusion, traced, found);
        return;
    }
    const ParamQuad centre{middle(leaf.a_u), middle(leaf.a_v), middle(leaf.b_u), middle(leaf.b_v)};
    if (const std::optional<MeetingPoint> m = meet_at(a, b, centre, std::nullopt, confusion)) found(m->at);
}

}  // namespace tavrilon
