/*
 * Traces the curve where two surfaces meet, from one seed quadruple, as a polyline.
 * follow_intersection walks along the tangent N_A × N_B, then against it unless the first walk
 * closed the loop, and joins both stretches before storing them. A step is predicted in the
 * tangent planes, corrected onto both surfaces, and halved when it turns too far or fails. A walk
 * ends at a domain boundary, at its own start, or when no usable step remains. Parameter
 * quadruples hold the first surface's (u, v), then the second's.
 */
#include "intersect/trace_curve.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "bspline/fitting/parameters.hpp"
#include "fp.hpp"
#include "math/linear_solve.hpp"

namespace tavrilon {

namespace {

// Relative limit below which a determinant counts as zero.
constexpr double SINGULAR = 1e-12;
// Turn in radians that a step may make whatever the curvature so far; the first step has no other
// allowance.
constexpr double FIRST_TURN = 0.05;
constexpr double TURN_GROWTH = 4.0;
constexpr double LONGEST_STEP = 0.1;
constexpr std::uint32_t MAX_STEPS = 2000;
constexpr std::uint32_t BOUNDARY_ITERATIONS = 32;
constexpr std::uint32_t BOUNDARY_TRIALS = 12;

// Both surfaces' first derivatives at a quadruple.
struct PairD1 {
    SurfaceD1 a;
    SurfaceD1 b;
};

PairD1 d1_at(const Surface& a, const Surface& b, const ParamQuad& q) {
    return {a.eval_d1(q[0], q[1]), b.eval_d1(q[2], q[3])};
}

// The unit tangent of the meeting curve along N_A × N_B, or nothing where the
// surfaces are tangent.
std::optional<Vector3D> curve_tangent(const PairD1& d, double angular) noexcept {
    const Vector3D na = cross(d.a.su, d.a.sv);
    const Vector3D nb = cross(d.b.su, d.b.sv);
    const Vector3D t = cross(na, nb);
    const double len = magnitude(t);
    // The length is |N_A|·|N_B| times the sine of the angle between the normals, so the test
    // compares that sine with `angular`. The floor keeps the limit defined where a normal
    // vanishes, and the zero length then yields nothing.
    if (len <= angular * max_ignoring_nan(magnitude(na) * magnitude(nb), MIN_NORMAL)) return std::nullopt;
    return t * (1.0 / len);
}

// The parameter step whose first-order image is the projection of `step` onto
// the tangent plane; zero on a singular parametrisation.
std::array<double, 2> tangent_increment(const SurfaceD1& d, Vector3D step) noexcept {
    // Least-squares solution from the first fundamental form. With su = (2,0,0), sv = (0,1,0) and
    // step (1,1,5): e = 4, f = 0, g = 1, det = 4, b1 = 2, b2 = 1, giving (0.5, 1), whose image
    // (1,1,0) is the step without its normal part.
    const double e = dot(d.su, d.su);
    const double f = dot(d.su, d.sv);
    const double g = dot(d.sv, d.sv);
    const double det = e * g - f * f;
    if (std::abs(det) <= SINGULAR * max_ignoring_nan(std::abs(e * g) + f * f, MIN_NORMAL)) return {0.0, 0.0};
    const double b1 = dot(d.su, step);
    const double b2 = dot(d.sv, step);
    return {(g * b1 - f * b2) / det, (e * b2 - f * b1) / det};
}

// Bounds and periodicity of the four parameters of a quadruple.
struct Domains {
    std::array<std::pair<double, double>, 4> bounds;
    std::array<bool, 4> periodic;

