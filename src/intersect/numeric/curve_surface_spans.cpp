/*
 * Finds where a curve meets a surface by cutting the curve into Bézier pieces and discarding by
 * bounds what cannot come within confusion. For a plane, sphere, cylinder, cone or torus, each
 * piece is put into the surface's implicit equation, and the Bernstein coefficients of the result
 * steer subdivision towards roots and near touches. For a B-spline surface, pieces are paired with
 * patch control nets, and the larger of the two is halved until Newton settles the pair or both
 * are tiny. Hits from either route are then wrapped into the period, sorted by parameter and
 * thinned, in that order.
 */
#include "intersect/numeric/curve_surface_spans.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <variant>

#include "values/fp.hpp"
#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/bezier_spans.hpp"
#include "intersect/marching/net_pool.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "math/newton_3d.hpp"
#include "surfaces/bspline/net_bounds.hpp"
#include "surfaces/bspline/patch_net.hpp"
#include "surfaces/bspline/patch_tree.hpp"

namespace tavrilon {

namespace {

// Bounds the recursion of both searches. In the implicit search 40 halvings leave about 9e-13 of a
// piece's parameter range; in the patch search curve splits and net splits share the same count.
constexpr int MAX_DEPTH = 40;
constexpr int ROOT_ITERATIONS = 100;
constexpr std::uint32_t NEWTON_ITERATIONS = 50;
constexpr double NARROW_COS = 0.8775825618903728;  // cos 0.5
constexpr double BOX_SLACK = 1e-9;

// ---------------------------------------------------------------------------
// Bernstein polynomials in scaled form (coefficient i times C(n, i)), where a
// product is a plain convolution.

using Poly = std::vector<double>;

// Both inputs must be non-empty and scaled. The constant 1 in degree 1 is {1, 1}; its square comes
// out as {1, 2, 1}, which unscale divides by 1, 2, 1 to give {1, 1, 1}, again the constant 1.
Poly multiply(const Poly& a, const Poly& b) {
    Poly out(a.size() + b.size() - 1, 0.0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < b.size(); ++j) out[i + j] += a[i] * b[j];
    }
    return out;
}

// Gives a + fb·b. It means this only for polynomials of equal degree, so callers first multiply
// lower terms by powers of w; b must not be longer than a, or the loop writes past the end of out.
Poly add(const Poly& a, const Poly& b, double fb) {
    Poly out(a);
    for (std::size_t i = 0; i < b.size(); ++i) out[i] += fb * b[i];
    return out;
}

// Scaled to plain Bernstein coefficients.
void unscale(Poly& p) {
    // The binomials are built by recurrence, C(n, i+1) = C(n, i)·(n−i)/(i+1): for n = 2 they run
    // 1, 2, 1. The value computed after the last coefficient is 0 and is not used.
    const std::size_t n = p.size() - 1;
    double binom = 1.0;
    for (std::size_t i = 0; i <= n; ++i) {
        p[i] /= binom;
        binom = binom * static_cast<double>(n - i) / static_cast<double>(i + 1);
    }
}

// The two halves of plain Bernstein coefficients at 1/2.
void halve(const Poly& p, Poly& low, Poly& high) {
    // De Casteljau's scheme in one working row: after each level the row's first entry belongs to
    // the low half and its last live entry to the high half. From {0, 2, 4} the row becomes {1, 3,
    // 4}, then starts with 2, giving low {0, 1, 2} and high {2, 3, 4}, which share the middle
    // value.
    const std::size_t n = p.size() - 1;
    Poly w(p);
    low.assign(n + 1, 0.0);
    high.assign(n + 1, 0.0);
    low[0] = w[0];
    high[n] = w[n];
    for (std::size_t level = 1; level <= n; ++level) {
        for (std::size_t i = 0; i + level <= n; ++i) w[i] = 0.5 * (w[i] + w[i + 1]);
        low[level] = w[0];
        high[n - level] = w[n - level];
    }
}

// The implicit polynomial of an analytic surface in its frame, and the band
// |F| <= T that every point within confusion of the surface lies in (T from
// the largest local coordinate M over the piece).
struct Implicit {
    enum Kind { PlaneKind, SphereKind, CylinderKind, ConeKind, TorusKind } kind;
    Frame3D frame;
    double r = 0.0;    // radius, minor radius of a torus, reference radius of a cone
    double big = 0.0;  // major radius of a torus
    double tan_a = 0.0;

