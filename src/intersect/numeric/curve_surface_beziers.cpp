#include "intersect/numeric/curve_surface_beziers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <variant>

#include "intersect/numeric/bezier_on_patch.hpp"
#include "intersect/numeric/curve_beziers.hpp"
#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "intersect/numeric/scaled_bernstein.hpp"
#include "intersect/numeric/surface_poles.hpp"
#include "math/golden_section.hpp"
#include "math/newton_3d.hpp"
#include "math/stationary_slack.hpp"
#include "surfaces/bspline/net_bounds.hpp"
#include "surfaces/bspline/net_cones.hpp"
#include "surfaces/bspline/patch_net.hpp"
#include "surfaces/bspline/patch_tree.hpp"
#include "values/fp.hpp"
#include "values/platform.hpp"
#include "values/resolution.hpp"

namespace tavrilon {

namespace {

constexpr int MAX_DEPTH = 40;
constexpr int ROOT_ITERATIONS = 100;
constexpr std::uint32_t NEWTON_ITERATIONS = 50;
constexpr double NARROW_COS = 0.8775825618903728;  // cos 0.5
constexpr double BOX_SLACK = 1e-9;
// How far apart the curve's parameter range over a piece and the net's may
// be before Newton takes the curve's in a power of two.
constexpr double PARAMETER_RATIO = 0x1p8;
// The relative tolerance and the steps of Newton taking a hit on to the
// meeting point (from within confusion of it, a few steps reach it).
constexpr double POLISH_TOLERANCE = 0x1p-40;
constexpr std::uint32_t POLISH_ITERATIONS = 8;

// How far the surface is from p where its projection puts the foot (q).
template <class S>
double off_surface(const S& surface, Point3D p, const Tolerance& tol, double unit, SurfaceProjection& q) {
    q = surface.project_point(p, tol);
    return distance_in_unit(p, surface.eval_point(q.u, q.v), unit);
}

BoundingBox3D scaled(const BoundingBox3D& box, double unit) noexcept {
    if (unit == 1.0) return box;
    return {{box.min.x * unit, box.min.y * unit, box.min.z * unit},
            {box.max.x * unit, box.max.y * unit, box.max.z * unit}};
}

// The piece's Cartesian coordinates in the unit (weights unchanged).
void to_unit(BezierPiece& piece, double unit) noexcept {
    if (unit == 1.0) return;
    for (std::size_t i = 0; i <= piece.degree; ++i) {
        for (std::size_t c = 0; c < 3; ++c) piece.h[i][c] *= unit;
    }
}

// ---------------------------------------------------------------------------
// Analytic surfaces: the sign of the implicit polynomial along each piece.

// Coefficients of w^k·F(C) on a piece: degree k·p for a surface of order k
// and a piece of degree p.
constexpr std::size_t MAX_COEFFICIENTS = 4 * (PIECE_CAPACITY - 1) + 1;

template <std::size_t CAP>
using Poly = ScaledBernstein<CAP>;

// a + f·b, for b no longer than a.
template <std::size_t CAP>
Poly<CAP> plus(Poly<CAP> a, const Poly<CAP>& b, double f) noexcept {
    for (std::size_t i = 0; i < b.n; ++i) a.c[i] += f * b.c[i];
    return a;
}

// The binomial coefficients C(n, 0 .. n) into row[0 .. n].
void binomials(std::size_t n, std::span<double> row) noexcept {
    double binom = 1.0;
    for (std::size_t i = 0; i <= n; ++i) {
        row[i] = binom;
        binom = binom * static_cast<double>(n - i) / static_cast<double>(i + 1);
    }
}

// Scaled to plain Bernstein coefficients, by the binomials of its degree.
template <std::size_t CAP>
void unscale(Poly<CAP>& p, std::span<const double> row) noexcept {
    for (std::size_t i = 0; i < p.n; ++i) p.c[i] /= row[i];
}

// The two halves at 1/2 of plain Bernstein coefficients (de Casteljau, in
// place in `high`: entry k is last written at level n − k, where it is the
// high half's coefficient k).
template <std::size_t CAP>
void halve(const Poly<CAP>& p, Poly<CAP>& low, Poly<CAP>& high) noexcept {
    const std::size_t n = p.n - 1;
    low.n = high.n = p.n;
    std::copy_n(p.c.begin(), p.n, high.c.begin());
    low.c[0] = high.c[0];
    for (std::size_t level = 1; level <= n; ++level) {
        for (std::size_t i = 0; i + level <= n; ++i) high.c[i] = 0.5 * (high.c[i] + high.c[i + 1]);
        low.c[level] = high.c[0];
    }
}

// The implicit polynomial F of an analytic surface in its frame, with local
// coordinates measured in `unit`, and the band |F| <= T that every point
// within confusion of the surface lies in (T from the largest local
// coordinate M over the piece).
struct Implicit {
    enum Kind { PlaneKind, SphereKind, CylinderKind, ConeKind, TorusKind } kind;
    Frame3D frame;
    double r = 0.0;    // radius, minor radius of a torus, reference radius of a cone
    double big = 0.0;  // major radius of a torus
    double tan_a = 0.0;
    double unit = 1.0;
    double confusion = 0.0;  // in the unit
    double origin_reach = 0.0;  // the frame origin's largest coordinate, in the unit

    Vector3D local(Point3D x) const noexcept {
        const Vector3D d = x - frame.origin;
        return {dot(d, frame.x_direction) * unit, dot(d, frame.y_direction) * unit, dot(d, frame.z_direction) * unit};
    }

    double value(Point3D x) const noexcept {
        const Vector3D l = local(x);
        const double rho2 = l.x * l.x + l.y * l.y;
        switch (kind) {
            case PlaneKind: return l.z;
            case SphereKind: return (rho2 + l.z * l.z) - r * r;
            case CylinderKind: return rho2 - r * r;
            case ConeKind: {
                const double q = r + l.z * tan_a;
                return rho2 - q * q;
            }
            case TorusKind: {
                const double s = (rho2 + l.z * l.z) + (big * big - r * r);
                return s * s - 4.0 * big * big * rho2;
            }
        }
        return 0.0;
    }

