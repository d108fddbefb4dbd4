/*
 * Sorts a curve argument into a periodic domain or a range, then supplies sample parameters for a
 * search and brings the parameters it ends at back into the domain. The factory records the places
 * worth landing on exactly: knots, an apex or vertex, or the seams of a trimmed periodic basis.
 * Sampling uses only the ends, the base and the curve, while wrapping also consults those recorded
 * places, with ends and seam taking precedence over knots. Knots are held as a view, so the curve
 * must outlive the domain.
 */
#include "intersect/numeric/param_domain.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bspline/periodic_wrap.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

constexpr double PERIOD_SPAN = 0.999999999999;
constexpr double END_SNAP = 2e-14;
constexpr int WALK_LIMIT = 96;
constexpr double WALK_REACH = 64.0;
// Each try multiplies the offset from the base, so 96 tries reach about 1.25^95, or 1.6e9, first
// steps; the limit ends the walk on a curve that never gets far enough away.
constexpr double WALK_GROWTH = 1.25;

}  // namespace

double positive_or_one(double x) noexcept { return is_positive_finite(x) ? x : 1.0; }

ParamDomain ParamDomain::of(const CurveArg& curve) noexcept {
    const auto [lo, hi] = curve.bounds();
    if (const std::optional<double> p = curve.period()) {
        if (is_finite(lo) && hi - lo >= PERIOD_SPAN * *p) {
            ParamDomain out = periodic(lo, *p);
            if (const BSplineCurve3D* spline = curve.curve().get_if<BSplineCurve3D>()) out.knots_ = spline->knots();
            return out;
        }
    }
    ParamDomain out = range(lo, hi);
    const Curve3D& basis = curve.curve();
    if (const BSplineCurve3D* spline = basis.get_if<BSplineCurve3D>()) out.knots_ = spline->knots();
    if (const Parabola3D* parabola = basis.get_if<Parabola3D>()) {
        out.marked_ = true;
        // The mark itself stays at its default 0; only the tolerance around it scales with the
        // focal length, whose sign is dropped.
        out.mark_unit_ = std::abs(parabola->focal());
    } else if (basis.get_if<Hyperbola3D>() != nullptr) {
        out.marked_ = true;
    } else if (std::holds_alternative<TrimmedCurve3D>(curve.variant())) {
        const std::optional<double> p = basis.period();
        const double start = basis.bounds().start;
        if (p && is_positive_finite(*p) && is_finite(start)) {
            out.marked_ = true;
            out.mark_ = start;
            out.mark_period_ = *p;
        }
    }
    return out;
}

ParamDomain::ParamDomain(bool periodic, double a, double b) noexcept : periodic_(periodic), a_(a), b_(b) {
    if (periodic_ || is_finite(a_)) {
        base_ = a_;
    } else {
        // With lo infinite, hi = -3 gives base -3, while hi = 5 or an infinite hi gives 0, so the
        // base lies inside the range.
        base_ = b_ < 0.0 ? b_ : 0.0;
    }
}

InlineList<double, 2> ParamDomain::finite_ends() const noexcept {
    InlineList<double, 2> ends;
    if (periodic_) return ends;
    if (is_finite(a_)) ends.try_push(a_);
    if (is_finite(b_)) ends.try_push(b_);
    return ends;
}

std::optional<Bounds1D> ParamDomain::search_bounds() const noexcept {
    if (periodic_ || (!is_finite(a_) && !is_finite(b_))) return std::nullopt;
    return Bounds1D{a_, b_};
}

double ParamDomain::periodic_difference(double a, double b) const noexcept {
    // fmod keeps the sign of a - b, hence the shift to a non-negative remainder first. With period
    // 10, 9 and 1 give 8, then -2; 1 and 9 give -8, then 2; exactly half a period stays +5.
    double r = std::fmod(a - b, b_);
    if (r < 0.0) r += std::abs(b_);
    if (r > b_ * 0.5) r -= b_;
    return r;
}

double ParamDomain::wrap(double x) const noexcept {
    if (periodic_) {
        const double r = periodic_reduce(a_, b_, x);
        const double end = a_ + b_;
        // A value just below the period's end is the same point as the start, so both sides of the
        // seam give the start itself.
        if (r - a_ <= (std::abs(a_) + 1.0) * END_SNAP || end - r <= (std::abs(end) + 1.0) * END_SNAP) return a_;
        return at_knot(r);
    }
    if (is_finite(a_) && within_parametric(x - a_, a_, END_SNAP)) return a_;
    if (is_finite(b_) && within_parametric(x - b_, b_, END_SNAP)) return b_;
    if (x < a_) return a_;
    if (x > b_) return b_;
    if (marked_) {
        // Picks the seam nearest x: with seams at 0 and every 10, x = 19.9 is compared with 20.
        // The test below rejects a seam outside the range, so snapping cannot leave it.
        const double mark = mark_period_ > 0.0 ? mark_ + std::round((x - mark_) / mark_period_) * mark_period_ : mark_;
        if (std::abs(x - mark) <= (std::abs(mark) + mark_unit_) * END_SNAP && mark >= a_ && mark <= b_) return mark;
    }
    return at_knot(x);
}

