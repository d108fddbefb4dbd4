#include "intersect/closed_form/line_torus.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>
#include <variant>

#include "intersect/closed_form/size_unit.hpp"
#include "intersect/closed_form/tolerance_floor.hpp"
#include "math/monic_quartic.hpp"
#include "math/small_sort.hpp"

namespace tavrilon {

namespace {

// Where a point stands against the torus's containment test, decided from
// the implicit distance |√((ρ - R)² + h²) - r| (the nearer of the two tube
// circles of the meridian when R < r) when it is farther than a wide rounding
// margin from the confusion distance, so that the test's answer is known
// without its angles; Undecided otherwise.
enum class Side { Inside, Outside, Undecided };

class TorusGauge {
public:
    TorusGauge(const Torus& torus, const Tolerance& tol) noexcept
        : frame_(torus.frame()), big_(torus.major_radius()), small_(torus.minor_radius()), confusion_(tol.confusion) {
        const Point3D o = frame_.origin;
        offset_ = (std::fabs(o.x) + std::fabs(o.y) + std::fabs(o.z)) + (std::fabs(big_) + std::fabs(small_));
    }

    Side side(Point3D p) const noexcept {
        // The test's own rounding is a few units in the last place of the
        // magnitudes involved; the margin is far wider. Huge or tiny scales,
        // where squares would leave the double range, stay undecided.
        const double scale = (std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z)) + offset_;
        if (!(scale < 0x1p400 && scale > 0x1p-400)) return Side::Undecided;
        const double margin = scale * 0x1p-36;
        const Vector3D w = p - frame_.origin;
        const double x = dot(w, frame_.x_direction);
        const double y = dot(w, frame_.y_direction);
        const double h = dot(w, frame_.z_direction);
        const double rho = std::sqrt(x * x + y * y);
        const double hh = h * h;
        const double far = confusion_ + margin;
        const double near = confusion_ - margin;
        const Side side = circle_side((rho - big_) * (rho - big_) + hh, far, near);
        if (!(big_ < small_) || side == Side::Inside) return side;
        const Side other = circle_side((rho + big_) * (rho + big_) + hh, far, near);
        if (other == Side::Inside || (side == Side::Outside && other == Side::Outside)) return other;
        return Side::Undecided;
    }

private:
    // The gap |d - r| to one tube circle at the squared distance dd beyond
    // `far` (Outside) or below `near` (Inside), compared in squares: their
    // rounding is as far inside the margin as that of the square roots.
    Side circle_side(double dd, double far, double near) const noexcept {
        const double out = small_ + far;
        const double in = small_ - far;
        if (dd > out * out || (in > 0.0 && dd < in * in)) return Side::Outside;
        if (near > 0.0) {
            const double hi = small_ + near;
            const double lo = small_ - near;
            if (dd < hi * hi && (lo <= 0.0 || dd > lo * lo)) return Side::Inside;
        }
        return Side::Undecided;
    }

private:
    const Frame3D& frame_;
    double big_;
    double small_;
    double confusion_;
    double offset_ = 0.0;
};

// A bound on |quartic(τ)| wherever the containment test can accept the line's
// point at t0 + τ, |τ| <= reach. It accepts only points within δ of the
// torus, δ the confusion distance plus an allowance (2^-30 of the magnitudes)
// far beyond the rounding of the line's points and of the test. The quartic
// of the exact line through the centre's offset w is (D1² - r²)(D2² - r²),
// D1 and D2 the distances to the tube circle point of the meridian and to its
// mirror across the axis; within δ of the torus one factor is at most
// δ(2r + δ) and the other (r + δ)² + 4R(R + r + δ). The computed coefficients
// are off from the exact ones by a few units in the last place of terms below
// 9 S^(4-i), S = |w| + R + r: far less than 2^-36 (S + |τ|)^4 at τ.
class QuarticBound {
public:
    QuarticBound(const Line3D& line, const Torus& torus, double t0, double confusion) noexcept
        : big_(torus.major_radius()), small_(torus.minor_radius()), confusion_(confusion) {
        const Point3D c = torus.frame().origin;
        const Point3D o = line.origin();
        const Vector3D w = line.eval_point(t0) - c;
        size_ = ((std::fabs(w.x) + std::fabs(w.y)) + std::fabs(w.z)) + (big_ + small_);
        magnitude_ = (((std::fabs(o.x) + std::fabs(o.y)) + std::fabs(o.z)) + std::fabs(t0)) +
                     (((std::fabs(c.x) + std::fabs(c.y)) + std::fabs(c.z)) + size_);
    }

