#include "intersect/numeric/curve_surface_beziers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>
#include <variant>

#include "intersect/numeric/bezier_on_patch.hpp"
#include "intersect/numeric/curve_beziers.hpp"
#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "intersect/numeric/scaled_bernstein.hpp"
#include "math/binomials.hpp"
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

BoundingBox3D scaled(const BoundingBox3D& box, double unit) noexcept {
    if (unit == 1.0) return box;
    return {{box.min.x * unit, box.min.y * unit, box.min.z * unit},
            {box.max.x * unit, box.max.y * unit, box.max.z * unit}};
}

// The piece's Cartesian coordinates in the unit (weights unchanged).
void to_unit(Bezier& piece, double unit) noexcept {
    if (unit == 1.0) return;
    for (std::size_t i = 0; i <= piece.degree; ++i) {
        for (std::size_t c = 0; c < 3; ++c) piece.h[i][c] *= unit;
    }
}

// ---------------------------------------------------------------------------
// Analytic surfaces: the sign of the implicit polynomial along each piece.

// Coefficients of w^k·F(C) on a piece: degree k·p for a surface of order k
// and a piece of degree p.
constexpr std::size_t MAX_COEFFICIENTS = 4 * (BEZIER_CAPACITY - 1) + 1;

template <std::size_t CAP>
using Poly = ScaledBernstein<CAP>;

