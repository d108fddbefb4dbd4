/*
 * Cuts a line, circle or conic over [first, last] into a single run of equal parameter steps. Each
 * curve rule supplies a first count guess and a closed form giving the worst chord and angle
 * deviation for a count n; equal_steps searches with the two, applies the minimum and the cap, and
 * hands the run to the sink with a point evaluator. For the conics, the guess uses the range's
 * sharpest place, while the bounds look for the worst position of a step of size h = span / n. The
 * sink is the only thing changed.
 */
#include "discretization/elementary.hpp"

#include <cmath>
#include <optional>

#include "discretization/count_search.hpp"
#include "values/angles.hpp"

namespace tavrilon::discretization {

namespace {

// Worst deviations over the steps of one count: the chord's distance from the curve, and the angle
// in radians between the chord and the tangent at its ends. A chord of INFINITY marks a count that
// no finite tolerance accepts.
struct StepBounds {
    double chord = 0.0;
    double angle = 0.0;
};

// The larger of a chord part and an angle part, passing over a NaN one.
double larger_part(double chord_part, double angle_part) noexcept {
    if (std::isnan(chord_part)) return angle_part;
    if (std::isnan(angle_part)) return chord_part;
    return chord_part > angle_part ? chord_part : angle_part;
}

// The point of [lo, hi] nearest to 0.
double nearest_zero(double lo, double hi) noexcept {
    // Gives 2 for [2, 5], -2 for [-5, -2] and 0 for [-1, 3]. Parabolas and hyperbolas bend most
    // there, so this finds their worst case.
    const double x = lo > 0.0 ? lo : 0.0;
    return x < hi ? x : hi;
}

// The angle budget of a conic guess: π without an angle bound, else twice the
// bound up to π/2.
double angle_budget(const std::optional<double>& alpha) noexcept {
    if (!alpha) return PI;
    return 2.0 * (*alpha < HALF_PI ? *alpha : HALF_PI);
}

// First count guess of a conic from B, the largest normal acceleration, and C,
// the largest turning rate, over the range.
double conic_guess(const DiscretizationCriteria& criteria, double span, double b, double c) noexcept {
    // A step h under normal acceleration B strays from its chord by about B·h²/8, so this is the h
    // that just uses up the tolerance. With deviation 0.01 and B = 2 it is √0.04 = 0.2, and a span
    // of 1 asks for 5 steps.
    const double step0 = std::sqrt(criteria.max_chord_deviation * 8.0 / b);
    const double beta = angle_budget(criteria.angle_limit());
    return larger_part(span / step0, c * span / beta);
}

// One run of the smallest count from `guess` whose bounds(n) meet the criteria,
// raised to `minimum`; the bounds are reported for the final count.
template <class P, class Bounds, class PointAt>
void equal_steps(const DiscretizationCriteria& criteria, std::uint64_t minimum, Bounds&& bounds, PointAt&& point_at,
                 RunCollector<P>& sink, double first, double last, double guess) {
    const double s = criteria.max_chord_deviation;
    const std::optional<double> alpha = criteria.angle_limit();
    const auto fits = [&](std::uint64_t n) {
        const StepBounds b = bounds(n);
        // Written as a negation so that a NaN chord bound is rejected too.
        if (!(b.chord <= s)) return false;
        return !alpha || b.angle <= *alpha;
    };
    const std::uint64_t count = smallest_count(fits, guess);
    const std::uint64_t wanted = count > minimum ? count : minimum;
    // The cap wins over both the criteria and the minimum: 1000 wanted steps under a cap of 8
    // become 8.
    const std::uint64_t cap = distinct_steps(first, last);
    const std::uint64_t n = wanted < cap ? wanted : cap;
    // Evaluated again because the minimum or the cap may have moved n away from the count the
    // search accepted.
    const StepBounds b = bounds(n);
    sink.add(SegmentRun{first, last, n, b.chord, b.angle}, point_at);
}

// A chord of a line has no deviation, so the search has nothing to refine from its guess of 1 and
// the minimum, subject to the cap, decides the count.
template <class P, class Line>
void line_steps(const Line& line, const DiscretizationCriteria& criteria, std::uint64_t minimum, RunCollector<P>& sink,
                double first, double last) {
    equal_steps<P>(
        criteria, minimum, [](std::uint64_t) { return StepBounds{0.0, 0.0}; },
        [&line](double, double t) { return line.eval_point(t); }, sink, first, last, 1.0);
}

template <class P, class Circle>
void circle_steps(const Circle& circle, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<P>& sink, double first, double last) {
    const double r = circle.radius();
    const double span = last - first;
    const double s = criteria.max_chord_deviation;
    const std::optional<double> alpha = criteria.angle_limit();
    // Solves 2r·sin²(h/4) = s for the step h. With r = 1, s = 0.02 and no angle limit, the ratio
    // is 0.01, h is about 0.4007, and a full turn gives 15.7, so 16 steps fit where 15 do not. The
    // ratio is held to 1 because asin has no value beyond it.
    const double ratio = s / (2.0 * r);
    const double chord_part = span / (4.0 * std::asin(std::sqrt(ratio < 1.0 ? ratio : 1.0)));
    const double guess = alpha ? larger_part(chord_part, span / (2.0 * *alpha)) : chord_part;
    const auto bounds = [&](std::uint64_t n) {
        const double h = span / static_cast<double>(n);
        const double sag = std::sin(h / 4.0);
        // The sagitta r·(1 - cos(h/2)) is written as 2r·sin²(h/4), which keeps its digits when h
        // is small. The chord meets the end tangents at h/2.
        return StepBounds{sag * sag * (2.0 * r), h / 2.0};
    };
    equal_steps<P>(
        criteria, minimum, bounds, [&circle](double, double t) { return circle.eval_point(t); }, sink, first, last,
        guess);
}

}  // namespace

double cos_max(double lo, double hi) noexcept {
    // k·2π is the first peak of the cosine at or above lo. For [5, 7] it is 6.283, inside the
    // range, so the result is 1; for [1, 3] it lies outside, and the larger end value, cos 1, is
    // the maximum.
    const double k = std::ceil(lo / TWO_PI);
    if (hi >= k * TWO_PI) return 1.0;
    const double a = std::cos(lo);
    const double b = std::cos(hi);
    if (std::isnan(b)) return a;
    return a > b ? a : b;
}

void for_each_run(const Line3D& line, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point3D>& sink, double first, double last) {
    line_steps<Point3D>(line, criteria, minimum, sink, first, last);
}

void for_each_run(const Line2D& line, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point2D>& sink, double first, double last) {
    line_steps<Point2D>(line, criteria, minimum, sink, first, last);
}

void for_each_run(const Circle3D& circle, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point3D>& sink, double first, double last) {
    circle_steps<Point3D>(circle, criteria, minimum, sink, first, last);
}

void for_each_run(const Circle2D& circle, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point2D>& sink, double first, double last) {
    circle_steps<Point2D>(circle, criteria, minimum, sink, first, last);
}

void for_each_run(const Ellipse3D& ellipse, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point3D>& sink, double first, double last) {
    const double a = ellipse.major_radius();
    const double b = ellipse.minor_radius();
    const double span = last - first;
    const double ia = 1.0 / (a * a);
    const double ib = 1.0 / (b * b);
    // ab / |C'(τ)| = 1 / √(½((1/a² + 1/b²) + cos 2τ·(1/a² − 1/b²))), largest where cos 2τ is.
    const auto radius_for = [&](double cos2) { return 1.0 / std::sqrt(0.5 * ((ia + ib) + cos2 * (ia - ib))); };

    // Doubled angles let one cosine stand for cos² and sin²; c2 is cos² at the sharpest place.
    // This relies on a >= b, since otherwise the largest cosine would pick the flattest place.
    const double g = cos_max(2.0 * first, 2.0 * last);
    const double c2 = (g + 1.0) / 2.0;
    const double guess = conic_guess(criteria, span, radius_for(g), a * b / (b * b * c2 + a * a * (1.0 - c2)));

    const auto bounds = [&](std::uint64_t n) {
        const double h = span / static_cast<double>(n);
        // The tangent at a step's end and the chord, which is parallel to the tangent at the
        // step's middle, have parameters whose sum lies in this range. The largest cosine makes
        // the dot product in atan2 smallest and theta largest. With a = b, theta comes out as h/2,
        // as for a circle.
        const double l = cos_max(2.0 * first + h / 2.0, 2.0 * last - h / 2.0);
        const SinCos half = sin_cos(h / 2.0);
        const double theta = std::atan2(a * b * half.s, 0.5 * ((a * a + b * b) * half.c + (b * b - a * a) * l));
        // A chord turned a right angle or more from the end tangent is refused even without an
        // angle limit; a NaN angle lands here as well.
        if (!(theta < HALF_PI)) return StepBounds{INFINITY, theta};
        // Step middles run from first + h/2 to last - h/2, doubled here. The chord's midpoint is
        // the curve's middle point scaled by cos(h/2) about the centre, so the gap is 1 - cos(h/2)
        // times the centre's distance to the tangent there.
        const double t = cos_max(2.0 * first + h, 2.0 * last - h);
        const double q = std::sin(h / 4.0);
        return StepBounds{2.0 * (q * q) * radius_for(t), theta};
    };
    equal_steps<Point3D>(
        criteria, minimum, bounds, [&ellipse](double, double t) { return ellipse.eval_point(t); }, sink, first, last,
        guess);
}

void for_each_run(const Parabola3D& parabola, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point3D>& sink, double first, double last) {
    // The formulas take the curve as (t²/(4f), t), whose second derivative is the constant 1/(2f).
    // Only the slope r0 varies, so the normal acceleration and the turning rate both peak nearest
    // t = 0.
    const double f = parabola.focal();
    const double span = last - first;
    const double t0 = nearest_zero(first, last);
    const double r0 = t0 / (2.0 * f);
    const double q = 1.0 / std::sqrt(r0 * r0 + 1.0);
    const double guess = conic_guess(criteria, span, q / (2.0 * f), q * q / (2.0 * f));

    const auto bounds = [&](std::uint64_t n) {
        const double h = span / static_cast<double>(n);
        // mu is the sum of the end and middle parameters of a step; their product is (mu² -
        // h²/4)/4, so the mu nearest 0 gives the smallest dot product and the largest angle.
        const double mu = nearest_zero(2.0 * first + h / 2.0, 2.0 * last - h / 2.0);
        const double theta = std::atan2(h / (4.0 * f), (mu * mu - h * h / 4.0) / (16.0 * f * f) + 1.0);
        if (!(theta < HALF_PI)) return StepBounds{INFINITY, theta};
        const double tau = nearest_zero(first + h / 2.0, last - h / 2.0);
        const double rt = tau / (2.0 * f);
        // The gap along the axis is h²/(16f) for any step, and the root projects it onto the
        // chord's normal. With f = 0.25 over [-0.5, 0.5] and n = 1, tau is 0 and the bound is
        // 0.25.
        return StepBounds{(h * h / (16.0 * f)) * (1.0 / std::sqrt(rt * rt + 1.0)), theta};
    };
    equal_steps<Point3D>(
        criteria, minimum, bounds, [&parabola](double, double t) { return parabola.eval_point(t); }, sink, first, last,
        guess);
}

void for_each_run(const Hyperbola3D& hyperbola, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point3D>& sink, double first, double last) {
    const double a = hyperbola.major_radius();
    const double b = hyperbola.minor_radius();
    const double span = last - first;
    // 1 / √((cosh τ / a)² + (sinh τ / b)²): ab / |C'(τ)|, largest nearest τ = 0.
    const auto radius_at = [&](double tau) {
        const double x = std::cosh(tau) / a;
        const double y = std::sinh(tau) / b;
        return 1.0 / std::sqrt(x * x + y * y);
    };
    const double t0 = nearest_zero(first, last);
    const double ch = b * std::cosh(t0);
    const double sh = a * std::sinh(t0);
    const double guess = conic_guess(criteria, span, radius_at(t0), a * b / (ch * ch + sh * sh));

    const auto bounds = [&](std::uint64_t n) {
        const double h = span / static_cast<double>(n);
        // Same reasoning as for the ellipse with hyperbolic functions: cosh(mu) is smallest
        // nearest 0, which makes theta largest.
        const double mu = nearest_zero(2.0 * first + h / 2.0, 2.0 * last - h / 2.0);
        const double theta = std::atan2(a * b * std::sinh(h / 2.0),
                                        0.5 * ((a * a + b * b) * std::cosh(mu) + (b * b - a * a) * std::cosh(h / 2.0)));
        if (!(theta < HALF_PI)) return StepBounds{INFINITY, theta};
        const double tau = nearest_zero(first + h / 2.0, last - h / 2.0);
        // 2·sinh²(h/4) equals cosh(h/2) - 1 without the cancellation that subtraction suffers for
        // small h.
        const double q = std::sinh(h / 4.0);
        return StepBounds{2.0 * (q * q) * radius_at(tau), theta};
    };
    equal_steps<Point3D>(
        criteria, minimum, bounds, [&hyperbola](double, double t) { return hyperbola.eval_point(t); }, sink, first,
        last, guess);
}

}  // namespace tavrilon::discretization