    // The gradient of F with respect to the local coordinates, as a world
    // vector; the rate of F along a world displacement d is gradient·d·unit.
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
        return g.x * frame.x_direction + g.y * frame.y_direction + g.z * frame.z_direction;
    }

    std::size_t order() const noexcept { return kind == PlaneKind ? 1 : (kind == TorusKind ? 4 : 2); }

    // Whether a box of local points (in the unit) lies farther than
    // confusion from the surface: then no point of a piece in it comes within
    // confusion. Decided for the plane, the sphere and the cylinder; the cone
    // and the torus are left to their polynomials.
    bool clear_of(const std::array<double, 3>& lo, const std::array<double, 3>& hi) const noexcept {
        const double c = confusion;
        // The least and the largest distance from the axis (two coordinates)
        // or from the origin (three) over the box.
        const auto reach = [&](std::size_t axes, double& least, double& most) {
            double near = 0.0;
            double far = 0.0;
            for (std::size_t a = 0; a < axes; ++a) {
                const double below = std::max({0.0, lo[a], -hi[a]});
                const double above = std::max(std::abs(lo[a]), std::abs(hi[a]));
                near += below * below;
                far += above * above;
            }
            least = std::sqrt(near);
            most = std::sqrt(far);
        };
        double least = 0.0;
        double most = 0.0;
        switch (kind) {
            case PlaneKind: return lo[2] > c || hi[2] < -c;
            case SphereKind: reach(3, least, most); return least > r + c || most < r - c;
            case CylinderKind: reach(2, least, most); return least > r + c || most < r - c;
            default: return false;
        }
    }

    // The bands of a piece: |F| <= outer holds for every point within
    // confusion of the surface; |F| <= inner proves a point lies within
    // confusion (the plane, the sphere and the cylinder; 0 for the others);
    // values of F spread by at most `level` are equal within rounding.
    struct Bands {
        double outer = 0.0;
        double inner = 0.0;
        double level = 0.0;
    };

    // The inner and level bands of a piece whose control points reach `m`
    // from the frame origin. The distance from the surface is |z| on the
    // plane and |F| / (ρ + r) <= |F| / r on the sphere and the cylinder (ρ the
    // distance from the centre or the axis).
    void proof_bands(double m, Bands& bands) const noexcept {
        const double rounding = ulps(ROUNDING_ULPS, m + std::abs(r) + origin_reach);
        bands.inner = kind == PlaneKind ? confusion
                                        : (kind == SphereKind || kind == CylinderKind ? confusion * r : 0.0);
        bands.level = kind == PlaneKind ? rounding : 2.0 * rounding * (m + std::abs(r));
    }

    // w^k F(C) over a piece, and w^k, in plain Bernstein form, with the bands.
    // False when the box of the piece's control points stays clear of the
    // surface (clear_of), or when a weight is not positive or a point not
    // finite (no bound holds there).
    // `in` holds the binomials of the piece's degree, `out` those of the
    // polynomial's (order times as high).
    template <std::size_t CAP>
    bool polynomials(const BezierPiece& p, std::span<const double> in, std::span<const double> out, Poly<CAP>& g,
                     Poly<CAP>& wk, Bands& bands) const noexcept {
        const std::size_t n = p.degree;
        // Local homogeneous coordinates times the binomials C(n, i).
        Poly<CAP> x;
        Poly<CAP> y;
        Poly<CAP> z;
        Poly<CAP> w;
        x.n = y.n = z.n = w.n = n + 1;
        double m = 0.0;
        bool finite = true;
        std::array<double, 3> lo{INFINITY, INFINITY, INFINITY};
        std::array<double, 3> hi{-INFINITY, -INFINITY, -INFINITY};
        for (std::size_t i = 0; i <= n; ++i) {
            const HomogeneousPoint& h = p.h[i];
            const Vector3D d{h[0] - h[3] * frame.origin.x, h[1] - h[3] * frame.origin.y, h[2] - h[3] * frame.origin.z};
            const std::array<double, 3> l{dot(d, frame.x_direction) * unit, dot(d, frame.y_direction) * unit,
                                          dot(d, frame.z_direction) * unit};
            finite = finite && h[3] > 0.0 && is_finite(l[0]) && is_finite(l[1]) && is_finite(l[2]) && is_finite(h[3]);
            for (std::size_t a = 0; a < 3; ++a) {
                const double q = l[a] / h[3];
                lo[a] = std::min(lo[a], q);
                hi[a] = std::max(hi[a], q);
                m = std::max(m, std::abs(q));
            }
            x.c[i] = in[i] * l[0];
            y.c[i] = in[i] * l[1];
            z.c[i] = in[i] * l[2];
            w.c[i] = in[i] * h[3];
        }
        if (!finite || clear_of(lo, hi)) return false;
        const double c = confusion;
        double& band = bands.outer;
        proof_bands(m, bands);
        // Σ over i + j = k of the products of the squared terms, in one pass.
        const auto squares = [&](auto&& term) {
            g.n = wk.n = 2 * n + 1;
            for (std::size_t k = 0; k <= 2 * n; ++k) {
                double sum = 0.0;
                double weights = 0.0;
                const std::size_t first = k > n ? k - n : 0;
                const std::size_t last = std::min(k, n);
                for (std::size_t i = first; i <= last; ++i) {
                    const std::size_t j = k - i;
                    sum += term(i, j);
                    weights += w.c[i] * w.c[j];
                }
                g.c[k] = sum;
                wk.c[k] = weights;
            }
        };
        switch (kind) {
            case PlaneKind:
                g = z;
                wk = w;
                band = c;
                break;
            case SphereKind:
            case CylinderKind: {
                const double r2 = r * r;
                const bool sphere = kind == SphereKind;
                squares([&](std::size_t i, std::size_t j) {
                    const double s = x.c[i] * x.c[j] + y.c[i] * y.c[j];
                    return (sphere ? s + z.c[i] * z.c[j] : s) - r2 * (w.c[i] * w.c[j]);
                });
                const double reach = sphere ? std::sqrt(3.0) * m : std::sqrt(2.0) * m;
                band = 2.0 * c * (reach + r + c) + c * c;
                break;
            }
            case ConeKind: {
                // (R w + tan z) / tan, squared and scaled by tan².
                const Poly<CAP> q = plus(z, w, r / (tan_a == 0.0 ? 1.0 : tan_a));
                const double t2 = tan_a * tan_a;
                squares([&](std::size_t i, std::size_t j) {
                    return (x.c[i] * x.c[j] + y.c[i] * y.c[j]) - t2 * (q.c[i] * q.c[j]);
                });
                const double sec = std::sqrt(1.0 + tan_a * tan_a);
                const double reach = std::sqrt(2.0) * m + (std::abs(r) + m * std::abs(tan_a));
                band = 4.0 * c * sec * (reach + c * sec) * (1.0 + std::abs(tan_a));
                break;
            }
            case TorusKind: {
                const Poly<CAP> w2 = product(w, w);
                const Poly<CAP> rho2 = plus(product(x, x), product(y, y), 1.0);
                const Poly<CAP> s = plus(plus(rho2, product(z, z), 1.0), w2, big * big - r * r);
                g = plus(product(s, s), product(rho2, w2), -4.0 * big * big);
                wk = product(w2, w2);
                const double reach = std::sqrt(3.0) * m;
                const double other = (reach + big) * (reach + big) + reach * reach + r * r +
                                     4.0 * c * (reach + big + r);
                band = 2.0 * c * (2.0 * r + c) * other;
                break;
            }
        }
        unscale(g, out);
        unscale(wk, out);
        return true;
    }
};

// The implicit form of an analytic surface, its lengths measured in a unit
// fitted to the surface's radii and to how far the curve's box reaches from
// the surface's frame origin.
std::optional<Implicit> implicit_of(const Surface& surface, const Tolerance& tol, const BoundingBox3D& curve_box) {
    Implicit f{};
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
    const Point3D o = f.frame.origin;
    const BoundingBox3D offset{{curve_box.min.x - o.x, curve_box.min.y - o.y, curve_box.min.z - o.z},
                               {curve_box.max.x - o.x, curve_box.max.y - o.y, curve_box.max.z - o.z}};
    f.unit = length_unit(max_ignoring_nan(offset.largest_magnitude(), max_ignoring_nan(std::abs(f.r), f.big)));
    f.r *= f.unit;
    f.big *= f.unit;
    f.confusion = tol.confusion * f.unit;
    f.origin_reach = reach_of(o) * f.unit;
    return f;
}

// Candidate curve parameters and whether each is a simple root.
struct Candidate {
    double t;
    bool simple;
};

// A stretch of a piece proven to lie within confusion of the surface, and
// whether the surface's function stays level along it.
struct ImplicitStretch {
    double lo;
    double hi;
    bool level;
};

class ImplicitSearch {
public:
    ImplicitSearch(const Implicit& f, const CurveEvaluator& curve, std::vector<Candidate>& out,
                   std::vector<ImplicitStretch>& stretches)
        : f_(f), curve_(curve), out_(out), stretches_(stretches) {}