    // Relies on the frame's directions being orthonormal: only then do local lengths equal world
    // lengths, so that radii and confusion can be used unchanged.
    Vector3D local(Point3D x) const noexcept {
        const Vector3D d = x - frame.origin;
        return {dot(d, frame.x_direction), dot(d, frame.y_direction), dot(d, frame.z_direction)};
    }

    // F is zero on the surface and changes sign across it, but only for the plane is it a
    // distance; elsewhere it grows with the square or fourth power of length, so it must not be
    // compared with confusion directly.
    double value(Point3D x) const noexcept {
        const Vector3D l = local(x);
        const double rho2 = l.x * l.x + l.y * l.y;
        switch (kind) {
            case PlaneKind: return l.z;
            case SphereKind: return (rho2 + l.z * l.z) - r * r;
            case CylinderKind: return rho2 - r * r;
            case ConeKind: {
                // The cone's signed radius at height z: with r = 2, tan_a = 0.5 and z = 4 it is 4.
                // Only its square enters F, so F also vanishes on the mirrored half beyond the
                // apex, where q is negative.
                const double q = r + l.z * tan_a;
                return rho2 - q * q;
            }
            case TorusKind: {
                // The torus equation with its square root removed by squaring. For big = 3 and r =
                // 1 the outermost point (4, 0, 0) has rho2 = 16 and s = 16 + 8 = 24, and 24² −
                // 4·9·16 = 576 − 576 = 0.
                const double s = (rho2 + l.z * l.z) + (big * big - r * r);
                return s * s - 4.0 * big * big * rho2;
            }
        }
        return 0.0;
    }

    Vector3D gradient(Point3D x) const noexcept {
        const Vector3D l = local(x);
        Vector3D g{};
        switch (kind) {
            case PlaneKind: g = {0.0, 0.0, 1.0}; break;
            case SphereKind: g = {2.0 * l.x, 2.0 * l.y, 2.0 * l.z}; break;
            case CylinderKind: g = {2.0 * l.x, 2.0 * l.y, 0.0}; break;
            case ConeKind: {
                const double q = r + l.z * tan_a;
                g = {2.0 * l.x, 2.0 * l.y, -2.0 * q * tan_a};
                break;
            }
            case TorusKind: {
                const double rho2 = l.x * l.x + l.y * l.y;
                const double s = (rho2 + l.z * l.z) + (big * big - r * r);
                const double k = 4.0 * s;
                g = {k * l.x - 8.0 * big * big * l.x, k * l.y - 8.0 * big * big * l.y, k * l.z};
                break;
            }
        }
        // The derivatives above are taken in local coordinates; they are turned back to world
        // directions because simple_root dots the result with the curve's world tangent.
        return g.x * frame.x_direction + g.y * frame.y_direction + g.z * frame.z_direction;
    }

    std::size_t order() const noexcept { return kind == PlaneKind ? 1 : (kind == TorusKind ? 4 : 2); }