    Domains(const Surface& a, const Surface& b)
        : bounds{a.u_bounds(), a.v_bounds(), b.u_bounds(), b.v_bounds()},
          periodic{a.u_period().has_value(), a.v_period().has_value(), b.u_period().has_value(),
                   b.v_period().has_value()} {}
};

// The non-periodic parameter that leaves its domain first on the way from q to
// p, with its exit value.
struct Exit {
    std::size_t index;
    double value;
};

std::optional<Exit> first_exit(const Domains& domains, const ParamQuad& q, const ParamQuad& p) noexcept {
    std::optional<Exit> exit;
    double best = 0.0;
    for (std::size_t k = 0; k < 4; ++k) {
        if (domains.periodic[k]) continue;
        const auto [lo, hi] = domains.bounds[k];
        double value = 0.0;
        if (p[k] > hi) {
            value = hi;
        } else if (p[k] < lo) {
            value = lo;
        } else {
            continue;
        }
        // Share of the way at which the bound is reached. From 0.8 to 1.3 with hi = 1 it is 0.2 /
        // 0.5 = 0.4; from 0.3 to −0.1 with lo = 0 it is 0.75, so the first exit wins. On a tie the
        // lower index stays.
        const double fraction = (value - q[k]) / (p[k] - q[k]);
        if (!exit || fraction < best) {
            exit = Exit{k, value};
            best = fraction;
        }
    }
    return exit;
}

// Holds the surfaces by reference, so they must outlive it. A walk changes no member, which lets
// one Walker serve both directions.
class Walker {
public:
    Walker(const Surface& a, const Surface& b, const Tolerance& tol)
        : a_(a), b_(b), domains_(a, b), c_(tol.confusion), angular_(tol.angular), base_(1000.0 * tol.confusion) {}

    // Walks direction `sign` from the seed into `points`; true when the walk
    // closed the loop (its last point is then `start`).
    bool walk(double sign, Point3D start, const ParamQuad& seed, const PairD1& seed_d1, Vector3D t0,
              std::vector<Point3D>& points) {
        Point3D p = start;
        ParamQuad q = seed;
        PairD1 d_q = seed_d1;
        Vector3D dir = t0 * sign;
        // A chord h on curvature κ bulges by about κh²/8, so this is the length whose bulge is
        // base_ at curvature 1. A confusion of 1e-7 gives base_ = 1e-4 and h ≈ 0.028.
        double h = std::min(std::sqrt(8.0 * base_), LONGEST_STEP);
        double kappa = 0.0;
        std::uint32_t count = 0;
        for (;;) {
            if (h < c_) return false;
            ++count;
            // The next step may turn up to this many times faster than the last one did; retries
            // with a shorter step keep the same allowance.
            kappa *= TURN_GROWTH;
            for (;;) {
                const Vector3D step = dir * h;
                const auto inc_a = tangent_increment(d_q.a, step);
                const auto inc_b = tangent_increment(d_q.b, step);
                const ParamQuad predicted{q[0] + inc_a[0], q[1] + inc_a[1], q[2] + inc_b[0], q[3] + inc_b[1]};
                // The walk would leave a domain here, so the last point is sought on the boundary
                // itself. It must lie ahead and within 2h, else Newton has reached another branch
                // or gone astray and the step is halved.
                if (const std::optional<Exit> exit = first_exit(domains_, q, predicted)) {
                    const std::optional<Point3D> end = boundary_point(predicted, *exit);
                    if (end && dot(*end - p, dir) >= 0.0 && distance(*end, p) <= 2.0 * h) {
                        // An end that coincides with the current point would add a segment of no
                        // length.
                        if (distance(*end, p) > max_ignoring_nan(c_, COINCIDENCE_DISTANCE)) points.push_back(*end);
                        return false;
                    }
                } else if (const std::optional<Accepted> next = normal_step(sign, p, dir, h, kappa, predicted)) {
                    kappa = next->theta / max_ignoring_nan(next->chord, MIN_NORMAL);
                    if (closes(start, p, next->point, points.size())) {
                        // The current point is the last one stored; when it nearly coincides with
                        // the start it gives way to it, avoiding a tiny closing segment.
                        if (distance(start, p) < 0.1 * h) points.pop_back();
                        points.push_back(start);
                        return true;
                    }
                    points.push_back(next->point);
                    // Aims at a bulge of base_ for the curvature just measured, but at most
                    // doubles the step. With base_ = 1e-4 and kappa = 2 the first term is 0.02.
                    h = std::min(std::min(std::sqrt(8.0 * base_ / max_ignoring_nan(kappa, MIN_NORMAL)), 2.0 * h),
                                 LONGEST_STEP);
                    // Point, tangent, parameters and derivatives must advance together, since the
                    // next prediction uses them as one state.
                    p = next->point;
                    dir = next->tangent;
                    q = next->at;
                    d_q = next->d1;
                    break;
                }
                // Reached when the boundary point or the corrected step was refused: try again
                // from the same point.
                h *= 0.5;
                if (h < c_) return false;
            }
            // Gives up on a long walk as an open one; the points so far are kept.
            if (count >= MAX_STEPS) return false;
        }
    }

private:
    struct Accepted {
        ParamQuad at;
        PairD1 d1;
        Point3D point;
        Vector3D tangent;
        double chord;
        double theta;
    };

