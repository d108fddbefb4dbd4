#include "intersect/numeric/curve_image.hpp"

#include <algorithm>
#include <cmath>

#include "curves/analytic/conic_bspline.hpp"
#include "curves/conversion.hpp"
#include "curves/curve_boxes.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

// The widest arc of a hyperbola's image, in hyperbolic angle: its middle
// weight cosh(1) stays near 1, and its points grow by e² at most along it.
constexpr double HYPERBOLA_ARC = 2.0;

// An image evaluates a point from the ends of its span, to rounding relative
// to their size. Spans that grow geometrically away from where the curve
// comes nearest its reference (the world origin for a line, the apex for a
// parabola) keep that within a factor of the points' own size, but for the
// innermost: there the ends may be SPAN_LOSS times farther out than the
// nearest point (about ten bits).
constexpr double SPAN_LOSS = 0x1p10;
// The smallest span of a line's image, as a fraction of the window's reach,
// for a line through the world origin.
constexpr double LINE_UNIT = 0x1p-30;

// Breaks over [lo, hi] at centre and centre ± unit·2^k inside it, and the
// ends.
std::vector<double> geometric_breaks(double centre, double unit, double lo, double hi) {
    std::vector<double> out{lo};
    const double reach = std::max(std::abs(lo - centre), std::abs(hi - centre));
    std::vector<double> inner;
    if (lo < centre && centre < hi) inner.push_back(centre);
    for (double x = unit; x < reach && is_finite(x); x *= 2.0) {
        if (lo < centre - x && centre - x < hi) inner.push_back(centre - x);
        if (lo < centre + x && centre + x < hi) inner.push_back(centre + x);
    }
    std::sort(inner.begin(), inner.end());
    out.insert(out.end(), inner.begin(), inner.end());
    out.push_back(hi);
    return out;
}

// Breaks of a hyperbola's arcs over [lo, hi]: equal arcs of at most
// HYPERBOLA_ARC.
std::vector<double> hyperbola_breaks(double lo, double hi) {
    const double n = std::max(1.0, std::ceil((hi - lo) / HYPERBOLA_ARC));
    const auto count = static_cast<std::size_t>(n);
    std::vector<double> out(count + 1);
    for (std::size_t k = 0; k <= count; ++k) {
        out[k] = k == count ? hi : lo + (static_cast<double>(k) / n) * (hi - lo);
    }
    return out;
}

// Whether a trimmed B-spline's range lies inside the spline's domain (else
// it crosses a periodic spline's seam).
bool inside_domain(const BSplineCurve3D& spline, double first, double last) noexcept {
    const auto [lo, hi] = spline.bounds();
    return first >= lo && last <= hi;
}

template <class T, class E>
std::optional<CurveArg> as_arg(std::expected<T, E> c) {
    if (!c) return std::nullopt;
    return CurveArg(Curve3D(std::move(*c)));
}

}  // namespace

bool SearchedCurve::as_is(const CurveArg& curve) noexcept {
    const Curve3D& c = curve.curve();
    const TrimmedCurve3D* trimmed = std::get_if<TrimmedCurve3D>(&curve.variant());
    if (const BSplineCurve3D* spline = c.get_if<BSplineCurve3D>()) {
        return trimmed == nullptr || inside_domain(*spline, trimmed->first(), trimmed->last());
    }
    return trimmed != nullptr && c.get_if<Line3D>() != nullptr;
}