    // w^k F(C) over a piece, and w^k, both scaled; then plain.
    void polynomials(const BezierPiece& p, Poly& g, Poly& wk, double& band) const {
        // The control points are homogeneous, so F is multiplied through by w^k to stay a
        // polynomial. Constants such as r² therefore appear times w², which also gives the terms
        // passed to add the same degree.
        const std::size_t n = p.degree;
        Poly x(n + 1), y(n + 1), z(n + 1), w(n + 1);
        double binom = 1.0;
        double m = 0.0;
        for (std::size_t i = 0; i <= n; ++i) {
            const HomogeneousPoint& h = p.h[i];
            // h holds coordinates already multiplied by the weight h[3], so the origin has to be
            // scaled by that weight before it is subtracted.
            const Vector3D d{h[0] - h[3] * frame.origin.x, h[1] - h[3] * frame.origin.y, h[2] - h[3] * frame.origin.z};
            const double lx = dot(d, frame.x_direction);
            const double ly = dot(d, frame.y_direction);
            const double lz = dot(d, frame.z_direction);
            // Dividing by the weight recovers the true local coordinates of the control point.
            // With positive weights the piece lies in the convex hull of these points, so m bounds
            // every local coordinate along it.
            m = std::max({m, std::abs(lx / h[3]), std::abs(ly / h[3]), std::abs(lz / h[3])});
            x[i] = binom * lx;
            y[i] = binom * ly;
            z[i] = binom * lz;
            w[i] = binom * h[3];
            binom = binom * static_cast<double>(n - i) / static_cast<double>(i + 1);
        }
        const double c = confusion;
        switch (kind) {
            case PlaneKind:
                g = z;
                wk = w;
                band = c;
                break;
            case SphereKind:
            case CylinderKind: {
                const Poly w2 = multiply(w, w);
                Poly s = add(multiply(x, x), multiply(y, y), 1.0);
                if (kind == SphereKind) s = add(s, multiply(z, z), 1.0);
                g = add(s, w2, -r * r);
                wk = w2;
                // No point of the piece is farther from the centre than √3·m, or from the
                // cylinder's axis than √2·m. The band follows from |d² − r²| = |d − r|·(d + r):
                // with r = 1, c = 0.001 and d = 1.001 this is about 0.0020, while m = 1.001 gives
                // a sphere a band of about 0.0055.
                const double reach = kind == SphereKind ? std::sqrt(3.0) * m : std::sqrt(2.0) * m;
                band = 2.0 * c * (reach + r + c) + c * c;
                break;
            }
            case ConeKind: {
                const Poly w2 = multiply(w, w);
                const Poly q = add(z, w, r / (tan_a == 0.0 ? 1.0 : tan_a));  // (R w + tan z) / tan
                // Uses (r + z·tan)² = tan²·(z + r/tan)²: q carries the bracket times w, and the
                // factor tan² is restored here.
                g = add(add(multiply(x, x), multiply(y, y), 1.0), multiply(q, q), -tan_a * tan_a);
                wk = w2;
                const double sec = std::sqrt(1.0 + tan_a * tan_a);
                const double reach = std::sqrt(2.0) * m + (std::abs(r) + m * std::abs(tan_a));
                band = 4.0 * c * sec * (reach + c * sec) * (1.0 + std::abs(tan_a));
                break;
            }
            case TorusKind: {
                const Poly w2 = multiply(w, w);
                const Poly rho2 = add(multiply(x, x), multiply(y, y), 1.0);
                const Poly s = add(add(rho2, multiply(z, z), 1.0), w2, big * big - r * r);
                g = add(multiply(s, s), multiply(rho2, w2), -4.0 * big * big);
                wk = multiply(w2, w2);
                const double reach = std::sqrt(3.0) * m;
                const double other = (reach + big) * (reach + big) + reach * reach + r * r + 4.0 * c * (reach + big + r);
                band = 2.0 * c * (2.0 * r + c) * other;
                break;
            }
        }
        unscale(g);
        unscale(wk);
    }

    // Set by implicit_of and read by polynomials for the band, so it has to be in place before the
    // first piece is searched.
    double confusion = 0.0;
};

// Takes the shape's own frame and dimensions. Nullopt means that the surface has no implicit form
// here, and sends the caller on to its B-spline branch.
std::optional<Implicit> implicit_of(const Surface& surface, const Tolerance& tol) {
    Implicit f{};
    f.confusion = tol.confusion;
    if (const Plane* s = surface.get_if<Plane>()) {
        f.kind = Implicit::PlaneKind;
        f.frame = s->frame();
    } else if (const Sphere* s2 = surface.get_if<Sphere>()) {
        f.kind = Implicit::SphereKind;
        f.frame = s2->frame();
        f.r = s2->radius();
    } else if (const Cylinder* s3 = surface.get_if<Cylinder>()) {
        f.kind = Implicit::CylinderKind;
        f.frame = s3->frame();
        f.r = s3->radius();
    } else if (const Cone* s4 = surface.get_if<Cone>()) {
        f.kind = Implicit::ConeKind;
        f.frame = s4->frame();
        f.r = s4->ref_radius();
        f.tan_a = std::tan(s4->semi_angle());
    } else if (const Torus* s5 = surface.get_if<Torus>()) {
        f.kind = Implicit::TorusKind;
        f.frame = s5->frame();
        f.r = s5->minor_radius();
        f.big = s5->major_radius();
    } else {
        return std::nullopt;
    }
    return f;
}

// Candidate curve parameters and whether each is a simple root.
struct Candidate {
    double t;
    bool simple;
};

// Keeps references only, so the implicit form, the evaluator and the output vector must outlive
// it. It appends candidates without checking them against confusion or removing repeats; the
// caller does both.
class ImplicitSearch {
public:
    ImplicitSearch(const Implicit& f, const CurveEvaluator& curve, std::vector<Candidate>& out)
        : f_(f), curve_(curve), out_(out) {}