    void bezier(const BezierPiece& p) {
        if (f_.order() * p.degree + 1 <= SMALL) {
            bezier_of<SMALL>(p);
        } else {
            bezier_of<MAX_COEFFICIENTS>(p);
        }
    }

private:
    // Room for a cubic piece against a torus.
    static constexpr std::size_t SMALL = 13;

    template <std::size_t CAP>
    void bezier_of(const BezierPiece& p) {
        if (p.degree != degree_) {
            degree_ = p.degree;
            binomials(degree_, in_);
            binomials(f_.order() * degree_, out_binomials_);
        }
        Poly<CAP> g;
        Poly<CAP> wk;
        Implicit::Bands bands;
        if (!f_.polynomials(p, in_, out_binomials_, g, wk, bands)) return;
        band_ = bands.outer;
        inner_ = bands.inner;
        level_ = bands.level;
        search(g, wk, p.lo, p.hi, 0);
    }

    double phi(double t) const { return f_.value(curve_.point(t)); }

    // Whether the piece over [lo, hi], inside the inner band throughout
    // (F is a convex combination of the ratios g_i / w^k_i), lies on the
    // surface: then it is one stretch, searched no further where F stays
    // level along it (the curve lies on the surface or beside it, and F's
    // signs are rounding); elsewhere the search goes on for the crossing or
    // the touch it holds. Returns whether the search stops.
    template <std::size_t CAP>
    bool lying(const Poly<CAP>& g, const Poly<CAP>& wk, double lo, double hi, bool& proven) {
        double least = INFINITY;
        double most = -INFINITY;
        for (std::size_t i = 0; i < g.n; ++i) {
            least = std::min(least, g.c[i] / wk.c[i]);
            most = std::max(most, g.c[i] / wk.c[i]);
        }
        const bool level = most - least <= level_;
        stretches_.push_back({lo, hi, level});
        proven = true;
        return level;
    }

    // `proven`: [lo, hi] lies in a stretch already noted.
    template <std::size_t CAP>
    void search(const Poly<CAP>& g, const Poly<CAP>& wk, double lo, double hi, int depth, bool proven = false) {
        bool above = true;
        bool below = true;
        bool inside = !proven;
        int changes = 0;
        double last = 0.0;
        for (std::size_t i = 0; i < g.n; ++i) {
            above = above && g.c[i] - band_ * wk.c[i] > 0.0;
            below = below && g.c[i] + band_ * wk.c[i] < 0.0;
            inside = inside && std::abs(g.c[i]) <= inner_ * wk.c[i];
            if (g.c[i] != 0.0) {
                if (last != 0.0 && (g.c[i] > 0.0) != (last > 0.0)) ++changes;
                last = g.c[i];
            }
        }
        if (above || below) return;
        if (inside && inner_ > 0.0 && lying(g, wk, lo, hi, proven)) return;
        const double g0 = g.c[0];
        const double gn = g.c[g.n - 1];
        // One sign change is one crossing, unless an end lies within the
        // band: the curve may touch the surface there too (a double root at
        // the end, a crossing on it), and the piece is halved.
        const bool ends_clear = std::abs(g0) > band_ * wk.c[0] && std::abs(gn) > band_ * wk.c[g.n - 1];
        if (changes == 1 && g0 * gn < 0.0 && ends_clear) {
            if (simple_root(lo, hi)) return;
        }
        if (depth >= MAX_DEPTH || changes == 0) {
            touching(lo, hi);
            return;
        }
        // Zeroed: the compiler cannot see that halve() writes each entry it reads.
        Poly<CAP> gl{};
        Poly<CAP> gh{};
        Poly<CAP> wl{};
        Poly<CAP> wh{};
        halve(g, gl, gh);
        halve(wk, wl, wh);
        const double mid = lo + 0.5 * (hi - lo);
        search(gl, wl, lo, mid, depth + 1, proven);
        search(gh, wh, mid, hi, depth + 1, proven);
    }

