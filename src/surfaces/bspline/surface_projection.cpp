#include "surfaces/bspline/surface_projection.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "math/far_point.hpp"
#include "math/flat_bottom.hpp"
#include "math/safe_distance.hpp"
#include "math/stationary_slack.hpp"
#include "surfaces/bspline/surface_derivatives.hpp"
#include "surfaces/bspline/surface_point.hpp"
#include "surfaces/bspline/surface_refine.hpp"
#include "values/fp.hpp"
#include "values/resolution.hpp"
#include "values/resolved_tolerance.hpp"

namespace tavrilon {

double projection_slack(const PatchTree& tree, Point3D point) noexcept {
    const BoundingBox3D& root = tree.box_tree.nodes()[0].box;
    return (magnitude(root.diagonal()) + root.distance_ignoring_nan(point)) * 1e-12;
}

namespace {

ParameterRect rect_of(const PatchDomain& d) noexcept { return {d.u_start, d.u_end, d.v_start, d.v_end}; }

struct Candidate {
    double key;
    double bound;
    std::size_t patch;
};

// One direction's start for a refinement: a smooth region holding it (none
// when the direction has no crease at all) and the start inside it.
struct Record {
    std::optional<Bounds1D> region;
    double start;
};

std::vector<Record> records(const std::optional<std::vector<std::pair<double, double>>>& regions, double x,
                            bool periodic, double width) {
    std::vector<Record> out;
    if (!regions) {
        out.push_back({std::nullopt, x});
        return out;
    }
    for (const auto& [a, b] : *regions) {
        if (a <= x && x <= b) {
            out.push_back({Bounds1D{a, b}, x});
        } else if (periodic && a <= x + width && x + width <= b) {
            out.push_back({Bounds1D{a, b}, x + width});
        }
    }
    return out;
}

double domain_width(const KnotVector& kv) noexcept {
    const Domain d = kv.domain();
    return d.end - d.start;
}

// Whether the distance falls from (u, v) into the patch across a crease knot
// in one direction: the slopes of ½|S - P|² on both sides of the knot, the
// left one taken just below it (at the period's end for the seam).
struct Slopes {
    double left;
    double right;
    double scale;
};

template <bool AlongU>
std::optional<Slopes> crease_slopes(const SurfaceGrid& grid, const PatchTree& tree, Point3D point, double u, double v) {
    const KnotVector& kv = AlongU ? grid.u : grid.v;
    const std::vector<double>& breaks = AlongU ? tree.u_breaks : tree.v_breaks;
    const std::vector<bool>& creases = AlongU ? tree.u_creases : tree.v_creases;
    const double x = AlongU ? u : v;
    const std::size_t last = breaks.size() - 1;
    double left_at = 0.0;
    double right_at = 0.0;
    bool found = false;
    for (std::size_t i = 1; i < last; ++i) {
        if (breaks[i] == x && creases[i]) {
            left_at = std::nextafter(x, -std::numeric_limits<double>::infinity());
            right_at = x;
            found = true;
        }
    }
    if (!found && kv.is_periodic() && creases[0] && (x == breaks[0] || x == breaks[last])) {
        left_at = breaks[last];
        right_at = breaks[0];
        found = true;
    }
    if (!found) return std::nullopt;
    const auto slope = [&](double at) {
        const SurfaceDerivatives d = AlongU ? surface_derivatives<1>(grid, at, v) : surface_derivatives<1>(grid, u, at);
        const Vector3D r{d.point.x - point.x, d.point.y - point.y, d.point.z - point.z};
        const Vector3D& t = AlongU ? d.su : d.sv;
        return std::pair{dot(r, t), magnitude(r) * magnitude(t)};
    };
    const auto [l, ls] = slope(left_at);
    const auto [rr, rs] = slope(right_at);
    return Slopes{l, rr, max_ignoring_nan(ls, rs)};
}

bool falls_across_crease(const SurfaceGrid& grid, const PatchTree& tree, Point3D point, double u, double v) {
    // Rounding allowance on the slopes, relative to |S - P|·|tangent|.
    constexpr double relative = 1e-9;
    if (const auto s = crease_slopes<true>(grid, tree, point, u, v)) {
        const double tol = s->scale * relative;
        if (s->left > tol || s->right < -tol) return true;
    }
    if (const auto s = crease_slopes<false>(grid, tree, point, u, v)) {
        const double tol = s->scale * relative;
        if (s->left > tol || s->right < -tol) return true;
    }
    return false;
}

// A nearby surface point that is clearly nearer to `point` than the one at
// (u, v): eight probes around it, a small step of the refinement domain (or of
// the whole direction) apart. Newton can stop where the surface degenerates
// (a pole row, where a tangent vanishes) although the distance still falls;
// the probes see that, around a pole all along its row. Far from the origin
// the distance is flat within the rounding of the coordinates over a stretch
// around a minimum or a maximum (flat_stretch): the probes step at least
// twice that stretch out, where a fall shows by four times the rounding, and
// a fall beyond the rounding (or a small share of the distance) counts.
std::optional<Point2D> nearer_probe(const SurfaceGrid& grid, Point3D point, const Bounds2D& domain, Point2D at) {
    constexpr double STEP = 1e-5;
    const Domain du = grid.u.domain();
    const Domain dv = grid.v.domain();
    const double wu = domain.x ? domain.x->hi - domain.x->lo : du.end - du.start;
    const double wv = domain.y ? domain.y->hi - domain.y->lo : dv.end - dv.start;
    const Point3D here = surface_point(grid, at.x, at.y);
    const double d0 = distance(point, here);
    const double rounding = rounding_of(std::max(reach_of(point), reach_of(here)), d0);
    const double out = 2.0 * flat_stretch(rounding, d0);
    const SurfaceDerivatives jet = surface_derivatives<1>(grid, at.x, at.y);
    const auto step = [&](double width, double speed) {
        const double flat = speed > 0.0 ? out / speed : 0.0;
        return std::max(STEP * width, std::min(flat, 0.25 * width));
    };
    const double hu = step(wu, magnitude(jet.su));
    const double hv = step(wv, magnitude(jet.sv));
    const double tol = std::max(1e-12 * d0, rounding);
    std::optional<Point2D> best;
    double best_d = d0 - tol;
    const int steps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    const auto probe = [&](double u, double v) {
        if (!grid.u.is_periodic()) u = u < du.start ? du.start : (u > du.end ? du.end : u);
        if (!grid.v.is_periodic()) v = v < dv.start ? dv.start : (v > dv.end ? dv.end : v);
        const double d = distance(point, surface_point(grid, u, v));
        if (d < best_d) {
            best_d = d;
            best = Point2D{u, v};
        }
    };
    for (const auto& s : steps) probe(at.x + s[0] * hu, at.y + s[1] * hv);
    if (best) return best;

    // A degenerate row (every u, or every v, at one point) is surrounded by the
    // whole row: probe next to it all along the other direction.
    // Far from the origin a vanishing tangent is as large as its rounding:
    // the row is also degenerate where its points coincide within what
    // doubles resolve of them.
    const double tu = magnitude(jet.su) * (du.end - du.start);
    const double tv = magnitude(jet.sv) * (dv.end - dv.start);
    const auto collapsed = [&](bool along_u) {
        for (const double f : {0.25, 0.5, 0.75}) {
            const Point3D q = along_u ? surface_point(grid, du.start + (du.end - du.start) * f, at.y)
                                      : surface_point(grid, at.x, dv.start + (dv.end - dv.start) * f);
            if (!(distance(q, here) <= rounding)) return false;
        }
        return true;
    };
    constexpr int ALONG = 64;
    if (tu <= 1e-9 * tv || (tu <= tv && collapsed(true))) {
        for (int k = 0; k < ALONG; ++k) {
            const double u = du.start + (du.end - du.start) * (static_cast<double>(k) / ALONG);
            probe(u, at.y + hv);
            probe(u, at.y - hv);
        }
    } else if (tv <= 1e-9 * tu || (tv <= tu && collapsed(false))) {
        for (int k = 0; k < ALONG; ++k) {
            const double v = dv.start + (dv.end - dv.start) * (static_cast<double>(k) / ALONG);
            probe(at.x + hu, v);
            probe(at.x - hu, v);
        }
    }
    return best;
}

// A minimum kept: its parameters, its surface point and its distance.
struct Kept {
    Point2D at;
    Point3D point;
    double distance;
};

// Whether two minima found apart are one: within the flat bottom that
// rounding leaves around a minimum (flat_stretch) and with no rise between
// them. The rounding here is the few units in the last place that tell two
// points apart, not the probes' wider allowance: a continuum of minima (a
// point on a torus's axis) keeps its samples that lie further apart.
bool one_minimum(const SurfaceGrid& grid, Point3D point, const Kept& a, const Kept& b) {
    const double d = std::max(a.distance, b.distance);
    const double reach = std::max({reach_of(point), reach_of(a.point), reach_of(b.point)});
    const double rounding = ulps(RESOLVED_ULPS, reach + d);
    if (!(distance(a.point, b.point) <= flat_stretch(rounding, d))) return false;
    return one_flat_bottom(a.distance, b.distance, rounding, [&](double f) {
        return distance(point, surface_point(grid, a.at.x + (b.at.x - a.at.x) * f, a.at.y + (b.at.y - a.at.y) * f));
    });
}

}  // namespace

SurfaceProjection project_onto_surface(const SurfaceGrid& grid, const PatchTree& tree, Point3D point,
                                       const Tolerance& tol, PatchSearchCounters* counters) {
    const double eps = projection_slack(tree, point);
    PatchSearch search(grid, tree, point, eps, false, counters);
    std::vector<Candidate> candidates;
    candidates.reserve(8);
    std::optional<Subpatch> remembered;
    tree.box_tree.nearest_first(point, [&](std::size_t k) {
        if (const std::optional<Subpatch> r = search.root(k)) {
            candidates.push_back({r->key, r->bound, k});
            if (!remembered) {
                remembered = r;
            } else if (total_order_less(r->key, remembered->key)) {
                search.free_slot(remembered->slot);
                remembered = r;
            } else {
                search.free_slot(r->slot);
            }
        }
        return search.best_distance();
    });
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return total_order_less(a.key, b.key); });
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        if (!(c.bound < search.best_distance() - eps)) continue;
        std::size_t slot = 0;
        if (i == 0) {
            // The remembered root: its net is still in its slot.
            slot = remembered->slot;
        } else {
            slot = search.take_slot();
            search.write_net(c.patch, slot);
        }
        const PatchDomain d = tree.patch(c.patch);
        search.search(Subpatch{std::nullopt, c.bound, c.key, slot, rect_of(d), 0}, rect_of(d), d.creases);
    }
    // Every distance overflowed: search again from a stand-in.
    if (search.best_distance() == std::numeric_limits<double>::infinity()) {
        if (const std::optional<Point3D> stand_in = far_stand_in(tree.box_tree.nodes()[0].box, point)) {
            SurfaceProjection p = project_onto_surface(grid, tree, *stand_in, tol, counters);
            p.distance = tol.report_distance(safe_distance(point, surface_point(grid, p.u, p.v)));
            return p;
        }
    }
    return {search.best_u(), search.best_v(), tol.report_distance(search.best_distance())};
}