    double operator()(double reach) const noexcept {
        const double delta = confusion_ + (magnitude_ + reach) * 0x1p-30;
        const double far = small_ + delta;
        const double span = size_ + reach;
        return (delta * (small_ + far)) * (far * far + 4.0 * big_ * (big_ + far)) +
               ((span * span) * (span * span)) * 0x1p-36;
    }

private:
    double big_;
    double small_;
    double confusion_;
    double size_ = 0.0;
    double magnitude_ = 0.0;
};

}  // namespace

LineTorusQuartic line_torus_quartic(const Line3D& line, const Torus& torus) noexcept {
    const Frame3D& f = torus.frame();
    const Vector3D d = line.direction();
    const Vector3D z = f.z_direction;
    const double big = torus.major_radius();
    const double small = torus.minor_radius();
    const double t0 = -dot(line.origin() - f.origin, d);
    const Vector3D w = line.eval_point(t0) - f.origin;
    const double ww = squared_magnitude(w);
    const double k = (ww + big * big) - small * small;
    const double sigma = dot(d, w);
    const double q = dot(d, z);
    const double beta = dot(z, w);
    const double r4 = 4.0 * big * big;
    return {t0,
            {
                k * k - r4 * (ww - beta * beta),
                4.0 * sigma * k - 8.0 * big * big * (sigma - q * beta),
                (2.0 * k + 4.0 * sigma * sigma) - r4 * (1.0 - q * q),
                4.0 * sigma,
                1.0,
            }};
}

LineTorusIntersection intersect(const Line3D& line, const Torus& torus, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const auto [t0, coefficients] = line_torus_quartic(line, torus);
    const TorusGauge gauge(torus, tol);
    // Solved in s = τ / unit, the size unit of the torus (the roots lie
    // within R + r of τ = 0), and divided by unit^4, all exactly (the unit is
    // kept within 2^±240 so that its fourth power is a normal double): the
    // roots' tolerance is the confusion in units of the torus's size.
    const double unit = std::clamp(size_unit(torus.major_radius() + torus.minor_radius()), 0x1p-240, 0x1p240);
    const double inv = 1.0 / unit;
    const double inv2 = inv * inv;
    const double inv4 = inv2 * inv2;
    const std::array<double, 5> in_units{coefficients[0] * inv4, coefficients[1] * (inv2 * inv), coefficients[2] * inv2,
                                         coefficients[3] * inv, coefficients[4]};
    const QuarticBound bound(line, torus, t0, tol.confusion);
    RealRootList roots = monic_quartic_roots_touching(
        std::span<const double, 5>(in_units), tol.confusion * inv,
        [&](double s) {
            const Point3D p = line.eval_point(t0 + s * unit);
            const Side side = gauge.side(p);
            if (side != Side::Undecided) return side == Side::Inside;
            return torus.contains(p, tol);
        },
        [&](double reach) { return bound(reach * unit) * inv4; });
    for (RealRoot& root : roots) root.value *= unit;
    LineTorusIntersection result{std::in_place_type<intersection::Hits<LineTorusHit>>};
    HitList<LineTorusHit>& hits = std::get<intersection::Hits<LineTorusHit>>(result).hits;
    for (const RealRoot& root : roots) {
        const double t = t0 + root.value;
        const Point3D p = line.eval_point(t);
        // The torus point test, keeping the parameters it computes.
        const Side side = gauge.side(p);
        if (side == Side::Outside) continue;
        const auto [u, v] = torus.parameters_of(p);
        if (side == Side::Undecided && distance(p, torus.eval_point(u, v)) > tol.confusion) continue;
        hits.push({u, v, t, p, root.multiplicity});
    }
    if (hits.empty()) return intersection::Empty{};
    small_stable_sort(hits.begin(), hits.end(), [](const LineTorusHit& a, const LineTorusHit& b) { return a.t < b.t; });
    return result;
}

}  // namespace tavrilon