    // Safeguarded Newton on F(C(t)) between parameters of opposite sign.
    bool simple_root(double lo, double hi) {
        double a = lo;
        double b = hi;
        double fa = phi(a);
        const double fb = phi(b);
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
            if ((v < 0.0) == (fa < 0.0)) {
                a = t;
                fa = v;
            } else {
                b = t;
            }
            const double slope = dot(f_.gradient(j.point), j.first) * f_.unit;
            double next = t - v / slope;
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
        const auto gap = [&](double t) {
            const Point3D x = curve_.point(t);
            const double g = magnitude(f_.gradient(x));
            return std::abs(f_.value(x)) / (g > 0.0 ? g : 1.0);
        };
        const auto same = [](double x) { return x; };
        double t = golden_section(
                       lo, hi, 0.0, [&](double x, double) { return gap(x); }, same,
                       [](int k, double a, double b, double, double) {
                           return k < 60 && b - a > 1e-15 * (std::abs(a) + 1.0);
                       })
                       .x;
        if (gap(lo) < gap(t)) t = lo;
        if (gap(hi) < gap(t)) t = hi;
        out_.push_back({t, false});
    }

    const Implicit& f_;
    const CurveEvaluator& curve_;
    std::vector<Candidate>& out_;
    std::vector<ImplicitStretch>& stretches_;
    double band_ = 0.0;
    double inner_ = 0.0;
    double level_ = 0.0;
    // The binomials of the last piece's degree and of its polynomial's (none
    // before the first piece).
    std::size_t degree_ = std::numeric_limits<std::size_t>::max();
    std::array<double, PIECE_CAPACITY> in_{};
    std::array<double, MAX_COEFFICIENTS> out_binomials_{};
};

// ---------------------------------------------------------------------------
// B-spline surfaces: curve pieces against patch nets, both measured in a unit
// fitted to their coordinates.

struct NetView {
    std::span<const double> net;
    double u0;
    double u1;
    double v0;
    double v1;
};

class PatchSearch {
public:
    PatchSearch(const BSplineSurface& surface, const CurveEvaluator& curve, const Tolerance& tol,
                const BoundingBox3D& curve_box, FoundContacts& out)
        : surface_(surface),
          curve_(curve),
          tol_(tol),
          out_(out.hits),
          stretches_(out.stretches),
          grid_(surface.grid()),
          tree_(surface.patch_tree()) {
        rows_ = surface.u_degree() + 1;
        cols_ = surface.v_degree() + 1;
        coords_ = grid_.rational() ? 4 : 3;
        len_ = rows_ * cols_ * coords_;
        buffers_.assign(static_cast<std::size_t>(2 * (MAX_DEPTH + 2) + 2), std::vector<double>(len_, 0.0));
        points_.resize(rows_ * cols_);
        BoundingBox3D both = curve_box;
        both.merge_else_keep(tree_.box_tree.nodes()[0].box);
        unit_ = length_unit(both.largest_magnitude());
        confusion_ = tol.confusion * unit_;
        t_domain_ = curve.curve().bounds();
        u_domain_ = surface.u_bounds();
        v_domain_ = surface.v_bounds();
    }

    void run(const CurveBeziers& pieces) {
        const std::size_t patches = tree_.patch_count();
        std::vector<double> scratch(len_ * 4, 0.0);
        const BoundingBox3D whole = scaled(pieces.levels().back()[0].box, unit_);
        for (std::size_t k = 0; k < patches; ++k) {
            const PatchSummary& summary = tree_.summaries[k];
            const BoundingBox3D pbox = scaled(summary.box, unit_);
            if (pbox.gap(whole) > confusion_) continue;
            bool written = false;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const std::size_t block = i / CurveBeziers::BLOCK;
                if (pbox.gap(scaled(pieces.levels()[0][block].box, unit_)) > confusion_) {
                    i = (block + 1) * CurveBeziers::BLOCK - 1;
                    continue;
                }
                BezierPiece piece = pieces.bezier(i);
                to_unit(piece, unit_);
                const BezierBounds pb = BezierBounds::of(piece);
                // No bound holds for a weight that is not positive or a point
                // that is not finite.
                if (!pb.finite) continue;
                if (pbox.gap(pb.box) > confusion_) continue;
                const PatchDomain d = tree_.patch(k);
                if (!written) {
                    write_patch_net(grid_, tree_, k, scratch, buffers_[0]);
                    net_to_unit(buffers_[0]);
                    note_poles(d, buffers_[0], whole);
                    written = true;
                    patch_ = {buffers_[0], rows_, cols_, coords_, {d.u_start, d.u_end, d.v_start, d.v_end}};
                    patch_box_ = pbox.enlarged(confusion_);
                }
                pair(piece, pb, NetView{buffers_[0], d.u_start, d.u_end, d.v_start, d.v_end}, 0);
            }
        }
        add_pole_hits();
    }

private:
    struct NetBounds {
        BoundingBox3D box;
        double diagonal;
        std::optional<DerivativeCones> cones;
        bool along_rows;
    };