double ParamDomain::at_knot(double x) const noexcept {
    const std::size_t n = knots_.size();
    // The negated test also turns away NaN, which must not reach the conversion to an index below.
    if (n < 2 || !(x >= knots_[0] && x <= knots_[n - 1])) return x;
    // The first knot at or above x: found at once where the knots are evenly
    // spaced (x's place between the ends tells its span), else searched for.
    const double place = (x - knots_[0]) / (knots_[n - 1] - knots_[0]) * static_cast<double>(n - 1);
    // At the last knot place is n - 1, so the cap keeps guess + 1 a valid index. For knots 0, 1,
    // 2, 3 and x = 2.5, guess is 2 and above is 3.
    const std::size_t guess = std::min(static_cast<std::size_t>(place), n - 2);
    std::size_t above = guess + 1;
    if (x <= knots_[guess]) {
        above = guess;
    }
    if (!(x <= knots_[above] && (above == 0 || knots_[above - 1] < x))) {
        above = static_cast<std::size_t>(std::lower_bound(knots_.begin(), knots_.end(), x) - knots_.begin());
    }
    // Both neighbours are tried because x may have been rounded to either side of a knot: just
    // over it, the first knot at or above x is already the next one.
    for (const std::size_t i : {above, above - 1}) {
        // above − 1 wraps past the end when above is 0.
        if (i >= n) continue;
        if (within_parametric(x - knots_[i], knots_[i], END_SNAP)) return knots_[i];
    }
    return x;
}

void ParamDomain::even_seeds(std::size_t n, std::span<double> out) const noexcept {
    // Loops without branches over locals, which the compiler runs on whole
    // registers; the index goes through 32 bits, which converts on whole
    // registers too (n is a sample count, far below 2^32).
    const double a = a_;
    const double b = b_;
    double* o = out.data();
    if (periodic_) {
        const double count = static_cast<double>(n);
        for (std::size_t i = 0; i < n; ++i) o[i] = a + static_cast<double>(static_cast<std::uint32_t>(i)) * b / count;
        return;
    }
    // Must come before n - 1 is used and the ends are written: both need at least one sample.
    if (n == 0) return;
    // The ends exactly, the rest evenly in between.
    const double width = b - a;
    const double steps = static_cast<double>(n - 1);
    for (std::size_t i = 1; i + 1 < n; ++i)
        o[i] = a + static_cast<double>(static_cast<std::uint32_t>(i)) * width / steps;
    o[0] = a;
    if (n > 1) o[n - 1] = b;
}

std::vector<double> ParamDomain::seeds(const CurveArg& curve, std::size_t n, double size) const {
    std::vector<double> out;
    if (!unbounded()) {
        out.resize(n);
        even_seeds(n, out);
        return out;
    }

    const double b = base();
    const Point3D pb = curve.eval_point(b);
    const Vector3D d = curve.eval_derivative(b, 1);
    // To first order this step moves the point by a sixteenth of size; a zero derivative makes the
    // quotient infinite, and the step becomes 1.
    const double step0 = positive_or_one(size / (16.0 * magnitude(d)));
    out.reserve(3 + 2 * WALK_LIMIT);
    for (double e : finite_ends()) out.push_back(e);
    out.push_back(b);
    for (const double sign : {-1.0, 1.0}) {
        double step = step0;
        for (int count = 0; count < WALK_LIMIT; ++count) {
            const double t = b + sign * step;
            if (t < a_ || t > b_) break;
            out.push_back(t);
            // Tested after the push, so the sample that passes the reach is kept. The distance is
            // the straight line to the base point, not the length along the curve.
            if (distance(curve.eval_point(t), pb) >= WALK_REACH * size) break;
            step *= WALK_GROWTH;
        }
    }
    // The walk towards lower parameters runs in descending order and the base may equal a finite
    // end; sorting puts such repeats side by side, as unique needs.
    std::stable_sort(out.begin(), out.end(), total_order_less);
    out.erase(std::unique(out.begin(), out.end(), [](double x, double y) { return x == y; }), out.end());
    return out;
}

}  // namespace tavrilon