    void piece(const BezierPiece& p) {
        Poly g;
        Poly wk;
        double band = 0.0;
        f_.polynomials(p, g, wk, band);
        // The band is computed once per piece. It stays valid for all the halves made in search,
        // since they cover parts of the same piece.
        band_ = band;
        search(g, wk, p.lo, p.hi, 0);
    }

private:
    double phi(double t) const { return f_.value(curve_.point(t)); }

    void search(const Poly& g, const Poly& wk, double lo, double hi, int depth) {
        bool above = true;
        bool below = true;
        int changes = 0;
        double last = 0.0;
        for (std::size_t i = 0; i < g.size(); ++i) {
            // A Bernstein polynomial lies between its smallest and largest coefficients. If every
            // coefficient of g − band·wk is positive, or every one of g + band·wk negative, F
            // stays outside the band along the whole span, and no point of it is within confusion.
            above = above && g[i] - band_ * wk[i] > 0.0;
            below = below && g[i] + band_ * wk[i] < 0.0;
            // Zeros are skipped when counting, so {1, 0, −1} has one sign change. The count is an
            // upper limit on the roots inside the span and differs from their number by an even
            // amount.
            if (g[i] != 0.0) {
                if (last != 0.0 && (g[i] > 0.0) != (last > 0.0)) ++changes;
                last = g[i];
            }
        }
        if (above || below) return;
        const double g0 = g.front();
        const double gn = g.back();
        // One change with ends of opposite sign means exactly one root. The product test matters
        // for a zero end: {0, 1, −1} also counts one change, but has a root at its start besides
        // the inner one, so it is split instead.
        if (changes == 1 && g0 * gn < 0.0) {
            if (simple_root(lo, hi)) return;
        }
        // Without a sign change F can vanish only at an end of the span, unless it is zero
        // throughout, yet the band test could not exclude the span. The curve may still touch the
        // surface there or run close beside it, so the nearest point becomes the candidate.
        if (depth >= MAX_DEPTH || changes == 0) {
            touching(lo, hi);
            return;
        }
        Poly gl;
        Poly gh;
        Poly wl;
        Poly wh;
        halve(g, gl, gh);
        halve(wk, wl, wh);
        // Must be the exact counterpart of halving the coefficients at 1/2, so that lo and hi keep
        // describing the span the polynomials stand for.
        const double mid = lo + 0.5 * (hi - lo);
        search(gl, wl, lo, mid, depth + 1);
        search(gh, wh, mid, hi, depth + 1);
    }

    // Safeguarded Newton on F(C(t)) between parameters of opposite sign.
    bool simple_root(double lo, double hi) {
        double a = lo;
        double b = hi;
        double fa = phi(a);
        const double fb = phi(b);
        // The signs are taken again from the curve itself, as rounding may make them differ from
        // those of the coefficients. On false nothing has been added, and search carries on by
        // splitting; the negated comparison also catches NaN.
        if (!(fa * fb <= 0.0)) return false;
        if (fa == 0.0) {
            out_.push_back({a, true});
            return true;
        }
        if (fb == 0.0) {
            out_.push_back({b, true});
            return true;
        }
        double t = a + 0.5 * (b - a);
        for (int k = 0; k < ROOT_ITERATIONS; ++k) {
            const CurveJet j = curve_.point_tangent(t);
            const double v = f_.value(j.point);
            if (v == 0.0) break;
            // The end whose sign matches is moved up to t, so the root stays between a and b at
            // every step. Only the sign of fa is used.
            if ((v < 0.0) == (fa < 0.0)) {
                a = t;
                fa = v;
            } else {
                b = t;
            }
            const double slope = dot(f_.gradient(j.point), j.first);
            double next = t - v / slope;
            // A Newton step that leaves the bracket, or is infinite or NaN because the slope is
            // zero, fails this test and is replaced by bisection.
            if (!(next > a && next < b)) next = a + 0.5 * (b - a);
            if (next == t || b - a <= 4.0 * std::numeric_limits<double>::epsilon() * (std::abs(t) + 1.0)) {
                t = next;
                break;
            }
            const double step = std::abs(next - t);
            t = next;
            if (step <= 1e-16 * (std::abs(t) + 1.0)) break;
        }
        out_.push_back({t, true});
        return true;
    }