    // Each side of the net whose control points lie within confusion of its
    // first (a corner, on the surface), near the curve's box and not within
    // confusion of one noted before, is a pole: the curve's hits there are
    // kept, and the pairs whose curve piece lies within confusion of a pole
    // it meets are left alone (every hit they hold is that pole's).
    void note_poles(const PatchDomain& d, std::span<const double> net, const BoundingBox3D& whole) {
        net_points(net, coords_, std::span<Point3D>(points_));
        const std::size_t m = rows_ - 1;
        const std::size_t n = cols_ - 1;
        // A side: its first point's index, the step to the next, and its start.
        const std::array<std::array<std::size_t, 2>, 4> sides{{{0, 1}, {m * cols_, 1}, {0, cols_}, {n, cols_}}};
        const std::array<std::array<double, 2>, 4> starts{
            {{d.u_start, d.v_start}, {d.u_end, d.v_start}, {d.u_start, d.v_start}, {d.u_start, d.v_end}}};
        for (std::size_t k = 0; k < 4; ++k) {
            const auto [first, step] = sides[k];
            const std::size_t count = k < 2 ? cols_ : rows_;
            const Point3D p = points_[first];
            bool collapsed = true;
            for (std::size_t i = 1; i < count && collapsed; ++i) {
                collapsed = distance(points_[first + i * step], p) <= confusion_;
            }
            if (!collapsed || whole.gap(BoundingBox3D{p, p}) > confusion_) continue;
            const bool known = std::any_of(pole_points_.begin(), pole_points_.end(),
                                           [&](Point3D q) { return distance(q, p) <= confusion_; });
            if (known) continue;
            pole_points_.push_back(p);
            const auto [u, v] = starts[k];
            const SurfacePole pole{surface_.eval_point(u, v), u, v};
            const std::vector<CurveSurfaceHit> met = pole_hits(curve_.curve(), pole, tol_);
            if (met.empty()) continue;
            met_points_.push_back(p);
            met_poles_.push_back(pole);
            pole_hits_.insert(pole_hits_.end(), met.begin(), met.end());
        }
    }

    // Whether every point of the box lies within confusion of a pole the
    // curve meets.
    bool at_met_pole(const BoundingBox3D& box) const noexcept {
        return std::any_of(met_points_.begin(), met_points_.end(), [&](Point3D p) {
            const Vector3D far{std::max(p.x - box.min.x, box.max.x - p.x), std::max(p.y - box.min.y, box.max.y - p.y),
                               std::max(p.z - box.min.z, box.max.z - p.z)};
            return magnitude(far) <= confusion_;
        });
    }

    // The hits found at a pole the curve meets give way to the pole's own.
    void add_pole_hits() {
        if (pole_hits_.empty()) return;
        std::erase_if(out_, [&](const CurveSurfaceHit& h) {
            return std::any_of(met_poles_.begin(), met_poles_.end(), [&](const SurfacePole& p) {
                return distance_in_unit(h.point, p.point, unit_) <= tol_.confusion;
            });
        });
        out_.insert(out_.end(), pole_hits_.begin(), pole_hits_.end());
    }

    void net_to_unit(std::vector<double>& net) const noexcept {
        if (unit_ == 1.0) return;
        for (std::size_t i = 0; i < net.size(); ++i) {
            if (i % coords_ < 3) net[i] *= unit_;
        }
    }

    NetBounds bounds(std::span<const double> net) {
        net_points(net, coords_, std::span<Point3D>(points_));
        NetBounds b;
        b.box = point_box(points_);
        b.diagonal = magnitude(b.box.diagonal());
        b.cones = derivative_cones(net, points_, NetShape{rows_, cols_, coords_});
        b.along_rows = stretches_along_rows(points_, rows_, cols_);
        return b;
    }

    // Whether a curve piece's leg cone stays well away from every tangent
    // plane of the patch: then the two meet at most once.
    static bool transversal(const BezierBounds& pb, const NetBounds& nb) {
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
        if (!(apart > 2.0 * (au + av))) return false;
        const double tilt = 1.5 * (au + av) / std::sin(apart - (au + av));
        const double sin_c = std::abs(dot(n, pb.axis)) / nn;
        return std::asin(std::min(1.0, sin_c)) > ac + tilt;
    }

    // Newton's method on C(t) = S(u, v) from the middle of the pair, in the
    // unit; a hit when it converges inside the pair. A curve parameter whose
    // range over the piece is far from the net's (lengths against a patch's
    // [0, 1]) is taken from the piece's start in a power of two that brings
    // it to the net's binade, so that the steps and pivots weigh the three
    // parameters alike at any scale. Its relative tolerance, for its pivots
    // and its last step, is the confusion as a share of the pair's size.
    bool newton_inside(const BezierPiece& piece, const NetView& v, double size) {
        const double wt = piece.hi - piece.lo;
        const double wn = std::max(v.u1 - v.u0, v.v1 - v.v0);
        if (wt > PARAMETER_RATIO * wn || wn > PARAMETER_RATIO * wt) {
            const double step = wt > 0.0 && wn > 0.0 ? std::ldexp(1.0, std::ilogb(wt) - std::ilogb(wn)) : 1.0;
            return newton_from<true>(piece, v, size, piece.lo, step);
        }
        return newton_from<false>(piece, v, size, 0.0, 1.0);
    }

    // `solve` (Newton's method) on C(t) = S(u, v) in the unit from `start`,
    // the curve's parameter at lo + x·step (RESCALED) or x.
    template <bool RESCALED, class Solve>
    auto meet(std::array<double, 3> start, double lo, double step, Solve&& solve) {
        const double unit = unit_;
        const auto curve_at = [&](double x) { return RESCALED ? lo + x * step : x; };
        const auto residual = [&](double x, double u, double w) {
            const Point3D c = curve_.point(curve_at(x));
            const Point3D s = surface_.eval_point(u, w);
            return std::array<double, 3>{(c.x - s.x) * unit, (c.y - s.y) * unit, (c.z - s.z) * unit};
        };
        const auto jacobian = [&](double x, double u, double w) {
            const CurveJet cj = curve_.point_tangent(curve_at(x));
            const SurfaceD1 sd = surface_.eval_d1(u, w);
            const Vector3D c = (RESCALED ? unit * step : unit) * cj.first;
            const Vector3D su = unit * sd.su;
            const Vector3D sv = unit * sd.sv;
            return std::array<std::array<double, 3>, 3>{
                {{c.x, -su.x, -sv.x}, {c.y, -su.y, -sv.y}, {c.z, -su.z, -sv.z}}};
        };
        return solve(residual, jacobian, start);
    }

    // (t, u, w) where Newton's full steps take the two from x (the curve's
    // parameter at lo + x·step when RESCALED, else x).
    template <bool RESCALED>
    std::array<double, 3> descended(std::array<double, 3> x, double lo, double step) {
        const std::array<double, 3> r = meet<RESCALED>(x, lo, step, [](auto& f, auto& j, std::array<double, 3> s) {
            return descend_3d(f, j, s, POLISH_TOLERANCE, POLISH_ITERATIONS, PivotTest::scaled_columns);
        });
        return {RESCALED ? lo + r[0] * step : r[0], r[1], r[2]};
    }

