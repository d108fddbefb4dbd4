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

#include "curves/bspline_curve.hpp"
#include "fp.hpp"
#include "math/bernstein_bracket.hpp"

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
// Row m fills entries 0 to m and leaves the rest zero. Row 4 runs 1, 1·4/1 = 4, 4·3/2 = 6, 6·2/3 =
// 4, 4·1/4 = 1.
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

// Evaluates half the squared distance from the curve to the point at x, with its first and second
// derivatives, which is what the Newton step needs. N is the basis window size and must hold
// degree + 1 values.
template <std::size_t N>
Jet1D refine_sized(const BSplineCurve3D& curve, double x, Point3D point, double upper) {
    // At the upper bound, evaluate the span to the left of it.
    const double at = x >= upper && !std::isnan(x) && x != -std::numeric_limits<double>::infinity()
                          ? std::nextafter(x, -std::numeric_limits<double>::infinity())
                          : x;
    // The window carries the basis values and two derivatives at the shifted parameter. Without
    // the shift, x equal to a break would take its derivatives from the next span, and Newton
    // would see a jump at the end of its bracket.
    const Window<N> win = curve.knot_vector().window<N>(2, at);
    const std::size_t p = curve.degree();
    const std::span<const Point3D> poles = curve.poles();
    const auto& n0 = win.values[0];
    const auto& n1 = win.values[1];
    const auto& n2 = win.values[2];
    Vector3D c{};
    Vector3D c1{};
    Vector3D c2{};
    if (!curve.weights()) {
        for (std::size_t k = 0; k <= p; ++k) {
            const Point3D& q = poles[win.pole(k)];
            const Vector3D v{q.x, q.y, q.z};
            c = c + n0[k] * v;
            c1 = c1 + n1[k] * v;
            c2 = c2 + n2[k] * v;
        }
    } else {
        const std::vector<double>& weights = *curve.weights();
        Vector3D a{};
        Vector3D a1{};
        Vector3D a2{};
        double w = 0.0;
        double w1 = 0.0;
        double w2 = 0.0;
        for (std::size_t k = 0; k <= p; ++k) {
            const std::size_t i = win.pole(k);
            const double wk = weights[i];
            const Vector3D h{wk * poles[i].x, wk * poles[i].y, wk * poles[i].z};
            a = a + n0[k] * h;
            a1 = a1 + n1[k] * h;
            a2 = a2 + n2[k] * h;
            w += n0[k] * wk;
            w1 += n1[k] * wk;
            w2 += n2[k] * wk;
        }
        // Quotient rule for C = A/w, solved one order at a time: C' = (A' - w'·C)/w, then C'' =
        // (A'' - 2w'·C' - w''·C)/w. Each line uses the result before it, so the order is fixed.
        c = Vector3D{a.x / w, a.y / w, a.z / w};
        const Vector3D t1 = a1 - w1 * c;
        c1 = Vector3D{t1.x / w, t1.y / w, t1.z / w};
        const Vector3D t2 = (a2 - (2.0 * w1) * c1) - w2 * c;
        c2 = Vector3D{t2.x / w, t2.y / w, t2.z / w};
    }
    const Vector3D d = c - Vector3D{point.x, point.y, point.z};
    // With d = C - P the three values are f = d·d/2, f' = d·C' and f'' = d·C'' + C'·C'.
    return {0.5 * squared_magnitude(d), dot(d, c1), dot(d, c2) + squared_magnitude(c1)};
}