    // The smallest |F| / |∇F| over [lo, hi] by golden sections: a point where
    // the curve may touch the surface.
    void touching(double lo, double hi) {
        // |F| / |∇F| approximates the distance to first order and makes points along the curve
        // comparable. For a sphere of radius 1 and a point at 1.01 it is 0.0201 / 2.02, about
        // 0.00995. Where the gradient vanishes, as at a sphere's centre, |F| alone is used to
        // avoid dividing by zero.
        const auto gap = [&](double t) {
            const Point3D x = curve_.point(t);
            const double g = magnitude(f_.gradient(x));
            return std::abs(f_.value(x)) / (g > 0.0 ? g : 1.0);
        };
        // With this ratio one inner point of the old interval falls on an inner point of the new
        // one, so each round needs one new evaluation. Sixty rounds shrink the interval to about
        // 3e-13 of its width. The method presumes a single dip in the span.
        constexpr double R = 0.6180339887498949;
        double a = lo;
        double b = hi;
        double x1 = b - R * (b - a);
        double x2 = a + R * (b - a);
        double f1 = gap(x1);
        double f2 = gap(x2);
        for (int k = 0; k < 60 && b - a > 1e-15 * (std::abs(a) + 1.0); ++k) {
            if (f1 <= f2) {
                b = x2;
                x2 = x1;
                f2 = f1;
                x1 = b - R * (b - a);
                f1 = gap(x1);
            } else {
                a = x1;
                x1 = x2;
                f1 = f2;
                x2 = a + R * (b - a);
                f2 = gap(x2);
            }
        }
        double t = f1 <= f2 ? x1 : x2;
        // The sections sample only inner points, so a minimum at an end of the span has to be
        // tested separately.
        if (gap(lo) < gap(t)) t = lo;
        if (gap(hi) < gap(t)) t = hi;
        out_.push_back({t, false});
    }

    const Implicit& f_;
    const CurveEvaluator& curve_;
    std::vector<Candidate>& out_;
    double band_ = 0.0;
};

// ---------------------------------------------------------------------------
// B-spline surfaces: curve pieces against patch nets.

struct NetView {
    // A view, not a copy: it points into buffers_, which must not be resized while a search runs.
    // The four parameters are the rectangle of the surface's domain that this net covers.
    std::span<const double> net;
    double u0;
    double u1;
    double v0;
    double v1;
};

// Searches patch by patch and appends hits already checked against confusion. The buffers and
// points_ are working storage shared by all calls, so one object cannot run two searches at once.
class PatchSearch {
public:
    PatchSearch(const BSplineSurface& surface, const CurveEvaluator& curve, const Tolerance& tol,
                std::vector<CurveSurfaceHit>& out)
        : surface_(surface), curve_(curve), tol_(tol), out_(out), grid_(surface.grid()), tree_(surface.patch_tree()) {
        rows_ = surface.u_degree() + 1;
        cols_ = surface.v_degree() + 1;
        coords_ = grid_.rational() ? 4 : 3;
        len_ = rows_ * cols_ * coords_;
        // Entry 0 holds the patch's net, and each depth that splits a net has its own two entries,
        // 2·depth + 2 and 2·depth + 3. The deepest split, at depth 39, uses 80 and 81 of the 86.
        buffers_.assign(static_cast<std::size_t>(2 * (MAX_DEPTH + 2) + 2), std::vector<double>(len_, 0.0));
        points_.resize(rows_ * cols_);
    }