    // Corrects the prediction onto both surfaces in the plane at distance h ahead, normal to the
    // walk. It then refuses a result that is tangential, turns back, jumps too far or bends too
    // much.
    std::optional<Accepted> normal_step(double sign, Point3D p, Vector3D dir, double h, double kappa,
                                        const ParamQuad& predicted) const {
        const std::optional<ParamQuad> x = meet(a_, b_, predicted, StepPlane{p + dir * h, dir}, c_);
        if (!x) return std::nullopt;
        const PairD1 d = d1_at(a_, b_, *x);
        const std::optional<Vector3D> t = curve_tangent(d, angular_);
        if (!t) return std::nullopt;
        const Point3D pn = a_.eval_point((*x)[0], (*x)[1]);
        const Vector3D tn = *t * sign;
        const double along = dot(dir, tn);
        // Written as a negation so that NaN is refused too.
        if (!(along > 0.0)) return std::nullopt;
        const double chord = distance(pn, p);
        if (chord > 2.0 * h) return std::nullopt;
        const double theta = std::atan2(magnitude(cross(dir, tn)), along);
        // The bulge is about theta · chord / 8, so this allows up to 4 · base_, looser than the
        // base_ the step length aims at.
        if (theta * chord > 32.0 * base_) return std::nullopt;
        // With kappa = 2 after growth and a chord of 0.02 the allowance is 0.04, so the floor of
        // 0.05 applies.
        if (theta > max_ignoring_nan(kappa * chord, FIRST_TURN)) return std::nullopt;
        return Accepted{*x, d, pn, tn, chord, theta};
    }

    // Whether the chord p → pn passes within the closing distance of the start
    // (only once the walk holds 3 points or more).
    bool closes(Point3D start, Point3D p, Point3D pn, std::size_t walked) const noexcept {
        // The first chords still lie beside the start and could pass for a closed loop.
        if (walked < 3) return false;
        const Vector3D chord = pn - p;
        const double lambda = dot(start - p, chord) / max_ignoring_nan(squared_magnitude(chord), MIN_NORMAL);
        if (!(lambda >= 0.0 && lambda <= 1.0)) return false;
        // With base_ at 1000 confusion distances this comes to 4010 of them, roomy enough for the
        // bulge of the chords.
        return distance(start, p + chord * lambda) <= 4.0 * base_ + 10.0 * c_;
    }