std::optional<SearchedCurve> SearchedCurve::of(const CurveArg& curve, std::optional<Bounds1D> window,
                                               bool one_line_span) {
    SearchedCurve out(curve);
    if (as_is(curve)) return out;
    const Curve3D& c = curve.curve();
    const TrimmedCurve3D* trimmed = std::get_if<TrimmedCurve3D>(&curve.variant());
    if (c.get_if<BSplineCurve3D>() != nullptr) {
        // A periodic B-spline trimmed across its seam: the extracted piece.
        out.image_ = as_arg(trimmed_to_bspline(*trimmed));
        return out.image_ ? std::optional(std::move(out)) : std::nullopt;
    }

    // The stretch searched: the trimmed range, or the window of a whole
    // unbounded curve.
    double lo = 0.0;
    double hi = 0.0;
    const bool closed = c.get_if<Circle3D>() != nullptr || c.get_if<Ellipse3D>() != nullptr;
    if (trimmed != nullptr) {
        lo = trimmed->first();
        hi = trimmed->last();
    } else if (!closed) {
        if (!window || !(window->lo < window->hi)) return std::nullopt;
        lo = window->lo;
        hi = window->hi;
        out.cut_ = true;
        out.domain_ = out.domain_.window(lo, hi);
    }
    out.lo_ = lo;
    out.hi_ = hi;

    if (closed) {
        out.map_ = ImageMap::CircleArcs;
        if (trimmed != nullptr) {
            out.image_ = as_arg(trimmed_to_bspline(*trimmed));
        } else if (const Circle3D* circle = c.get_if<Circle3D>()) {
            out.image_ = as_arg(to_bspline(*circle));
        } else {
            out.image_ = as_arg(to_bspline(*c.get_if<Ellipse3D>()));
        }
        if (!out.image_) return std::nullopt;
        const std::span<const double> knots = out.image_->curve().get_if<BSplineCurve3D>()->knots();
        out.breaks_.assign(knots.begin(), knots.end());
        return out;
    }
    if (const Line3D* line = c.get_if<Line3D>()) {
        // A polyline of the line's points at the breaks, of degree 1, its
        // spans growing away from the point nearest the world origin; or the
        // segment of the window.
        const double centre = line->parameter_of(Point3D{0.0, 0.0, 0.0});
        const double nearest = magnitude(line->eval_point(centre) - Point3D{0.0, 0.0, 0.0});
        const double reach = std::max(std::abs(lo - centre), std::abs(hi - centre));
        const std::vector<double> breaks = one_line_span
                                               ? std::vector<double>{lo, hi}
                                               : geometric_breaks(
                                                     centre, std::max(SPAN_LOSS * nearest, LINE_UNIT * reach), lo, hi);
        std::vector<Point3D> poles;
        poles.reserve(breaks.size());
        for (const double t : breaks) poles.push_back(line->eval_point(t));
        std::vector<std::uint32_t> mults(breaks.size(), 1u);
        mults.front() = mults.back() = 2u;
        if (std::all_of(poles.begin(), poles.end(), [](Point3D q) { return is_finite(q); })) {
            out.image_ = as_arg(
                BSplineCurve3D::make(1, std::move(poles), std::nullopt, breaks, std::move(mults), false));
        }
    } else if (const Parabola3D* parabola = c.get_if<Parabola3D>()) {
        // Its poles grow with the square of the parameter.
        const std::vector<double> breaks = geometric_breaks(0.0, std::sqrt(SPAN_LOSS) * parabola->focal(), lo, hi);
        out.image_ = as_arg(place(parabola_arcs(parabola->focal(), breaks), parabola->frame(), 1.0, 1.0));
    } else if (const Hyperbola3D* hyperbola = c.get_if<Hyperbola3D>()) {
        out.map_ = ImageMap::HyperbolaArcs;
        out.breaks_ = hyperbola_breaks(lo, hi);
        out.image_ = as_arg(place(hyperbola_arcs(out.breaks_), hyperbola->frame(), hyperbola->major_radius(),
                                  hyperbola->minor_radius()));
    }
    if (!out.image_) return std::nullopt;
    return out;
}

std::pair<double, double> SearchedCurve::arc_of(double x) const noexcept {
    const auto it = std::upper_bound(breaks_.begin(), breaks_.end(), x);
    const std::size_t i = std::clamp<std::size_t>(static_cast<std::size_t>(it - breaks_.begin()), 1,
                                                  breaks_.size() - 1);
    return {breaks_[i - 1], breaks_[i]};
}

double SearchedCurve::to_curve(double u) const noexcept {
    if (map_ == ImageMap::Same || breaks_.size() < 2) return u;
    const auto [a, b] = arc_of(u);
    const double w = b - a;
    const double f = std::clamp((u - a) / w, 0.0, 1.0);
    if (f == 0.0) return a;
    if (f == 1.0) return b;
    const double g = 2.0 * f - 1.0;
    const double m = a + 0.5 * w;
    const double x = map_ == ImageMap::CircleArcs ? m + 2.0 * std::atan(g * std::tan(0.25 * w))
                                                  : m + 2.0 * std::atanh(g * std::tanh(0.25 * w));
    return std::clamp(x, a, b);
}

double SearchedCurve::to_image(double x) const noexcept {
    if (map_ == ImageMap::Same || breaks_.size() < 2) return x;
    // A closed curve's parameter into the image's period first.
    if (domain_.is_periodic()) x = domain_.wrap(x);
    const auto [a, b] = arc_of(x);
    const double w = b - a;
    const double y = std::clamp(x, a, b);
    if (y == a || y == b) return y;
    const double h = 0.5 * (y - (a + 0.5 * w));
    const double g = map_ == ImageMap::CircleArcs ? std::tan(h) / std::tan(0.25 * w)
                                                  : std::tanh(h) / std::tanh(0.25 * w);
    return std::clamp(a + 0.5 * (g + 1.0) * w, a, b);
}

BoundingBox3D SearchedCurve::box() const {
    const CurveArg& c = arg();
    if (const TrimmedCurve3D* t = std::get_if<TrimmedCurve3D>(&c.variant())) {
        return range_box(t->basis(), t->first(), t->last());
    }
    const auto [lo, hi] = c.bounds();
    // A whole B-spline: the box of its poles and its first point, what its
    // range box is made of when every span is whole (a clamped spline whose
    // first weight is 1, or that has none, starts on its first pole exactly).
    if (const BSplineCurve3D* spline = c.curve().get_if<BSplineCurve3D>()) {
        if (const std::optional<BoundingBox3D> poles = bounding_box(*spline)) {
            const std::optional<std::span<const double>> w = spline->weights();
            const bool on_pole = !spline->is_periodic() && (!w || w->front() == 1.0);
            return on_pole ? *poles : poles->including(spline->eval_point(lo));
        }
    }
    return range_box(c.curve(), lo, hi);
}

}  // namespace tavrilon