    void run(const CurvePieces& pieces) {
        const std::size_t patches = tree_.patch_count();
        std::vector<double> scratch(len_ * 4, 0.0);
        for (std::size_t k = 0; k < patches; ++k) {
            const PatchSummary& summary = tree_.summaries[k];
            const Box3 pbox{summary.lo[0], summary.lo[1], summary.lo[2], summary.hi[0], summary.hi[1], summary.hi[2]};
            if (box_gap(pbox, pieces.levels().back()[0].box) > tol_.confusion) continue;
            bool written = false;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const std::size_t block = i / CurvePieces::BLOCK;
                if (box_gap(pbox, pieces.levels()[0][block].box) > tol_.confusion) {
                    // Jumps to the block's last piece, so that the loop's own increment lands on
                    // the first piece of the next block.
                    i = (block + 1) * CurvePieces::BLOCK - 1;
                    continue;
                }
                const BezierPiece piece = pieces.piece(i);
                const PieceBounds pb = PieceBounds::of(piece);
                if (box_gap(pbox, pb.box) > tol_.confusion) continue;
                // The net is written only once a piece comes near the patch, and then serves the
                // remaining pieces too: pair writes its halves to entries 2 and up and leaves
                // entry 0 intact.
                if (!written) {
                    write_patch_net(grid_, tree_, k, scratch, buffers_[0]);
                    written = true;
                }
                const PatchDomain d = tree_.patch(k);
                pair(piece, pb, NetView{buffers_[0], d.u_start, d.u_end, d.v_start, d.v_end}, 0);
            }
        }
    }

private:
    struct NetBounds {
        Box3 box;
        Point3D center;
        double diagonal;
        double flatness;  // largest distance of a control point from the corners' plane
        std::optional<DerivativeCones> cones;
        bool along_rows;
    };