    // The meeting point with parameter `exit.index` held at its bound: damped
    // Newton on the other three parameters.
    std::optional<Point3D> boundary_point(const ParamQuad& predicted, Exit exit) const {
        ParamQuad x = within_bounds(a_, b_, predicted);
        // Set after within_bounds so that the held parameter is exactly the bound; the steps below
        // change just the three free ones.
        x[exit.index] = exit.value;
        std::array<std::size_t, 3> free{};
        for (std::size_t k = 0, n = 0; k < 4; ++k) {
            if (k != exit.index) free[n++] = k;
        }
        Vector3D r = a_.eval_point(x[0], x[1]) - b_.eval_point(x[2], x[3]);
        bool converged = false;
        for (std::uint32_t iterations = 0;;) {
            // Aims at a tenth of the confusion distance; a search that stalls or runs out of
            // iterations is still accepted within the full distance.
            if (magnitude(r) <= 0.1 * c_) {
                converged = true;
                break;
            }
            const PairD1 d = d1_at(a_, b_, x);
            // Derivatives of the residual A − B, hence the minus signs on the second surface's
            // columns.
            const std::array<Vector3D, 4> columns{d.a.su, d.a.sv, -d.b.su, -d.b.sv};
            SquareMatrix<3> m{};
            for (std::size_t j = 0; j < 3; ++j) {
                const Vector3D col = columns[free[j]];
                m[0][j] = col.x;
                m[1][j] = col.y;
                m[2][j] = col.z;
            }
            const auto solved = solve_3x3(m, {-r.x, -r.y, -r.z}, SINGULAR);
            if (!solved) return std::nullopt;
            bool accepted = false;
            double factor = 1.0;
            // Halves the Newton step, from 1 down to 1/2048, until the residual shrinks.
            for (std::uint32_t trial = 0; trial < BOUNDARY_TRIALS; ++trial, factor *= 0.5) {
                ParamQuad candidate = x;
                for (std::size_t j = 0; j < 3; ++j) candidate[free[j]] += factor * (*solved)[j];
                candidate = within_bounds(a_, b_, candidate);
                const Vector3D rc = a_.eval_point(candidate[0], candidate[1]) - b_.eval_point(candidate[2], candidate[3]);
                if (squared_magnitude(rc) < squared_magnitude(r)) {
                    x = candidate;
                    r = rc;
                    accepted = true;
                    break;
                }
            }
            // No trial improved the residual, so a further iteration would repeat the same
            // failure.
            if (!accepted) {
                converged = magnitude(r) <= c_;
                break;
            }
            if (++iterations == BOUNDARY_ITERATIONS) {
                converged = magnitude(r) <= c_;
                break;
            }
        }
        if (!converged) return std::nullopt;
        return a_.eval_point(x[0], x[1]);
    }

    const Surface& a_;
    const Surface& b_;
    Domains domains_;
    double c_;
    double angular_;
    double base_;
};

}  // namespace

// An open walk's points leave out the start, whereas a closed walk's end with it. A closed result
// therefore begins and ends with the start: forward {P1, P2, start} becomes start, P1, P2, start.
std::vector<Point3D> joined_polyline(Point3D start, std::span<const Point3D> forward, bool forward_closed,
                                     std::span<const Point3D> backward, bool backward_closed) {
    std::vector<Point3D> polyline;
    polyline.reserve(backward.size() + forward.size() + 1);
    if (forward_closed) {
        polyline.push_back(start);
        polyline.insert(polyline.end(), forward.begin(), forward.end());
    } else if (backward_closed) {
        // The backward walk went round the whole loop: it alone is the curve,
        // turned to run along N_A × N_B; the forward stretch would repeat.
        polyline.insert(polyline.end(), backward.rbegin(), backward.rend());
        polyline.push_back(start);
    } else {
        // Reversing the backward points makes the polyline run one way, from the backward end
        // through the start to the forward end.
        polyline.insert(polyline.end(), backward.rbegin(), backward.rend());
        polyline.push_back(start);
        polyline.insert(polyline.end(), forward.begin(), forward.end());
    }
    return polyline;
}

void follow_intersection(TracedCurves& traced, const Surface& a, const Surface& b, const ParamQuad& seed,
                         const Tolerance& tol) {
    const Point3D start = a.eval_point(seed[0], seed[1]);
    // The seed's point is tested as a box of no extent before any walking, so that a curve already
    // traced is not followed again.
    if (traced.crosses(BoundingBox3D{start, start}, tol)) return;
    const PairD1 seed_d1 = d1_at(a, b, seed);
    const std::optional<Vector3D> t0 = curve_tangent(seed_d1, tol.angular);
    // Where the surfaces are tangent at the seed there is no direction to walk in, and nothing is
    // stored.
    if (!t0) return;

    Walker walker(a, b, tol);
    std::vector<Point3D> forward;
    std::vector<Point3D> backward;
    const bool forward_closed = walker.walk(1.0, start, seed, seed_d1, *t0, forward);
    // The walks share the unsigned tangent t0, and walk applies the sign itself. A closed forward
    // walk is already the full loop, so the backward one is skipped.
    const bool backward_closed = !forward_closed && walker.walk(-1.0, start, seed, seed_d1, *t0, backward);
    const std::vector<Point3D> polyline = joined_polyline(start, forward, forward_closed, backward, backward_closed);
    // When neither walk adds a point the polyline holds the start alone.
    traced.store(polyline, tol.confusion);
}

}  // namespace tavrilon