// a + f·b, for b no longer than a.
template <std::size_t CAP>
Poly<CAP> plus(Poly<CAP> a, const Poly<CAP>& b, double f) noexcept {
    for (std::size_t i = 0; i < b.n; ++i) a.c[i] += f * b.c[i];
    return a;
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
    bool polynomials(const Bezier& p, std::span<const double> in, std::span<const double> out, Poly<CAP>& g,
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

// The curve parameters where a piece may cross or touch the surface go to
// `out`; the stretches of pieces proven to lie within confusion of it, with
// whether the surface's function stays level along each, to `stretches`
// (their feet left to the caller).
class ImplicitSearch {
public:
    ImplicitSearch(const Implicit& f, const CurveEvaluator& curve, std::vector<double>& out,
                   std::vector<LyingStretch>& stretches)
        : f_(f), curve_(curve), out_(out), stretches_(stretches) {}

    void bezier(const Bezier& p) {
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
    void bezier_of(const Bezier& p) {
        if (p.degree != degree_) {
            degree_ = p.degree;
            binomial_row(degree_, in_);
            binomial_row(f_.order() * degree_, out_binomials_);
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
        stretches_.push_back({lo, hi, 0.0, 0.0, 0.0, 0.0, level});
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
            out_.push_back(a);
            return true;
        }
        if (fb == 0.0) {
            out_.push_back(b);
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
        out_.push_back(t);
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
        out_.push_back(t);
    }

    const Implicit& f_;
    const CurveEvaluator& curve_;
    std::vector<double>& out_;
    std::vector<LyingStretch>& stretches_;
    double band_ = 0.0;
    double inner_ = 0.0;
    double level_ = 0.0;
    // The binomials of the last piece's degree and of its polynomial's (none
    // before the first piece).
    std::size_t degree_ = std::numeric_limits<std::size_t>::max();
    std::array<double, BEZIER_CAPACITY> in_{};
    std::array<double, MAX_COEFFICIENTS> out_binomials_{};
};

// ---------------------------------------------------------------------------
// B-spline surfaces: curve pieces against patch nets, both measured in a unit
// fitted to their coordinates.

// What the parts of the search against one B-spline surface are given: the
// two, the tolerance, the unit lengths are measured in and confusion in it.
struct PatchContext {
    const BSplineSurface& surface;
    const CurveEvaluator& curve;
    const Tolerance& tol;
    double unit;
    double confusion;
};

// Whether x lies in [from, to] widened by `slack` on either side.
TAVRILON_FORCE_INLINE bool within(double x, double from, double to, double slack) noexcept {
    return x >= from - slack && x <= to + slack;
}

// Whether (t, u, w) lies in the pair of a piece and a net over `r`, up to
// slack for the rounding of the parameters.
TAVRILON_FORCE_INLINE bool inside(double t, double u, double w, const Bezier& piece, const ParameterRect& r) {
    return within(t, piece.lo, piece.hi, BOX_SLACK * (std::abs(piece.hi) + 1.0)) &&
           within(u, r.u_start, r.u_end, BOX_SLACK * (std::abs(r.u_end) + 1.0)) &&
           within(w, r.v_start, r.v_end, BOX_SLACK * (std::abs(r.v_end) + 1.0));
}

// The curve's parameter t as Newton's method takes it: x with t = lo + x·step
// (RESCALED), else t itself.
template <bool RESCALED>
struct CurveScale {
    double lo = 0.0;
    double step = 1.0;
    double t(double x) const noexcept { return RESCALED ? lo + x * step : x; }
    double x(double t) const noexcept { return RESCALED ? (t - lo) / step : t; }
};

// Where the curve meets the surface in a pair of a curve piece and a net:
// Newton's method on C(t) = S(u, v) from the pair's middle, or the touch
// nearest the middle of a pair halved no further. Hits go to `out`.
class PairMeeting {
public:
    PairMeeting(const PatchContext& c, std::vector<CurveSurfaceHit>& out)
        : c_(c),
          out_(out),
          t_domain_(c.curve.curve().bounds()),
          u_domain_(c.surface.u_bounds()),
          v_domain_(c.surface.v_bounds()) {}

    // Newton's method on C(t) = S(u, v) from the middle of the pair, in the
    // unit; a hit when it converges inside the pair. A curve parameter whose
    // range over the piece is far from the net's (lengths against a patch's
    // [0, 1]) is taken from the piece's start in a power of two that brings
    // it to the net's binade, so that the steps and pivots weigh the three
    // parameters alike at any scale. Its relative tolerance, for its pivots
    // and its last step, is the confusion as a share of the pair's size.
    bool newton_inside(const Bezier& piece, const ParameterRect& v, double size) {
        const double wt = piece.hi - piece.lo;
        const double wn = std::max(v.u_end - v.u_start, v.v_end - v.v_start);
        if (wt > PARAMETER_RATIO * wn || wn > PARAMETER_RATIO * wt) {
            const double step = wt > 0.0 && wn > 0.0 ? std::ldexp(1.0, std::ilogb(wt) - std::ilogb(wn)) : 1.0;
            return newton_from(piece, v, size, CurveScale<true>{piece.lo, step});
        }
        return newton_from(piece, v, size, CurveScale<false>{});
    }

    // Where the curve may touch the surface in a pair halved no further: from
    // its middle, taken on towards the meeting point. A pair the halving
    // stops at can be far larger than the stretch over which a tangent
    // contact stays within confusion (about √(2·radius·confusion)), so its
    // middle alone may miss the contact; a middle farther from the surface
    // than the piece is long (plus confusion) has no contact in the piece.
    // The result is the same for every net a piece meets at the halving's
    // end: it is kept for the next pair of the same piece.
    void touching(const Bezier& piece, double piece_diagonal, const ParameterRect& v) {
        if (!(touch_.lo == piece.lo && touch_.hi == piece.hi)) touch_ = touch_of(piece, piece_diagonal);
        const Touch& x = touch_;
        if (x.met_gap < x.gap && inside(x.met.t, x.met.u, x.met.v, piece, v)) {
            if (x.met_gap <= c_.tol.confusion) out_.push_back(x.met);
        } else if (x.gap <= c_.tol.confusion) {
            out_.push_back(x.mid);
        }
    }

private:
    // `solve` (Newton's method) on C(t) = S(u, v) in the unit from `start`,
    // the curve's parameter scaled by `cs`.
    template <bool RESCALED, class Solve>
    auto meet(std::array<double, 3> start, CurveScale<RESCALED> cs, Solve&& solve) {
        const double unit = c_.unit;
        const auto residual = [&](double x, double u, double w) {
            const Point3D c = c_.curve.point(cs.t(x));
            const Point3D s = c_.surface.eval_point(u, w);
            return std::array<double, 3>{(c.x - s.x) * unit, (c.y - s.y) * unit, (c.z - s.z) * unit};
        };
        const auto jacobian = [&](double x, double u, double w) {
            const CurveJet cj = c_.curve.point_tangent(cs.t(x));
            const SurfaceD1 sd = c_.surface.eval_d1(u, w);
            const Vector3D c = (RESCALED ? unit * cs.step : unit) * cj.first;
            const Vector3D su = unit * sd.su;
            const Vector3D sv = unit * sd.sv;
            return std::array<std::array<double, 3>, 3>{
                {{c.x, -su.x, -sv.x}, {c.y, -su.y, -sv.y}, {c.z, -su.z, -sv.z}}};
        };
        return solve(residual, jacobian, start);
    }

    // Where Newton's full steps take the two from x, the curve's parameter
    // scaled by `cs`.
    template <bool RESCALED>
    std::array<double, 3> descend(std::array<double, 3> x, CurveScale<RESCALED> cs) {
        return meet(x, cs, [](auto& f, auto& j, std::array<double, 3> s) {
            return descend_3d(f, j, s, POLISH_TOLERANCE, POLISH_ITERATIONS, PivotTest::scaled_columns);
        });
    }

    // A hit within confusion at (t, u, w) taken on to where the curve meets
    // the surface: a coarse confusion stops Newton anywhere within it of the
    // meeting point, and one contact then keeps its hit nearest the surface.
    // Kept only where Newton lands inside the pair and nearer the surface;
    // a hit already on the surface within a small share of confusion stays.
    template <bool RESCALED>
    void polish(std::array<double, 3> x, CurveScale<RESCALED> cs, const Bezier& piece, const ParameterRect& v,
                CurveSurfaceHit& hit, double& gap) {
        if (!(gap > HIT_RESOLUTION * c_.tol.confusion)) return;
        std::array<double, 3> r = descend(x, cs);
        r[0] = cs.t(r[0]);
        if (!inside(r[0], r[1], r[2], piece, v)) return;
        const CurveSurfaceHit h1{r[1], r[2], r[0], c_.curve.curve().eval_point(r[0])};
        const double g1 = hit_gap(c_.surface, h1, c_.unit);
        if (!(g1 < gap)) return;
        hit = h1;
        gap = g1;
    }

    // Whether the point at (t, u, w) moves by at most what hits are resolved
    // to, on the curve and on the surface, when clamped into the pair.
    bool on_side(double t, double u, double w, const Bezier& piece, const ParameterRect& v) const {
        const double tc = std::clamp(t, piece.lo, piece.hi);
        const double uc = std::clamp(u, v.u_start, v.u_end);
        const double wc = std::clamp(w, v.v_start, v.v_end);
        const CurveArg& curve = c_.curve.curve();
        const double moved = distance_in_unit(curve.eval_point(tc), curve.eval_point(t), c_.unit) +
                             distance_in_unit(c_.surface.eval_point(uc, wc), c_.surface.eval_point(u, w), c_.unit);
        return moved <= HIT_RESOLUTION * c_.tol.confusion;
    }

    // newton_inside with the curve's parameter scaled by `cs`.
    template <bool RESCALED>
    bool newton_from(const Bezier& piece, const ParameterRect& v, double size, CurveScale<RESCALED> cs) {
        const double mid = piece.lo + 0.5 * (piece.hi - piece.lo);
        const std::array<double, 3> start{cs.x(mid), v.u_start + 0.5 * (v.u_end - v.u_start),
                                          v.v_start + 0.5 * (v.v_end - v.v_start)};
        const double tol = c_.confusion / size;
        std::optional<std::array<double, 3>> r = meet(start, cs, [tol](auto& f, auto& j, std::array<double, 3> s) {
            return newton_3d(f, j, s, tol, NEWTON_ITERATIONS, PivotTest::scaled_columns);
        });
        if (!r) return false;
        // Newton's last step is a share of the pair's size: one that stops
        // just past a side of a small pair, by no more than a few such steps,
        // is taken on to the meeting point before the pair is asked whether
        // it holds it. One farther out meets in another pair.
        const double last = 4.0 * tol * (std::abs((*r)[0]) + 3.0 + std::abs((*r)[1]) + std::abs((*r)[2]));
        const bool just_past = within(cs.t((*r)[0]), piece.lo, piece.hi, RESCALED ? last * std::abs(cs.step) : last) &&
                               within((*r)[1], v.u_start, v.u_end, last) && within((*r)[2], v.v_start, v.v_end, last);
        if (just_past && !inside(cs.t((*r)[0]), (*r)[1], (*r)[2], piece, v)) {
            // Its own full steps (not descend's): the step loop is then
            // compiled into this path alone, where it runs most.
            r = meet(*r, cs, [](auto& f, auto& j, std::array<double, 3> s) {
                return descend_3d(f, j, s, POLISH_TOLERANCE, POLISH_ITERATIONS, PivotTest::scaled_columns);
            });
        }
        const double t0 = cs.t((*r)[0]);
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
        const double t = in ? t0 : std::clamp(t0, piece.lo, piece.hi);
        CurveSurfaceHit hit{in ? u0 : std::clamp(u0, v.u_start, v.u_end), in ? w0 : std::clamp(w0, v.v_start, v.v_end),
                            t, c_.curve.curve().eval_point(t)};
        double gap = hit_gap(c_.surface, hit, c_.unit);
        // From a point clamped onto an end or edge too: the meeting point
        // may lie just inside. Newton's last step, a share of a small pair's
        // size, may stop short of confusion: polished first.
        const std::array<double, 3> from = in ? *r : std::array<double, 3>{cs.x(t), hit.u, hit.v};
        polish(from, cs, piece, v, hit, gap);
        if (!(gap <= c_.tol.confusion)) return false;
        out_.push_back(std::move(hit));
        return true;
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

    Touch touch_of(const Bezier& piece, double piece_diagonal) {
        Touch x;
        x.lo = piece.lo;
        x.hi = piece.hi;
        const double t = piece.lo + 0.5 * (piece.hi - piece.lo);
        const Point3D p = c_.curve.curve().eval_point(t);
        SurfaceProjection q;
        x.gap = off_surface(c_.surface, p, c_.tol, c_.unit, q);
        x.mid = {q.u, q.v, t, p};
        if (!(x.gap <= piece_diagonal / c_.unit + c_.tol.confusion) || !(x.gap > HIT_RESOLUTION * c_.tol.confusion)) {
            return x;
        }
        const std::array<double, 3> r = descend({t, q.u, q.v}, CurveScale<false>{});
        x.met = {r[1], r[2], r[0], c_.curve.curve().eval_point(r[0])};
        x.met_gap = hit_gap(c_.surface, x.met, c_.unit);
        return x;
    }

    const PatchContext c_;
    std::vector<CurveSurfaceHit>& out_;
    Domain t_domain_;
    Domain u_domain_;
    Domain v_domain_;
    Touch touch_;
};

// The halves of a rectangle at its middle, across u (`along_u`) or v.
std::array<ParameterRect, 2> halves(const ParameterRect& r, bool along_u) noexcept {
    if (along_u) {
        const double um = r.u_start + 0.5 * (r.u_end - r.u_start);
        return {{{r.u_start, um, r.v_start, r.v_end}, {um, r.u_end, r.v_start, r.v_end}}};
    }
    const double vm = r.v_start + 0.5 * (r.v_end - r.v_start);
    return {{{r.u_start, r.u_end, r.v_start, vm}, {r.u_start, r.u_end, vm, r.v_end}}};
}

// The poles of the patches the search has met: a side of a patch collapsed
// to one point (a sphere's pole, a cone's apex, the centre of a torus whose
// radii are equal). The parametrisation is singular there: no pair holding
// one is ever proven to meet the curve once, and Newton's system loses its
// rank at the point. The curve meets the surface there wherever it passes
// within confusion of the point: at each local minimum of its distance to it,
// at the pole's parameters (the collapsed direction at its start).
class PatchPoles {
public:
    explicit PatchPoles(const PatchContext& c) noexcept : c_(c) {}

    // Each side of a patch net (its control points, rows × cols, over `rect`)
    // whose points lie within confusion of its first (a corner, on the
    // surface), near the curve's box `whole` and not within confusion of one
    // noted before, is a pole.
    void note(std::span<const Point3D> points, std::size_t rows, std::size_t cols, const ParameterRect& rect,
              const BoundingBox3D& whole) {
        const std::size_t m = rows - 1;
        const std::size_t n = cols - 1;
        // A side: its first point's index, the step to the next, and its start.
        const std::array<std::array<std::size_t, 2>, 4> sides{{{0, 1}, {m * cols, 1}, {0, cols}, {n, cols}}};
        const std::array<std::array<double, 2>, 4> starts{{{rect.u_start, rect.v_start},
                                                           {rect.u_end, rect.v_start},
                                                           {rect.u_start, rect.v_start},
                                                           {rect.u_start, rect.v_end}}};
        for (std::size_t k = 0; k < 4; ++k) {
            const auto [first, step] = sides[k];
            const std::size_t count = k < 2 ? cols : rows;
            const Point3D p = points[first];
            bool collapsed = true;
            for (std::size_t i = 1; i < count && collapsed; ++i) {
                collapsed = distance(points[first + i * step], p) <= c_.confusion;
            }
            if (!collapsed || whole.gap(BoundingBox3D{p, p}) > c_.confusion) continue;
            const bool known = std::any_of(pole_points_.begin(), pole_points_.end(),
                                           [&](Point3D q) { return distance(q, p) <= c_.confusion; });
            if (known) continue;
            pole_points_.push_back(p);
            const auto [u, v] = starts[k];
            const Point3D at = c_.surface.eval_point(u, v);
            const CurveArg& curve = c_.curve.curve();
            const std::vector<CurveProjection> nearest = std::visit(
                [&](const auto& x) { return x.extrema(at, c_.tol); }, curve.variant());
            const std::size_t before = hits_.size();
            for (const CurveProjection& x : nearest) {
                if (x.distance <= c_.tol.confusion) hits_.push_back({u, v, x.parameter, curve.eval_point(x.parameter)});
            }
            if (hits_.size() == before) continue;
            met_points_.push_back(p);
            met_at_.push_back(at);
        }
    }

    // Whether every point of the box lies within confusion of a pole the
    // curve meets: every hit a pair there holds is that pole's.
    bool at_met_pole(const BoundingBox3D& box) const noexcept {
        return std::any_of(met_points_.begin(), met_points_.end(), [&](Point3D p) {
            const Vector3D far{std::max(p.x - box.min.x, box.max.x - p.x), std::max(p.y - box.min.y, box.max.y - p.y),
                               std::max(p.z - box.min.z, box.max.z - p.z)};
            return magnitude(far) <= c_.confusion;
        });
    }

    // The hits found at a pole the curve meets give way to the pole's own.
    void replace_hits(std::vector<CurveSurfaceHit>& hits) const {
        if (hits_.empty()) return;
        std::erase_if(hits, [&](const CurveSurfaceHit& h) {
            return std::any_of(met_at_.begin(), met_at_.end(),
                               [&](Point3D p) { return distance_in_unit(h.point, p, c_.unit) <= c_.tol.confusion; });
        });
        hits.insert(hits.end(), hits_.begin(), hits_.end());
    }

private:
    const PatchContext c_;
    // The poles noted and those the curve meets (in the unit), the surface's
    // points at the latter and the curve's hits there.
    std::vector<Point3D> pole_points_;
    std::vector<Point3D> met_points_;
    std::vector<Point3D> met_at_;
    std::vector<CurveSurfaceHit> hits_;
};

// The pairs of curve pieces and patch nets, halved until each is judged: the
// pairs apart are dropped, a pair proven to meet once gets Newton's method, a
// piece proven to lie on a patch is a stretch, and the pairs halved no
// further are asked for a crossing or a touch (PairMeeting).
class PatchSearch {
public:
    PatchSearch(const BSplineSurface& surface, const CurveEvaluator& curve, const Tolerance& tol,
                const BoundingBox3D& curve_box, FoundContacts& out)
        : c_(context_of(surface, curve, tol, curve_box)),
          out_(out.hits),
          stretches_(out.stretches),
          grid_(surface.grid()),
          tree_(surface.patch_tree()),
          rows_(surface.u_degree() + 1),
          cols_(surface.v_degree() + 1),
          coords_(grid_.rational() ? 4 : 3),
          meeting_(c_, out.hits),
          poles_(c_) {
        buffers_.assign(static_cast<std::size_t>(2 * (MAX_DEPTH + 2) + 2),
                        std::vector<double>(rows_ * cols_ * coords_, 0.0));
        points_.resize(rows_ * cols_);
    }

    void run(const CurveBeziers& pieces) {
        const std::size_t patches = tree_.patch_count();
        std::vector<double> scratch(rows_ * cols_ * coords_ * 4, 0.0);
        const BoundingBox3D whole = scaled(pieces.levels().back()[0].box, c_.unit);
        for (std::size_t k = 0; k < patches; ++k) {
            const PatchSummary& summary = tree_.summaries[k];
            const BoundingBox3D pbox = scaled(summary.box, c_.unit);
            if (pbox.gap(whole) > c_.confusion) continue;
            bool written = false;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const std::size_t block = i / CurveBeziers::BLOCK;
                if (pbox.gap(scaled(pieces.levels()[0][block].box, c_.unit)) > c_.confusion) {
                    i = (block + 1) * CurveBeziers::BLOCK - 1;
                    continue;
                }
                Bezier piece = pieces.bezier(i);
                to_unit(piece, c_.unit);
                const BezierBounds pb = BezierBounds::of(piece);
                // No bound holds for a weight that is not positive or a point
                // that is not finite.
                if (!pb.finite) continue;
                if (pbox.gap(pb.box) > c_.confusion) continue;
                if (!written) {
                    const PatchDomain d = tree_.patch(k);
                    write_patch_net(grid_, tree_, k, scratch, buffers_[0]);
                    net_to_unit(buffers_[0]);
                    patch_ = {buffers_[0], rows_, cols_, coords_, {d.u_start, d.u_end, d.v_start, d.v_end}};
                    net_points(buffers_[0], coords_, std::span<Point3D>(points_));
                    poles_.note(points_, rows_, cols_, patch_.rect, whole);
                    patch_box_ = pbox.enlarged(c_.confusion);
                    written = true;
                }
                pair(piece, pb, patch_.net, patch_.rect, 0);
            }
        }
        poles_.replace_hits(out_);
    }

private:
    struct NetBounds {
        BoundingBox3D box;
        double diagonal;
        std::optional<DerivativeCones> cones;
        bool along_rows;
    };

    // The unit fitted to the coordinates of the curve and of the surface.
    static PatchContext context_of(const BSplineSurface& surface, const CurveEvaluator& curve, const Tolerance& tol,
                                   const BoundingBox3D& curve_box) {
        BoundingBox3D both = curve_box;
        both.merge_else_keep(surface.patch_tree().box_tree.nodes()[0].box);
        const double unit = length_unit(both.largest_magnitude());
        return {surface, curve, tol, unit, tol.confusion * unit};
    }

    void net_to_unit(std::vector<double>& net) const noexcept {
        if (c_.unit == 1.0) return;
        for (std::size_t i = 0; i < net.size(); ++i) {
            if (i % coords_ < 3) net[i] *= c_.unit;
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

    // Whether the piece lies within a stretch proven before (against another
    // patch): every hit it holds belongs to that stretch.
    bool proven(const Bezier& piece) const noexcept {
        return std::any_of(stretches_.begin(), stretches_.end(),
                           [&](const LyingStretch& s) { return s.t_lo <= piece.lo && piece.hi <= s.t_hi; });
    }

    // Whether the piece is proven to lie within confusion of the whole patch
    // the pair's net is part of (both its ends inside the patch's box grown
    // by confusion first, as every such piece has them), whatever part of it
    // the pair holds: then it is one stretch, searched no further, with the
    // crossing Newton finds in the pair unless the distance stays level along
    // it (where the curve lies on the surface).
    bool lies_on(const Bezier& piece, const BezierBounds& pb, const NetBounds& nb, const ParameterRect& rect) {
        if (!patch_box_.encloses(pb.first) || !patch_box_.encloses(pb.last)) return false;
        const BezierOnPatch on_patch(c_.surface, c_.curve, c_.unit);
        const std::optional<LyingBezier> l = on_patch.lies_within(
            piece, patch_, c_.confusion, 0.5 * (rect.u_start + rect.u_end), 0.5 * (rect.v_start + rect.v_end));
        if (!l) return false;
        const bool level = l->largest_gap - l->least_gap <= rounding_of(pb.box.largest_magnitude(), l->largest_gap);
        stretches_.push_back(l->stretch);
        stretches_.back().level = level;
        if (level) return true;
        // A crossing is reported where Newton meets it; a touch at its
        // nearest point.
        if (meeting_.newton_inside(piece, rect, pb.diagonal() + nb.diagonal)) return true;
        const std::array<double, 4> m = on_patch.nearest(piece, patch_, l->stretch.u_in, l->stretch.v_in);
        if (m[3] <= c_.confusion) out_.push_back({m[1], m[2], m[0], c_.curve.curve().eval_point(m[0])});
        return true;
    }

    // `asked`: whether the piece was asked to lie on the patch before (its
    // answer, against the whole patch, holds for every part of the net).
    void pair(const Bezier& piece, const BezierBounds& pb, std::span<const double> net, const ParameterRect& rect,
              int depth, bool asked = false) {
        const NetBounds nb = bounds(net);
        if (pb.box.gap(nb.box) > c_.confusion) return;
        if (poles_.at_met_pole(pb.box)) return;
        if (proven(piece)) return;
        const double piece_diagonal = pb.diagonal();
        const bool once = transversal(pb, nb);
        if (once && meeting_.newton_inside(piece, rect, piece_diagonal + nb.diagonal)) return;
        if (!once && !asked) {
            if (lies_on(piece, pb, nb, rect)) return;
            asked = true;
        }
        if (depth >= MAX_DEPTH || (piece_diagonal <= c_.confusion && nb.diagonal <= c_.confusion)) {
            // Halved no further: Newton from the pair's middle meets a
            // crossing inside it (beside a pole, where no pair holding the
            // pole is ever proven to meet once); else the curve may touch.
            if (!once && meeting_.newton_inside(piece, rect, piece_diagonal + nb.diagonal)) return;
            meeting_.touching(piece, piece_diagonal, rect);
            return;
        }
        if (piece_diagonal >= nb.diagonal) {
            Bezier low;
            Bezier high;
            piece.halve(low, high);
            pair(low, BezierBounds::of(low), net, rect, depth + 1);
            pair(high, BezierBounds::of(high), net, rect, depth + 1);
            return;
        }
        std::vector<double>& first = buffers_[static_cast<std::size_t>(2 * depth + 2)];
        std::vector<double>& second = buffers_[static_cast<std::size_t>(2 * depth + 3)];
        halve_net(net, rows_, cols_, coords_, nb.along_rows, first, second);
        const auto [low, high] = halves(rect, nb.along_rows);
        pair(piece, pb, first, low, depth + 1, asked);
        pair(piece, pb, second, high, depth + 1, asked);
    }

    const PatchContext c_;
    std::vector<CurveSurfaceHit>& out_;
    std::vector<LyingStretch>& stretches_;
    SurfaceGrid grid_;
    const PatchTree& tree_;
    std::size_t rows_;
    std::size_t cols_;
    std::size_t coords_;
    PairMeeting meeting_;
    PatchPoles poles_;
    // The patch whose pairs are searched, its net in buffers_[0], and its box
    // grown by confusion.
    PatchNetView patch_;
    BoundingBox3D patch_box_;
    std::vector<std::vector<double>> buffers_;
    std::vector<Point3D> points_;
};

// The hits of the curve's pieces with the surface: the sign changes of the
// implicit polynomial of an analytic surface, confirmed by projection, or
// the pairs of pieces and patches of a B-spline surface; with the stretches
// either proves to lie on the surface. False for a surface with neither.
TAVRILON_FORCE_INLINE bool search_hits(const CurveArg& curve, const Surface& surface, const Tolerance& tol,
                                       const CurveBeziers& pieces, const CurveEvaluator& eval,
                                       const BoundingBox3D& curve_box, double unit, FoundContacts& found) {
    if (const std::optional<Implicit> f = implicit_of(surface, tol, curve_box)) {
        std::vector<double> candidates;
        ImplicitSearch search(*f, eval, candidates, found.stretches);
        Bezier piece;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            pieces.bezier_into(i, piece);
            search.bezier(piece);
        }
        for (const double t : candidates) {
            const Point3D p = curve.eval_point(t);
            SurfaceProjection q;
            if (off_surface(surface, p, tol, unit, q) <= tol.confusion) found.hits.push_back({q.u, q.v, t, p});
        }
        for (LyingStretch& s : found.stretches) {
            const SurfaceProjection a = surface.project_point(curve.eval_point(s.t_lo), tol);
            const SurfaceProjection b = surface.project_point(curve.eval_point(s.t_hi), tol);
            std::tie(s.u_lo, s.v_lo, s.u_hi, s.v_hi) = std::tie(a.u, a.v, b.u, b.v);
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

std::optional<FoundContacts> bezier_curve_surface(const CurveArg& curve, const Surface& surface, const Tolerance& tol) {
    const ParamDomain domain = ParamDomain::of(curve);
    // Neither search reads the leg directions of the tree or the corners.
    const std::optional<CurveBeziers> pieces = CurveBeziers::of(curve, domain, false);
    if (!pieces) return std::nullopt;
    const CurveEvaluator eval(curve);
    const BoundingBox3D& curve_box = pieces->levels().back()[0].box;
    // Hits lie on the curve: distances between them are measured in a unit
    // fitted to its coordinates.
    const double unit = length_unit(curve_box.largest_magnitude());
    FoundContacts out;
    if (!search_hits(curve, surface, tol, *pieces, eval, curve_box, unit, out)) return std::nullopt;
    out.unit = unit;
    out.diagonal = magnitude(scaled(curve_box, unit).diagonal());
    return out;
}

}  // namespace tavrilon