    NetBounds bounds(std::span<const double> net) {
        // points_ is overwritten by every call, including those deeper in the recursion.
        // Everything pair needs from it is therefore worked out here and kept in the returned
        // bounds.
        net_points(net, coords_, std::span<Point3D>(points_));
        NetBounds b;
        std::array<double, 3> lo;
        std::array<double, 3> hi;
        point_box(points_, lo, hi);
        b.box = {lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]};
        const double dx = hi[0] - lo[0];
        const double dy = hi[1] - lo[1];
        const double dz = hi[2] - lo[2];
        b.diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
        b.center = {0.5 * (lo[0] + hi[0]), 0.5 * (lo[1] + hi[1]), 0.5 * (lo[2] + hi[2])};
        b.cones = derivative_cones(net, points_, NetShape{rows_, cols_, coords_});
        b.along_rows = stretches_along_rows(points_, rows_, cols_);
        b.flatness = 0.0;
        return b;
    }

    // Whether a curve piece's leg cone stays well away from every tangent
    // plane of the patch: then the two meet at most once.
    static bool transversal(const PieceBounds& pb, const NetBounds& nb) {
        // Wide or unavailable cones return false, which only means not proven: pair then
        // subdivides, and the cones of smaller parts are usually narrower.
        if (!nb.cones || !(pb.spread == 0.0) || !(pb.cos_spread > NARROW_COS)) return false;
        const DirectionCone& cu = nb.cones->u;
        const DirectionCone& cv = nb.cones->v;
        if (!(cu.spread < 0.5) || !(cv.spread < 0.5)) return false;
        // Chord spreads to angles: 2 asin(chord / 2).
        const double au = 2.0 * std::asin(std::min(1.0, cu.spread / 2.0));
        const double av = 2.0 * std::asin(std::min(1.0, cv.spread / 2.0));
        const double ac = std::acos(std::min(1.0, pb.cos_spread));
        const Vector3D n = cross(cu.axis, cv.axis);
        const double nn = magnitude(n);
        if (!(nn > 0.0)) return false;
        const double sin_uv = nn;  // unit axes
        // The partial cones must be apart for the tangent planes to be
        // bounded: their normals then stay within `tilt` of U × V.
        const double apart = std::asin(std::min(1.0, sin_uv));
        // With au = av = 0.1 the two axes must be more than 0.4 rad apart. For axes at right
        // angles tilt is then 0.3 / sin(1.371), about 0.306; a curve cone of half-angle 0.1 passes
        // only if its axis rises more than about 0.406 rad out of the plane of the two axes.
        if (!(apart > 2.0 * (au + av))) return false;
        const double tilt = 1.5 * (au + av) / std::sin(apart - (au + av));
        // The sine of the angle between the curve's axis and the plane spanned by the two partial
        // axes; the absolute value makes the curve's direction of travel irrelevant.
        const double sin_c = std::abs(dot(n, pb.axis)) / nn;
        return std::asin(std::min(1.0, sin_c)) > ac + tilt;
    }

    bool newton_inside(const BezierPiece& piece, const NetView& v) {
        const auto residual = [&](double t, double u, double w) {
            const Point3D c = curve_.point(t);
            const Point3D s = surface_.eval_point(u, w);
            return std::array<double, 3>{c.x - s.x, c.y - s.y, c.z - s.z};
        };
        const auto jacobian = [&](double t, double u, double w) {
            const CurveJet cj = curve_.point_tangent(t);
            const SurfaceD1 sd = surface_.eval_d1(u, w);
            return std::array<std::array<double, 3>, 3>{{{cj.first.x, -sd.su.x, -sd.sv.x},
                                                          {cj.first.y, -sd.su.y, -sd.sv.y},
                                                          {cj.first.z, -sd.su.z, -sd.sv.z}}};
        };
        // Solves C(t) = S(u, w) for three unknowns from the middle of the piece and the patch.
        // Failure does not show that the pair has no hit, so pair goes on splitting.
        const std::array<double, 3> start{piece.lo + 0.5 * (piece.hi - piece.lo), v.u0 + 0.5 * (v.u1 - v.u0),
                                          v.v0 + 0.5 * (v.v1 - v.v0)};
        const std::optional<std::array<double, 3>> r = newton_3d(residual, jacobian, start, tol_.confusion,
                                                                 NEWTON_ITERATIONS);
        if (!r) return false;
        const auto [t, u, w] = *r;
        // A root on a border shared by two pieces or patches may land just outside both by
        // rounding, and without slack each would reject it. For piece.hi = 1 the slack is 2e-9.
        // Both neighbours may then report the hit, and the merge at the end joins them.
        const double st = BOX_SLACK * (std::abs(piece.hi) + 1.0);
        const double su = BOX_SLACK * (std::abs(v.u1) + 1.0);
        const double sv = BOX_SLACK * (std::abs(v.v1) + 1.0);
        if (!(t >= piece.lo - st && t <= piece.hi + st && u >= v.u0 - su && u <= v.u1 + su && w >= v.v0 - sv &&
              w <= v.v1 + sv)) {
            return false;
        }
        // The reported point comes from the curve itself rather than the evaluator, and the
        // distance is checked again at that very point.
        const Point3D p = curve_.curve().eval_point(t);
        if (!(distance(p, surface_.eval_point(u, w)) <= tol_.confusion)) return false;
        out_.push_back({u, w, t, p});
        return true;
    }

    void touching(const BezierPiece& piece) {
        const double t = piece.lo + 0.5 * (piece.hi - piece.lo);
        const Point3D p = curve_.curve().eval_point(t);
        // Projects onto the whole surface, not just this patch, so the foot may lie outside the
        // rectangle being searched.
        const SurfaceProjection q = surface_.project_point(p, tol_);
        if (q.distance <= tol_.confusion) out_.push_back({q.u, q.v, t, p});
    }

    void pair(const BezierPiece& piece, const PieceBounds& pb, const NetView& view, int depth) {
        const NetBounds nb = bounds(view.net);
        if (box_gap(pb.box, nb.box) > tol_.confusion) return;
        // Returning early is right only because both parts hold: the two meet at most once, and
        // that one hit has been found. Newton's success alone would not exclude a second hit.
        if (transversal(pb, nb) && newton_inside(piece, view)) return;
        if (depth >= MAX_DEPTH || (pb.diagonal() <= tol_.confusion && nb.diagonal <= tol_.confusion)) {
            touching(piece);
            return;
        }
        // Halving the larger of the two keeps their sizes comparable, so the boxes shrink together
        // and separate sooner. The net's view is passed on unchanged when the curve is split.
        if (pb.diagonal() >= nb.diagonal) {
            BezierPiece low;
            BezierPiece high;
            piece.halve(low, high);
            pair(low, PieceBounds::of(low), view, depth + 1);
            pair(high, PieceBounds::of(high), view, depth + 1);
            return;
        }
        // The second half must survive the whole recursion into the first, which is why deeper
        // levels write to other entries.
        std::vector<double>& first = buffers_[static_cast<std::size_t>(2 * depth + 2)];
        std::vector<double>& second = buffers_[static_cast<std::size_t>(2 * depth + 3)];
        halve_net(view.net, rows_, cols_, coords_, nb.along_rows, first, second);
        if (nb.along_rows) {
            const double um = view.u0 + 0.5 * (view.u1 - view.u0);
            pair(piece, pb, NetView{first, view.u0, um, view.v0, view.v1}, depth + 1);
            pair(piece, pb, NetView{second, um, view.u1, view.v0, view.v1}, depth + 1);
        } else {
            const double vm = view.v0 + 0.5 * (view.v1 - view.v0);
            pair(piece, pb, NetView{first, view.u0, view.u1, view.v0, vm}, depth + 1);
            pair(piece, pb, NetView{second, view.u0, view.u1, vm, view.v1}, depth + 1);
        }
    }

    const BSplineSurface& surface_;
    const CurveEvaluator& curve_;
    const Tolerance& tol_;
    std::vector<CurveSurfaceHit>& out_;
    SurfaceGrid grid_;
    const PatchTree& tree_;
    std::size_t rows_ = 0;
    std::size_t cols_ = 0;
    std::size_t coords_ = 0;
    std::size_t len_ = 0;
    std::vector<std::vector<double>> buffers_;
    std::vector<Point3D> points_;
};

}  // namespace