    // A hit within confusion at (t, u, w) taken on to where the curve meets
    // the surface: a coarse confusion stops Newton anywhere within it of the
    // meeting point, and one contact then keeps its hit nearest the surface.
    // Kept only where Newton lands inside the pair and nearer the surface;
    // a hit already on the surface within a small share of confusion stays.
    template <bool RESCALED>
    void polish(std::array<double, 3> x, double lo, double step, const BezierPiece& piece, const NetView& v, double& t,
                double& u, double& w, Point3D& p, double& gap) {
        if (!(gap > HIT_RESOLUTION * tol_.confusion)) return;
        const std::array<double, 3> r = descended<RESCALED>(x, lo, step);
        const double t1 = r[0];
        if (!inside(t1, r[1], r[2], piece, v)) return;
        const Point3D p1 = curve_.curve().eval_point(t1);
        const double g1 = distance_in_unit(p1, surface_.eval_point(r[1], r[2]), unit_);
        if (!(g1 < gap)) return;
        t = t1;
        u = r[1];
        w = r[2];
        p = p1;
        gap = g1;
    }

    // Whether the point at (t, u, w) moves by at most what hits are resolved
    // to, on the curve and on the surface, when clamped into the pair.
    bool on_side(double t, double u, double w, const BezierPiece& piece, const NetView& v) const {
        const double tc = std::clamp(t, piece.lo, piece.hi);
        const double uc = std::clamp(u, v.u0, v.u1);
        const double wc = std::clamp(w, v.v0, v.v1);
        const double moved = distance_in_unit(curve_.curve().eval_point(tc), curve_.curve().eval_point(t), unit_) +
                             distance_in_unit(surface_.eval_point(uc, wc), surface_.eval_point(u, w), unit_);
        return moved <= HIT_RESOLUTION * tol_.confusion;
    }

    static bool inside(double t, double u, double w, const BezierPiece& piece, const NetView& v) {
        const double st = BOX_SLACK * (std::abs(piece.hi) + 1.0);
        const double su = BOX_SLACK * (std::abs(v.u1) + 1.0);
        const double sv = BOX_SLACK * (std::abs(v.v1) + 1.0);
        return t >= piece.lo - st && t <= piece.hi + st && u >= v.u0 - su && u <= v.u1 + su && w >= v.v0 - sv &&
               w <= v.v1 + sv;
    }

    // The same with the curve's parameter at lo + x·step (RESCALED) or x.
    template <bool RESCALED>
    bool newton_from(const BezierPiece& piece, const NetView& v, double size, double lo, double step) {
        const auto curve_at = [&](double x) { return RESCALED ? lo + x * step : x; };
        const double mid = piece.lo + 0.5 * (piece.hi - piece.lo);
        const std::array<double, 3> start{RESCALED ? (mid - lo) / step : mid, v.u0 + 0.5 * (v.u1 - v.u0),
                                          v.v0 + 0.5 * (v.v1 - v.v0)};
        const double tol = confusion_ / size;
        std::optional<std::array<double, 3>> r = meet<RESCALED>(
            start, lo, step, [tol](auto& f, auto& j, std::array<double, 3> s) {
                return newton_3d(f, j, s, tol, NEWTON_ITERATIONS, PivotTest::scaled_columns);
            });
        if (!r) return false;
        // Newton's last step is a share of the pair's size: one that stops
        // just past a side of a small pair, by no more than a few such steps,
        // is taken on to the meeting point before the pair is asked whether
        // it holds it. One farther out meets in another pair.
        const double last = 4.0 * tol * (std::abs((*r)[0]) + 3.0 + std::abs((*r)[1]) + std::abs((*r)[2]));
        const auto past_by_at_most = [&](double x, double from, double to, double slack) {
            return x >= from - slack && x <= to + slack;
        };
        const bool just_past = past_by_at_most(curve_at((*r)[0]), piece.lo, piece.hi,
                                               RESCALED ? last * std::abs(step) : last) &&
                               past_by_at_most((*r)[1], v.u0, v.u1, last) && past_by_at_most((*r)[2], v.v0, v.v1, last);
        if (just_past && !inside(curve_at((*r)[0]), (*r)[1], (*r)[2], piece, v)) {
            r = meet<RESCALED>(*r, lo, step, [](auto& f, auto& j, std::array<double, 3> s) {
                return descend_3d(f, j, s, POLISH_TOLERANCE, POLISH_ITERATIONS, PivotTest::scaled_columns);
            });
        }
        const double t0 = curve_at((*r)[0]);
        const double u0 = (*r)[1];
        const double w0 = (*r)[2];
        bool in = inside(t0, u0, w0, piece, v);
        // Where the two meet on a side of the pair at an end of the curve or
        // an edge of the surface, Newton may step past it onto parameters the
        // evaluation clamps back: the meeting point is then the nearest one
        // in the pair, which must meet on its own. A point past a side inside
        // the domains is another pair's, unless it lies on the side as far as
        // hits are resolved: beside a pole a parameter barely moves the point,
        // and the pairs on either side may each find it just past.
        if (!in && t0 >= t_domain_.start && t0 <= t_domain_.end && u0 >= u_domain_.start && u0 <= u_domain_.end &&
            w0 >= v_domain_.start && w0 <= v_domain_.end) {
            if (!just_past || !on_side(t0, u0, w0, piece, v)) return false;
            in = true;
        }
        double t = in ? t0 : std::clamp(t0, piece.lo, piece.hi);
        double u = in ? u0 : std::clamp(u0, v.u0, v.u1);
        double w = in ? w0 : std::clamp(w0, v.v0, v.v1);
        Point3D p = curve_.curve().eval_point(t);
        double gap = distance_in_unit(p, surface_.eval_point(u, w), unit_);
        // From a point clamped onto an end or edge too: the meeting point
        // may lie just inside. Newton's last step, a share of a small pair's
        // size, may stop short of confusion: polished first.
        const std::array<double, 3> from = in ? *r : std::array<double, 3>{RESCALED ? (t - lo) / step : t, u, w};
        polish<RESCALED>(from, lo, step, piece, v, t, u, w, p, gap);
        if (!(gap <= tol_.confusion)) return false;
        out_.push_back({u, w, t, p});
        return true;
    }