std::vector<SurfaceProjection> surface_extrema(const SurfaceGrid& grid, const PatchTree& tree, Point3D point,
                                               const Tolerance& tol) {
    if (const std::optional<Point3D> stand_in = far_stand_in(tree.box_tree.nodes()[0].box, point)) {
        std::vector<SurfaceProjection> found = surface_extrema(grid, tree, *stand_in, tol);
        for (SurfaceProjection& p : found) {
            p.distance = tol.report_distance(safe_distance(point, surface_point(grid, p.u, p.v)));
        }
        if (found.size() >= 3) {
            std::stable_sort(found.begin() + 1, found.end(),
                             [](const SurfaceProjection& a, const SurfaceProjection& b) {
                                 return total_order_less(a.distance, b.distance);
                             });
        }
        return found;
    }
    const SurfaceProjection closest = project_onto_surface(grid, tree, point, tol);
    PatchSearch search(grid, tree, point, projection_slack(tree, point), true);
    for (std::size_t k = 0; k < tree.patch_count(); ++k) {
        const std::optional<Subpatch> r = search.root(k);
        const PatchDomain d = tree.patch(k);
        if (r) search.search(*r, rect_of(d), d.creases);
    }

    const auto ru = grid.u.smooth_regions();
    const auto rv = grid.v.smooth_regions();
    const double wu = domain_width(grid.u);
    const double wv = domain_width(grid.v);
    std::vector<Point2D> candidates{{closest.u, closest.v}};
    for (const Point2D& m : search.minima()) {
        const std::vector<Record> us = records(ru, m.x, grid.u.is_periodic(), wu);
        if (us.empty()) continue;
        const std::vector<Record> vs = records(rv, m.y, grid.v.is_periodic(), wv);
        for (const Record& a : us) {
            for (const Record& b : vs) {
                const Bounds2D domain{a.region, b.region};
                Point2D r = refine_surface_projection(grid, point, domain, a.start, b.start);
                // Stopped where the distance still falls nearby: start again
                // from the nearer point, and give up when that stops too.
                if (const std::optional<Point2D> nearer = nearer_probe(grid, point, domain, r)) {
                    r = refine_surface_projection(grid, point, domain, nearer->x, nearer->y);
                    if (nearer_probe(grid, point, domain, r)) continue;
                }
                // Held on a crease while the distance still falls beyond it:
                // not a minimum of the surface.
                if (falls_across_crease(grid, tree, point, r.x, r.y)) continue;
                candidates.push_back(r);
            }
        }
    }

    std::vector<SurfaceProjection> results;
    std::vector<Kept> accepted;
    for (const Point2D& c : candidates) {
        const Point3D at = surface_point(grid, c.x, c.y);
        const Kept candidate{c, at, distance(point, at)};
        const bool seen = std::any_of(accepted.begin(), accepted.end(), [&](const Kept& q) {
            return distance(candidate.point, q.point) <= tol.confusion || one_minimum(grid, point, q, candidate);
        });
        if (seen) continue;
        accepted.push_back(candidate);
        results.push_back({c.x, c.y, tol.report_distance(candidate.distance)});
    }
    if (results.size() >= 3) {
        std::stable_sort(results.begin() + 1, results.end(),
                         [](const SurfaceProjection& a, const SurfaceProjection& b) {
                             return total_order_less(a.distance, b.distance);
                         });
    }
    return results;
}

}  // namespace tavrilon