// Nullopt means the method does not apply, because the curve has no pieces or the surface is of
// another kind; an empty vector means that it ran and found no hit.
std::optional<std::vector<CurveSurfaceHit>> piece_curve_surface(const CurveArg& curve, const Surface& surface,
                                                                const Tolerance& tol) {
    const ParamDomain domain = ParamDomain::of(curve);
    const std::optional<CurvePieces> pieces = CurvePieces::of(curve, domain);
    if (!pieces) return std::nullopt;
    const CurveEvaluator eval(curve);
    std::vector<CurveSurfaceHit> hits;

    if (const std::optional<Implicit> f = implicit_of(surface, tol)) {
        std::vector<Candidate> candidates;
        ImplicitSearch search(*f, eval, candidates);
        for (std::size_t i = 0; i < pieces->size(); ++i) search.piece(pieces->piece(i));
        for (const Candidate& c : candidates) {
            const Point3D p = curve.eval_point(c.t);
            const SurfaceProjection q = surface.project_point(p, tol);
            // The band is wider than confusion and the candidates are only nearest points or roots
            // of F, so the real distance to the surface decides here.
            if (q.distance <= tol.confusion) hits.push_back({q.u, q.v, c.t, p});
        }
    } else if (const BSplineSurface* s = surface.get_if<BSplineSurface>()) {
        PatchSearch(*s, eval, tol, hits).run(*pieces);
    } else {
        return std::nullopt;
    }

    // Periodic curves report inside the period.
    if (domain.is_periodic()) {
        for (CurveSurfaceHit& h : hits) {
            // Wrapping can change the order, so it comes before the sort. A parameter just below
            // the start may round to the end of the period, and is set to the start so that it
            // falls inside the half-open period.
            const double w = domain.wrap(h.t);
            h.t = w >= domain.start() + domain.period() ? domain.start() : w;
        }
    }
    std::stable_sort(hits.begin(), hits.end(), [](const CurveSurfaceHit& x, const CurveSurfaceHit& y) {
        return x.t < y.t;
    });
    // One hit per crossing or contact run.
    std::vector<CurveSurfaceHit> kept;
    kept.reserve(hits.size());
    // The merge distance is much wider than confusion: 1e-3 for a confusion of 1e-6. Being this
    // near is not enough to merge; the curve between the hits must also stay on the surface.
    const double radius = std::sqrt(tol.confusion);
    for (const CurveSurfaceHit& h : hits) {
        bool same = false;
        // Only the hits just before can be the same: they are sorted by t.
        for (std::size_t k = kept.size(); k-- > 0;) {
            // Walks back from the latest kept hit. The first of a run is the one that stays, and
            // later hits are compared with kept ones, not with those already dropped.
            const CurveSurfaceHit& o = kept[k];
            if (std::abs(h.t - o.t) <= (std::abs(h.t) + 1.0) * tol.parametric) {
                same = true;
                break;
            }
            if (!(distance(h.point, o.point) <= radius)) break;
            // Tells one contact from two close crossings: if the curve halfway between the hits is
            // farther than confusion from the surface, this pair stays apart and the next earlier
            // kept hit is tried.
            const double tm = o.t + 0.5 * (h.t - o.t);
            const Point3D pm = curve.eval_point(tm);
            if (surface.project_point(pm, tol).distance <= tol.confusion) {
                same = true;
                break;
            }
        }
        if (!same) kept.push_back(h);
    }
    return kept;
}

}  // namespace tavrilon