    // Where the curve may touch the surface in a pair halved no further: from
    // its middle, taken on towards the meeting point. A pair the halving
    // stops at can be far larger than the stretch over which a tangent
    // contact stays within confusion (about √(2·radius·confusion)), so its
    // middle alone may miss the contact; a middle farther from the surface
    // than the piece is long (plus confusion) has no contact in the piece.
    // The result is the same for every net a piece meets at the halving's
    // end: it is kept for the next pair of the same piece.
    void touching(const BezierPiece& piece, double piece_diagonal, const NetView& v) {
        if (!(touch_.lo == piece.lo && touch_.hi == piece.hi)) touch_ = touch_of(piece, piece_diagonal);
        const Touch& x = touch_;
        if (x.met_gap < x.gap && inside(x.met.t, x.met.u, x.met.v, piece, v)) {
            if (x.met_gap <= tol_.confusion) out_.push_back(x.met);
        } else if (x.gap <= tol_.confusion) {
            out_.push_back(x.mid);
        }
    }

    // A piece's middle with the foot of its projection, and where Newton
    // takes the two from there.
    struct Touch {
        double lo = std::numeric_limits<double>::quiet_NaN();
        double hi = std::numeric_limits<double>::quiet_NaN();
        CurveSurfaceHit mid{};
        double gap = std::numeric_limits<double>::infinity();
        CurveSurfaceHit met{};
        double met_gap = std::numeric_limits<double>::infinity();
    };

    Touch touch_of(const BezierPiece& piece, double piece_diagonal) {
        Touch x;
        x.lo = piece.lo;
        x.hi = piece.hi;
        const double t = piece.lo + 0.5 * (piece.hi - piece.lo);
        const Point3D p = curve_.curve().eval_point(t);
        SurfaceProjection q;
        x.gap = off_surface(surface_, p, tol_, unit_, q);
        x.mid = {q.u, q.v, t, p};
        if (!(x.gap <= piece_diagonal / unit_ + tol_.confusion) || !(x.gap > HIT_RESOLUTION * tol_.confusion)) {
            return x;
        }
        const std::array<double, 3> r = descended<false>({t, q.u, q.v}, 0.0, 1.0);
        const Point3D p1 = curve_.curve().eval_point(r[0]);
        x.met = {r[1], r[2], r[0], p1};
        x.met_gap = distance_in_unit(p1, surface_.eval_point(r[1], r[2]), unit_);
        return x;
    }

    // Whether the piece lies within a stretch proven before (against another
    // patch): every hit it holds belongs to that stretch.
    bool proven(const BezierPiece& piece) const noexcept {
        return std::any_of(proven_.begin(), proven_.end(),
                           [&](const std::array<double, 2>& s) { return s[0] <= piece.lo && piece.hi <= s[1]; });
    }

    // Whether the piece is proven to lie within confusion of the whole patch
    // the pair's net is part of (both its ends inside the patch's box grown
    // by confusion first, as every such piece has them), whatever part of it
    // the pair holds: then it is one stretch, searched no further, with the
    // crossing Newton finds in the pair unless the distance stays level along
    // it (where the curve lies on the surface).
    bool lies_on(const BezierPiece& piece, const BezierBounds& pb, const NetBounds& nb, const NetView& view) {
        if (!patch_box_.encloses(pb.first) || !patch_box_.encloses(pb.last)) return false;
        const BezierOnPatch on_patch(surface_, curve_, unit_);
        const std::optional<LyingBezier> l = on_patch.lies_within(piece, patch_, confusion_, 0.5 * (view.u0 + view.u1),
                                                                  0.5 * (view.v0 + view.v1));
        if (!l) return false;
        const bool level = l->largest_gap - l->least_gap <= rounding_of(pb.box.largest_magnitude(), l->largest_gap);
        stretches_.push_back(
            {piece.lo, piece.hi, l->u_lo, l->v_lo, l->u_hi, l->v_hi, level, l->t_least, l->u_least, l->v_least});
        proven_.push_back({piece.lo, piece.hi});
        if (level) return true;
        // A crossing is reported where Newton meets it; a touch at its
        // nearest point.
        if (newton_inside(piece, view, pb.diagonal() + nb.diagonal)) return true;
        const std::array<double, 4> m = on_patch.nearest(piece, patch_, l->u_least, l->v_least);
        if (m[3] <= confusion_) out_.push_back({m[1], m[2], m[0], curve_.curve().eval_point(m[0])});
        return true;
    }

    // `asked`: whether the piece was asked to lie on the patch before (its
    // answer, against the whole patch, holds for every part of the net).
    void pair(const BezierPiece& piece, const BezierBounds& pb, const NetView& view, int depth, bool asked = false) {
        const NetBounds nb = bounds(view.net);
        if (pb.box.gap(nb.box) > confusion_) return;
        if (!met_points_.empty() && at_met_pole(pb.box)) return;
        if (proven(piece)) return;
        const double piece_diagonal = pb.diagonal();
        const bool once = transversal(pb, nb);
        if (once && newton_inside(piece, view, piece_diagonal + nb.diagonal)) return;
        if (!once && !asked) {
            if (lies_on(piece, pb, nb, view)) return;
            asked = true;
        }
        if (depth >= MAX_DEPTH || (piece_diagonal <= confusion_ && nb.diagonal <= confusion_)) {
            // Halved no further: Newton from the pair's middle meets a
            // crossing inside it (beside a pole, where no pair holding the
            // pole is ever proven to meet once); else the curve may touch.
            if (!once && newton_inside(piece, view, piece_diagonal + nb.diagonal)) return;
            touching(piece, piece_diagonal, view);
            return;
        }
        if (piece_diagonal >= nb.diagonal) {
            BezierPiece low;
            BezierPiece high;
            piece.halve(low, high);
            pair(low, BezierBounds::of(low), view, depth + 1);
            pair(high, BezierBounds::of(high), view, depth + 1);
            return;
        }
        std::vector<double>& first = buffers_[static_cast<std::size_t>(2 * depth + 2)];
        std::vector<double>& second = buffers_[static_cast<std::size_t>(2 * depth + 3)];
        halve_net(view.net, rows_, cols_, coords_, nb.along_rows, first, second);
        if (nb.along_rows) {
            const double um = view.u0 + 0.5 * (view.u1 - view.u0);
            pair(piece, pb, NetView{first, view.u0, um, view.v0, view.v1}, depth + 1, asked);
            pair(piece, pb, NetView{second, um, view.u1, view.v0, view.v1}, depth + 1, asked);
        } else {
            const double vm = view.v0 + 0.5 * (view.v1 - view.v0);
            pair(piece, pb, NetView{first, view.u0, view.u1, view.v0, vm}, depth + 1, asked);
            pair(piece, pb, NetView{second, view.u0, view.u1, vm, view.v1}, depth + 1, asked);
        }
    }