// Scans the span [t0, t1] whose homogeneous Bezier points are `bez`.
template <std::size_t C>
SpanEnds scan_span_sized(const BSplineCurve3D& curve, std::span<const HomogeneousPoint> bez, Point3D point,
                         std::vector<double>& candidates, double t0, double t1) {
    // Builds the Bernstein coefficients of the distance derivative on one span, appends each
    // refined minimum to candidates, and returns what happens at the two ends. It never clears
    // candidates, so callers can gather several spans in one list.
    const std::size_t p = curve.degree();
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
            // Measures the terms before they are subtracted, because rounding error follows their
            // size and not that of the difference. With weight 1, a coordinate of 1000 and a point
            // at 999, b is 1 but scale becomes 1999.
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
    // Plain differences leave out the constant degree factor of a Bezier derivative. It is
    // positive and common to the whole polynomial, so the signs and roots stay where they are.
    for (std::size_t i = 0; i < p; ++i) {
        for (std::size_t c = 0; c < 3; ++c) ds[i][c] = (b[i + 1][c] - b[i][c]) * bin_q[i];
    }

    // Products as convolutions, each coefficient summed in a register: the
    // coordinates in order, within each the first factor's index ascending.
    const auto convolve = [](std::size_t k, std::size_t len_a, std::size_t len_b, const auto& term) {
        // The limits keep both i and k - i inside their factors, and the test comes before the
        // subtraction because the indices are unsigned. For lengths 6 and 4 with k = 7, i runs
        // from 4 to 5, giving the pairs (4, 3) and (5, 2).
        const std::size_t lo = k + 1 > len_b ? k + 1 - len_b : 0;
        const std::size_t hi = k < len_a - 1 ? k : len_a - 1;
        double sum = 0.0;
        for (std::size_t i = lo; i <= hi; ++i) sum += term(i, k - i);
        return sum;
    };

    // B·D, degree 2p - 1.
    std::array<double, C> bd;
    for (std::size_t k = 0; k < 2 * p; ++k) {
        double sum = 0.0;
        for (std::size_t c = 0; c < 3; ++c) {
            // Here the first factor has p + 1 entries and the second has p. For a cubic, k = 5
            // leaves the single product bs[3]·ds[2].
            const std::size_t lo = k + 1 > p ? k + 1 - p : 0;
            const std::size_t hi = k < p ? k : p;
            for (std::size_t i = lo; i <= hi; ++i) sum += bs[i][c] * ds[k - i][c];
        }
        bd[k] = sum;
    }

    std::array<double, C> coefficients;
    std::size_t count = 2 * p;
    // With constant weights, B·D alone has the sign of the derivative. Otherwise C - P = B/W, and
    // differentiating gives (B·B')·W - (B·B)·W' over W³; the positive W³ is dropped, which leaves
    // a polynomial with 3p coefficients.
    if (!rational) {
        for (std::size_t k = 0; k < count; ++k) coefficients[k] = bd[k];
    } else {
        // (B·D)·W - (B·B)·dW, degree 3p - 1.
        count = 3 * p;
        std::array<double, C> bb;
        for (std::size_t k = 0; k <= 2 * p; ++k) {
            double sum = 0.0;
            for (std::size_t c = 0; c < 3; ++c) {
                const std::size_t lo = k > p ? k - p : 0;
                const std::size_t hi = k < p ? k : p;
                for (std::size_t i = lo; i <= hi; ++i) sum += bs[i][c] * bs[k - i][c];
            }
            bb[k] = sum;
        }
        std::array<double, LARGE_BASIS> ws;
        std::array<double, LARGE_BASIS> dws;
        for (std::size_t j = 0; j <= p; ++j) ws[j] = w[j] * bin_p[j];
        for (std::size_t j = 0; j < p; ++j) dws[j] = (w[j + 1] - w[j]) * bin_q[j];
        for (std::size_t k = 0; k < count; ++k) {
            const double first = convolve(k, 2 * p, p + 1, [&](std::size_t i, std::size_t j) { return bd[i] * ws[j]; });
            const double second = convolve(k, 2 * p + 1, p, [&](std::size_t i, std::size_t j) { return bb[i] * dws[j]; });
            coefficients[k] = first - second;
        }
    }
    const auto& bin_n = BINOMIALS.rows[count - 1];
    // Dividing by the binomials of the product's own degree, count - 1, undoes the scaling and
    // gives true Bernstein coefficients, the form the sign tests and the tolerance below refer to.
    for (std::size_t k = 0; k < count; ++k) coefficients[k] /= bin_n[k];

    // The polynomial is quadratic in the coordinates and carries one more weight factor in the
    // rational case, so the tolerance grows in the same way and does not depend on the model's
    // units.
    const double tol = COEFFICIENT_TOLERANCE * scale * scale * weight_max;
    const Domain domain = curve.bounds();
    const bool periodic = curve.is_periodic();
    bernstein::bracket<C>(
        std::span<const double>(coefficients.data(), count), 0,
        [&](double s, double a, double bnd) {
            const double width = t1 - t0;
            const double start = t0 + s * width;
            double lower = t0 + a * width;
            // A bound of 1 maps to t1 itself, since t0 + (t1 - t0) can round to a neighbouring
            // value. refine_projection compares x with this bound to stay on the left side of the
            // break.
            const double upper = bnd == 1.0 ? t1 : t0 + bnd * width;
            if (lower > upper) lower = upper;
            double t = start;
            // The clamp above has already repaired an inverted bracket, so this test fails only if
            // a bound is NaN. The starting value is then kept without refinement.
            if (lower <= upper) {
                t = newton_min_1d([&](double x) { return curve.refine_projection(x, point, upper); }, start,
                                  Bounds1D{lower, upper}, NEWTON_ITERATIONS, NEWTON_TOLERANCE);
            }
            if (periodic) {
                // The domain end becomes the domain start.
                const double period = domain.end - domain.start;
                // fmod takes the sign of its first argument, so a negative remainder needs one
                // period added. On the domain [0, 4], 5 becomes 1, 4 becomes 0 and -1 becomes 3.
                const double r = std::fmod(t - domain.start, period);
                t = r < 0.0 ? domain.start + r + std::abs(period) : domain.start + r;
            }
            candidates.push_back(t);
        },
        0.0, 1.0, tol);

    // A Bezier piece passes through its first and last points, so both end distances come from the
    // shifted coefficients without evaluating the curve. The division needs nonzero end weights.
    const auto offset = [&](std::size_t i) {
        return magnitude(Vector3D{b[i][0] / w[i], b[i][1] / w[i], b[i][2] / w[i]});
    };
    SpanEnds ends;
    ends.start_distance = offset(0);
    ends.end_distance = offset(p);
    // The first and last Bernstein coefficients are the polynomial's values at the span ends. One
    // within tol of zero counts as rising at the start and as falling at the end, so a flat end is
    // not lost.
    ends.rising_at_start = coefficients[0] >= -tol;
    ends.falling_at_end = coefficients[count - 1] <= tol;
    return ends;
}

