// Projection of points onto B-spline curves and the distance extrema.
//
// The spans are visited nearest box first. In each span the stationary points
// of the distance are the roots of one polynomial in Bernstein form,
// (C - P)·C' times positive factors; its sign changes from negative to
// positive are bracketed and refined by a bounded Newton minimisation of half
// the squared distance.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>

#include "bspline/periodic_wrap.hpp"
#include "curves/bspline/bspline_projection.hpp"
#include "values/fp.hpp"
#include "math/bernstein_bracket.hpp"
#include "math/far_point.hpp"
#include "math/safe_distance.hpp"
#include "values/platform.hpp"

namespace tavrilon {

namespace {

// 1000·2^-52: coefficients below tol = this·S²·M count as zero.
constexpr double COEFFICIENT_TOLERANCE = 2.220446049250313e-13;
constexpr std::uint32_t NEWTON_ITERATIONS = 100;
constexpr double NEWTON_TOLERANCE = 1e-14;

// Binomial coefficients C(m, k) for m up to 3·25 - 1, each row formed as the
// running product c_0 = 1, c_{k+1} = c_k·(m - k) / (k + 1), at compile time.
constexpr std::size_t BINOMIAL_ROWS = 3 * MAX_BSPLINE_DEGREE;
struct BinomialTable {
    std::array<std::array<double, BINOMIAL_ROWS>, BINOMIAL_ROWS> rows{};
};
constexpr BinomialTable make_binomials() {
    BinomialTable t;
    for (std::size_t m = 0; m < BINOMIAL_ROWS; ++m) {
        t.rows[m][0] = 1.0;
        for (std::size_t k = 0; k < m; ++k) {
            t.rows[m][k + 1] = t.rows[m][k] * static_cast<double>(m - k) / static_cast<double>(k + 1);
        }
    }
    return t;
}
constexpr BinomialTable BINOMIALS = make_binomials();

// The projection polynomial of one span, its zero tolerance and what it tells
// about the span's ends.
template <std::size_t C>
struct SpanPolynomial {
    std::array<double, C> coefficients;
    std::size_t count = 0;
    double tol = 0.0;
    SpanEnds ends;
};

// The polynomial of the span whose homogeneous Bezier points are `bez`.
// `degree` may be a compile-time constant (std::integral_constant), which
// unrolls the convolutions; the operations are the same.
template <std::size_t C, class Degree>
void projection_polynomial(const BSplineCurve3D& curve, Degree degree, std::span<const HomogeneousPoint> bez,
                           Point3D point, SpanPolynomial<C>& out) {
    const std::size_t p = degree;
    const bool rational = curve.is_rational();

    // B_i = A_i - W_i·P: the coefficients of W·(C - P); D and dW their
    // forward differences.
    const double pc[3] = {point.x, point.y, point.z};
    std::array<std::array<double, 3>, LARGE_BASIS> b;
    std::array<double, LARGE_BASIS> w;
    double scale = 0.0;
    double weight_max = 0.0;
    for (std::size_t i = 0; i <= p; ++i) {
        w[i] = bez[i][3];
        for (std::size_t c = 0; c < 3; ++c) {
            b[i][c] = bez[i][c] - w[i] * pc[c];
            scale = max_ignoring_nan(scale, w[i] * std::abs(pc[c]) + std::abs(bez[i][c]));
        }
        weight_max = max_ignoring_nan(weight_max, w[i]);
    }

    // Scaled Bernstein coefficients: multiplied by their binomials, so that a
    // product is the plain convolution.
    const auto& bin_p = BINOMIALS.rows[p];
    const auto& bin_q = BINOMIALS.rows[p - 1];
    std::array<std::array<double, 3>, LARGE_BASIS> bs;
    std::array<std::array<double, 3>, LARGE_BASIS> ds;
    for (std::size_t i = 0; i <= p; ++i) {
        for (std::size_t c = 0; c < 3; ++c) bs[i][c] = b[i][c] * bin_p[i];
    }
    for (std::size_t i = 0; i < p; ++i) {
        for (std::size_t c = 0; c < 3; ++c) ds[i][c] = (b[i + 1][c] - b[i][c]) * bin_q[i];
    }

    // Products as convolutions, each coefficient summed in a register: the
    // coordinates in order, within each the first factor's index ascending.
    const auto convolve = [](std::size_t k, std::size_t len_a, std::size_t len_b, const auto& term) {
        const std::size_t lo = k + 1 > len_b ? k + 1 - len_b : 0;
        const std::size_t hi = k < len_a - 1 ? k : len_a - 1;
        double sum = 0.0;
        TAVRILON_UNROLL(32)
        for (std::size_t i = lo; i <= hi; ++i) sum += term(i, k - i);
        return sum;
    };

    // B·D, degree 2p - 1.
    std::array<double, C> bd;
    TAVRILON_UNROLL(32)
    for (std::size_t k = 0; k < 2 * p; ++k) {
        double sum = 0.0;
        TAVRILON_UNROLL(32)
        for (std::size_t c = 0; c < 3; ++c) {
            const std::size_t lo = k + 1 > p ? k + 1 - p : 0;
            const std::size_t hi = k < p ? k : p;
            TAVRILON_UNROLL(32)
            for (std::size_t i = lo; i <= hi; ++i) sum += bs[i][c] * ds[k - i][c];
        }
        bd[k] = sum;
    }

    std::array<double, C>& coefficients = out.coefficients;
    std::size_t count = 2 * p;
    if (!rational) {
        for (std::size_t k = 0; k < count; ++k) coefficients[k] = bd[k];
    } else {
        // (B·D)·W - (B·B)·dW, degree 3p - 1.
        count = 3 * p;
        std::array<double, C> bb;
        TAVRILON_UNROLL(32)
        for (std::size_t k = 0; k <= 2 * p; ++k) {
            double sum = 0.0;
            TAVRILON_UNROLL(32)
            for (std::size_t c = 0; c < 3; ++c) {
                const std::size_t lo = k > p ? k - p : 0;
                const std::size_t hi = k < p ? k : p;
                TAVRILON_UNROLL(32)
                for (std::size_t i = lo; i <= hi; ++i) sum += bs[i][c] * bs[k - i][c];
            }
            bb[k] = sum;
        }
        std::array<double, LARGE_BASIS> ws;
        std::array<double, LARGE_BASIS> dws;
        for (std::size_t j = 0; j <= p; ++j) ws[j] = w[j] * bin_p[j];
        for (std::size_t j = 0; j < p; ++j) dws[j] = (w[j + 1] - w[j]) * bin_q[j];
        TAVRILON_UNROLL(32)
        for (std::size_t k = 0; k < count; ++k) {
            const double first = convolve(k, 2 * p, p + 1, [&](std::size_t i, std::size_t j) { return bd[i] * ws[j]; });
            const double second = convolve(k, 2 * p + 1, p, [&](std::size_t i, std::size_t j) { return bb[i] * dws[j]; });
            coefficients[k] = first - second;
        }
    }
    const auto& bin_n = BINOMIALS.rows[count - 1];
    TAVRILON_UNROLL(32)
    for (std::size_t k = 0; k < count; ++k) coefficients[k] /= bin_n[k];
    out.count = count;
    out.tol = COEFFICIENT_TOLERANCE * scale * scale * weight_max;

    const auto offset = [&](std::size_t i) {
        return magnitude(Vector3D{b[i][0] / w[i], b[i][1] / w[i], b[i][2] / w[i]});
    };
    out.ends.start_distance = offset(0);
    out.ends.end_distance = offset(p);
    out.ends.rising_at_start = coefficients[0] >= -out.tol;
    out.ends.falling_at_end = coefficients[count - 1] <= out.tol;
}

// Brackets the minima of the distance in [t0, t1] and hands each refined
// parameter to `sink`, in the order the bracketing finds them.
template <std::size_t C, class Sink>
void refine_minima(const BSplineCurve3D& curve, const SpanPolynomial<C>& poly, Point3D point, double t0, double t1,
                   Sink&& sink) {
    const Domain domain = curve.bounds();
    const bool periodic = curve.is_periodic();
    bernstein::bracket<C>(
        std::span<const double>(poly.coefficients.data(), poly.count), 0,
        [&](double s, double a, double bnd) {
            const double width = t1 - t0;
            const double start = t0 + s * width;
            double lower = t0 + a * width;
            const double upper = bnd == 1.0 ? t1 : t0 + bnd * width;
            if (lower > upper) lower = upper;
            double t = start;
            if (lower <= upper) {
                t = newton_min_1d([&](double x) { return refine_projection(curve, x, point, upper); }, start,
                                  Bounds1D{lower, upper}, NEWTON_ITERATIONS, NEWTON_TOLERANCE);
            }
            if (periodic) {
                // The domain end becomes the domain start.
                t = periodic_reduce(domain.start, domain.end - domain.start, t);
            }
            sink(t);
        },
        0.0, 1.0, poly.tol);
}

// Scans one span: `on_ends` receives what the span's ends tell, then `sink`
// each refined stationary parameter. Fixed buffers of 24 coefficients for
// degree 7 or less, 80 above.
template <class OnEnds, class Sink>
SpanEnds scan_bezier_span(const BSplineCurve3D& curve, std::span<const HomogeneousPoint> bez, Point3D point,
                          double t0, double t1, OnEnds&& on_ends, Sink&& sink) {
    const auto run = [&](auto& poly, auto degree) {
        projection_polynomial(curve, degree, bez, point, poly);
        on_ends(poly.ends);
        refine_minima(curve, poly, point, t0, t1, sink);
        return poly.ends;
    };
    const std::size_t p = curve.degree();
    if (p < SMALL_BASIS) {
        SpanPolynomial<24> poly;
        switch (p) {
            case 1: return run(poly, std::integral_constant<std::size_t, 1>{});
            case 2: return run(poly, std::integral_constant<std::size_t, 2>{});
            case 3: return run(poly, std::integral_constant<std::size_t, 3>{});
            default: return run(poly, p);
        }
    }
    SpanPolynomial<80> poly;
    return run(poly, p);
}

}  // namespace

const SpanTree& BSplineCurve3D::span_tree() const {
    return span_tree_.get_or_init([this] { return build_span_tree(basis_, poles(), weight_span()); });
}

Jet1D refine_projection(const BSplineCurve3D& curve, double x, Point3D point, double upper) {
    // At the upper bound, evaluate the span to the left of it.
    const double at = x >= upper && !std::isnan(x) && x != -std::numeric_limits<double>::infinity()
                          ? std::nextafter(x, -std::numeric_limits<double>::infinity())
                          : x;
    const CurveJet j = curve.derivatives(at, 2);
    const Vector3D d = j.point - point;
    return {0.5 * squared_magnitude(d), dot(d, j.first), dot(d, j.second) + squared_magnitude(j.first)};
}

SpanEnds scan_span(const BSplineCurve3D& curve, std::span<const HomogeneousPoint> bezier, Point3D point,
                   std::vector<double>& candidates, double t0, double t1) {
    return scan_bezier_span(
        curve, bezier, point, t0, t1, [](const SpanEnds&) {}, [&](double t) { candidates.push_back(t); });
}

SpanEnds scan_span(const BSplineCurve3D& curve, Point3D point, std::vector<double>& candidates, double t0,
                   double t1) {
    std::array<HomogeneousPoint, LARGE_BASIS> bez;
    curve.span_bezier_points(bez, (t0 + t1) * 0.5);
    return scan_span(curve, std::span<const HomogeneousPoint>(bez.data(), curve.degree() + 1), point, candidates,
                     t0, t1);
}

CurveProjection BSplineCurve3D::project_point(Point3D point, const Tolerance& tol) const {
    const SpanTree& tree = span_tree();
    double best_distance = std::numeric_limits<double>::infinity();
    double best_parameter = tree.breaks.front();
    const auto offer = [&](double d, double t) {
        if (best_distance > d) {
            best_distance = d;
            best_parameter = t;
        }
    };
    // Offers in order: the span start, the span end, then the refined
    // parameters as they are found; nothing is buffered.
    tree.boxes.nearest_first(point, [&](std::size_t i) {
        const double t0 = tree.breaks[i];
        const double t1 = tree.breaks[i + 1];
        scan_bezier_span(
            *this, tree.span_bezier(i, degree()), point, t0, t1,
            [&](const SpanEnds& ends) {
                offer(ends.start_distance, t0);
                offer(ends.end_distance, t1);
            },
            [&](double c) { offer(distance(point, eval_point(c)), c); });
        return best_distance;
    });
    // Every distance overflowed: search again from a stand-in.
    if (best_distance == std::numeric_limits<double>::infinity()) {
        if (const std::optional<Point3D> stand_in = far_stand_in(tree.boxes.nodes()[0].box, point)) {
            CurveProjection p = project_point(*stand_in, tol);
            p.distance = tol.report_distance(safe_distance(point, eval_point(p.parameter)));
            return p;
        }
    }
    double t = best_parameter;
    const std::span<const double> flat = basis_.flat();
    if (basis_.is_periodic() && t == flat.back()) t = flat.front();
    return {t, tol.report_distance(safe_distance(point, eval_point(t)))};
}

std::vector<CurveProjection> BSplineCurve3D::project_points(std::span<const Point3D> points,
                                                            const Tolerance& tol) const {
    std::vector<CurveProjection> out;
    out.reserve(points.size());
    for (const Point3D& q : points) out.push_back(project_point(q, tol));
    return out;
}

bool BSplineCurve3D::contains(Point3D point, const Tolerance& tol) const {
    return project_point(point, tol).distance <= tol.confusion;
}

std::vector<CurveProjection> BSplineCurve3D::extrema(Point3D point, const Tolerance& tol) const {
    const Domain domain = bounds();
    const SpanTree& tree = span_tree();
    if (const std::optional<Point3D> stand_in = far_stand_in(tree.boxes.nodes()[0].box, point)) {
        std::vector<CurveProjection> found = extrema(*stand_in, tol);
        for (CurveProjection& p : found) p.distance = tol.report_distance(safe_distance(point, eval_point(p.parameter)));
        std::stable_sort(found.begin(), found.end(), [](const CurveProjection& a, const CurveProjection& b) {
            return total_order_less(a.distance, b.distance);
        });
        return found;
    }
    std::vector<double> candidates{project_point(point, tol).parameter};

    const std::size_t spans = tree.breaks.size() - 1;
    std::vector<SpanEnds> ends;
    ends.reserve(spans);
    for (std::size_t i = 0; i < spans; ++i) {
        ends.push_back(scan_span(*this, tree.span_bezier(i, degree()), point, candidates, tree.breaks[i],
                                 tree.breaks[i + 1]));
    }
    // A break where the distance stops falling and starts rising.
    for (std::size_t i = 1; i < spans; ++i) {
        if (ends[i - 1].falling_at_end && ends[i].rising_at_start) candidates.push_back(tree.breaks[i]);
    }
    if (basis_.is_periodic()) {
        if (ends[spans - 1].falling_at_end && ends[0].rising_at_start) candidates.push_back(domain.start);
    } else {
        candidates.push_back(domain.start);
        candidates.push_back(domain.end);
    }

    // Keep one candidate per curve point.
    std::vector<Point3D> kept;
    std::vector<CurveProjection> out;
    for (double c : candidates) {
        const Point3D q = eval_point(c);
        const bool seen = std::any_of(kept.begin(), kept.end(),
                                      [&](const Point3D& k) { return distance(q, k) <= tol.confusion; });
        if (seen) continue;
        kept.push_back(q);
        out.push_back({c, tol.report_distance(safe_distance(point, q))});
    }
    std::stable_sort(out.begin(), out.end(), [](const CurveProjection& a, const CurveProjection& b) {
        return total_order_less(a.distance, b.distance);
    });
    return out;
}

}  // namespace tavrilon