    const BSplineSurface& surface_;
    const CurveEvaluator& curve_;
    const Tolerance& tol_;
    std::vector<CurveSurfaceHit>& out_;
    std::vector<LyingStretch>& stretches_;
    SurfaceGrid grid_;
    const PatchTree& tree_;
    // The parameter intervals of the stretches.
    std::vector<std::array<double, 2>> proven_;
    // The patch whose pairs are searched, its net in buffers_[0], and its box
    // grown by confusion.
    PatchNetView patch_;
    BoundingBox3D patch_box_;
    std::size_t rows_ = 0;
    std::size_t cols_ = 0;
    std::size_t coords_ = 0;
    std::size_t len_ = 0;
    double unit_ = 1.0;
    double confusion_ = 0.0;
    Domain t_domain_;
    Domain u_domain_;
    Domain v_domain_;
    std::vector<std::vector<double>> buffers_;
    std::vector<Point3D> points_;
    // The poles noted, those the curve meets (in the unit) and its hits there.
    std::vector<Point3D> pole_points_;
    std::vector<Point3D> met_points_;
    std::vector<SurfacePole> met_poles_;
    std::vector<CurveSurfaceHit> pole_hits_;
    Touch touch_;
};

}  // namespace

namespace {

// The surface's normal direction (not unit) at a hit: on a plane, a sphere, a
// cylinder or a torus from the hit's point (within confusion of the surface),
// without the parametrisation's trigonometry; else from the partial
// derivatives at the hit's parameters.
Vector3D normal_at(const Surface& surface, const CurveSurfaceHit& h) {
    const Point3D p = h.point;
    if (const Plane* s = surface.get_if<Plane>()) return s->frame().z_direction;
    if (const Sphere* s = surface.get_if<Sphere>()) return p - s->center();
    const auto off_axis = [&](const Frame3D& f) {
        const Vector3D w = p - f.origin;
        return w - dot(w, f.z_direction) * f.z_direction;
    };
    if (const Cylinder* s = surface.get_if<Cylinder>()) return off_axis(s->frame());
    if (const Torus* s = surface.get_if<Torus>()) {
        const Vector3D radial = off_axis(s->frame());
        const double r = magnitude(radial);
        return (p - s->frame().origin) - (s->major_radius() / r) * radial;
    }
    const SurfaceD1 d = surface.eval_d1(h.u, h.v);
    return cross(d.su, d.sv);
}

}  // namespace

double hit_sine(const CurveEvaluator& curve, const Surface& surface, const CurveSurfaceHit& h) {
    const Vector3D normal = normal_at(surface, h);
    const Vector3D tangent = curve.point_tangent(h.t).first;
    return std::abs(dot(normal, tangent)) / (magnitude(normal) * magnitude(tangent));
}

namespace {

// The hits of the curve's pieces with the surface: the sign changes of the
// implicit polynomial of an analytic surface, confirmed by projection, or
// the pairs of pieces and patches of a B-spline surface; with the stretches
// either proves to lie on the surface. False for a surface with neither.
TAVRILON_FORCE_INLINE bool search_hits(const CurveArg& curve, const Surface& surface, const Tolerance& tol,
                                       const CurveBeziers& pieces, const CurveEvaluator& eval,
                                       const BoundingBox3D& curve_box, double unit, FoundContacts& found) {
    if (const std::optional<Implicit> f = implicit_of(surface, tol, curve_box)) {
        std::vector<Candidate> candidates;
        std::vector<ImplicitStretch> stretches;
        ImplicitSearch search(*f, eval, candidates, stretches);
        BezierPiece piece;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            pieces.bezier_into(i, piece);
            search.bezier(piece);
        }
        for (const Candidate& c : candidates) {
            const Point3D p = curve.eval_point(c.t);
            SurfaceProjection q;
            if (off_surface(surface, p, tol, unit, q) <= tol.confusion) found.hits.push_back({q.u, q.v, c.t, p});
        }
        for (const ImplicitStretch& s : stretches) {
            const SurfaceProjection a = surface.project_point(curve.eval_point(s.lo), tol);
            const SurfaceProjection b = surface.project_point(curve.eval_point(s.hi), tol);
            found.stretches.push_back({s.lo, s.hi, a.u, a.v, b.u, b.v, s.level});
        }
        return true;
    }
    if (const BSplineSurface* s = surface.get_if<BSplineSurface>()) {
        PatchSearch(*s, eval, tol, curve_box, found).run(pieces);
        return true;
    }
    return false;
}

}  // namespace

std::optional<BezierContacts> bezier_curve_surface(const CurveArg& curve, const Surface& surface,
                                                   const Tolerance& tol) {
    const ParamDomain domain = ParamDomain::of(curve);
    // Neither search reads the leg directions of the tree or the corners.
    const std::optional<CurveBeziers> pieces = CurveBeziers::of(curve, domain, false);
    if (!pieces) return std::nullopt;
    const CurveEvaluator eval(curve);
    const BoundingBox3D& curve_box = pieces->levels().back()[0].box;
    // Hits lie on the curve: distances between them are measured in a unit
    // fitted to its coordinates.
    const double unit = length_unit(curve_box.largest_magnitude());
    BezierContacts out;
    if (!search_hits(curve, surface, tol, *pieces, eval, curve_box, unit, out.found)) return std::nullopt;
    out.unit = unit;
    out.diagonal = magnitude(scaled(curve_box, unit).diagonal());
    return out;
}

}  // namespace tavrilon