SpanEnds scan_bezier_span(const BSplineCurve3D& curve, std::span<const HomogeneousPoint> bez, Point3D point,
                          std::vector<double>& candidates, double t0, double t1) {
    // The capacity must cover 3p coefficients for a rational curve. Degree 25 needs 75, which fits
    // in the 80 used for large degrees.
    if (curve.degree() < SMALL_BASIS) return scan_span_sized<24>(curve, bez, point, candidates, t0, t1);
    return scan_span_sized<80>(curve, bez, point, candidates, t0, t1);
}

}  // namespace

// The tree is built on demand from the basis, poles and weights and held in span_tree_, so
// projections on the same curve share the span boxes and Bezier points.
const SpanTree& BSplineCurve3D::span_tree() const {
    return span_tree_.get_or_init([this] { return build_span_tree(basis_, poles_, weight_span()); });
}

Jet1D BSplineCurve3D::refine_projection(double x, Point3D point, double upper) const {
    if (degree() < SMALL_BASIS) return refine_sized<SMALL_BASIS>(*this, x, point, upper);
    return refine_sized<LARGE_BASIS>(*this, x, point, upper);
}

SpanEnds BSplineCurve3D::scan_span(Point3D point, std::vector<double>& candidates, double t0, double t1) const {
    std::array<HomogeneousPoint, LARGE_BASIS> bez;
    // The midpoint picks out one span, whereas a break would belong to two. Only the first degree
    // + 1 entries of bez are passed on.
    span_bezier_points(bez, (t0 + t1) * 0.5);
    return scan_bezier_span(*this, std::span<const HomogeneousPoint>(bez.data(), degree() + 1), point, candidates,
                            t0, t1);
}

CurveProjection BSplineCurve3D::project_point(Point3D point, const Tolerance& tol) const {
    const SpanTree& tree = span_tree();
    double best_distance = std::numeric_limits<double>::infinity();
    double best_parameter = tree.breaks.front();
    std::vector<double> candidates;
    candidates.reserve(8);
    const auto offer = [&](double d, double t) {
        // The strict comparison lets the first of two equal distances win, so a break shared by
        // two spans keeps the parameter found first. A NaN distance never replaces the best one.
        if (best_distance > d) {
            best_distance = d;
            best_parameter = t;
        }
    };
    tree.boxes.nearest_first(point, [&](std::size_t i) {
        const double t0 = tree.breaks[i];
        const double t1 = tree.breaks[i + 1];
        candidates.clear();
        const SpanEnds ends = scan_bezier_span(*this, tree.span_bezier(i, degree()), point, candidates, t0, t1);
        // Span ends are offered as well because the nearest point can be a corner or an open end,
        // where the derivative has no sign change inside the span.
        offer(ends.start_distance, t0);
        offer(ends.end_distance, t1);
        for (double c : candidates) offer(distance(point, eval_point(c)), c);
        return best_distance;
    });
    double t = best_parameter;
    const std::span<const double> flat = basis_.flat();
    // A periodic curve has one point at both domain ends, so the end is reported as the start. The
    // distance is then computed afresh, so it belongs to the parameter returned.
    if (basis_.is_periodic() && t == flat.back()) t = flat.front();
    return {t, tol.report_distance(distance(point, eval_point(t)))};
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
    // The global nearest point goes in first, so when duplicates are dropped below its parameter
    // is the one that stays.
    std::vector<double> candidates{project_point(point, tol).parameter};

    const std::size_t spans = tree.breaks.size() - 1;
    std::vector<SpanEnds> ends;
    ends.reserve(spans);
    for (std::size_t i = 0; i < spans; ++i) {
        ends.push_back(scan_bezier_span(*this, tree.span_bezier(i, degree()), point, candidates, tree.breaks[i],
                                        tree.breaks[i + 1]));
    }
    // A break where the distance stops falling and starts rising.
    for (std::size_t i = 1; i < spans; ++i) {
        if (ends[i - 1].falling_at_end && ends[i].rising_at_start) candidates.push_back(tree.breaks[i]);
    }
    // On a periodic curve the last span meets the first, so the seam gets the same test as an
    // inner break. On other curves both ends are added without a test.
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
        // Candidates are compared by position, not by parameter, so a curve whose two ends
        // coincide reports that point once, under the parameter that came first.
        const bool seen = std::any_of(kept.begin(), kept.end(),
                                      [&](const Point3D& k) { return distance(q, k) <= tol.confusion; });
        if (seen) continue;
        kept.push_back(q);
        out.push_back({c, tol.report_distance(distance(point, q))});
    }
    std::stable_sort(out.begin(), out.end(), [](const CurveProjection& a, const CurveProjection& b) {
        return total_order_less(a.distance, b.distance);
    });
    return out;
}

}  // namespace tavrilon
