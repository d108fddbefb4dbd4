/*
 * Builds B-spline curves from poles, optional weights and knots, and evaluates their points and
 * first two derivatives. The checked factories meet in build, while from_parts checks only counts
 * and from_validated_parts relies on its caller. Poles are stored unweighted: evaluation finds the
 * p + 1 basis values at a parameter, multiplies the weights in and divides by their sum at the
 * end. Open curves of degree 1 to 3 take written-out routines, and other curves go through
 * templates sized by degree.
 */
#include "curves/bspline_curve.hpp"

#include <string>
#include <utility>

#include "internal_failure.hpp"

namespace tavrilon {

namespace {

// Sum of n[k]·P[k] over the first Count poles (k in order), or with weights
// (Σ c_k·P_k)·(1 / Σ c_k), c_k = n[k]·w[k]. Poles and weights are contiguous.
template <std::size_t Count>
inline Point3D combine_contiguous(const Point3D* q, const double* w, const double* n) noexcept {
    // Without weights no division is needed, because the B-spline basis values at a parameter sum
    // to 1.
    if (w == nullptr) {
        double x = n[0] * q[0].x;
        double y = n[0] * q[0].y;
        double z = n[0] * q[0].z;
        for (std::size_t k = 1; k < Count; ++k) {
            x += n[k] * q[k].x;
            y += n[k] * q[k].y;
            z += n[k] * q[k].z;
        }
        return {x, y, z};
    }
    double c = n[0] * w[0];
    double x = c * q[0].x;
    double y = c * q[0].y;
    double z = c * q[0].z;
    double sw = c;
    for (std::size_t k = 1; k < Count; ++k) {
        c = n[k] * w[k];
        x += c * q[k].x;
        y += c * q[k].y;
        z += c * q[k].z;
        sw += c;
    }
    // Dividing by the weighted sum restores a true average. With n = {0.5, 0.5}, w = {1, 3} and x
    // = {0, 4}, c is 0.5 then 1.5, x sums to 6 and sw to 2, giving 3 where equal weights would
    // give 2.
    const double r = 1.0 / sw;
    return {x * r, y * r, z * r};
}

// The same combination over p + 1 poles from `first`, wrapping past the last
// pole on a periodic curve.
inline Point3D combine_wrapped(std::span<const Point3D> poles, std::span<const double> weights, std::size_t first,
                               std::size_t p, bool periodic, const double* n) noexcept {
    const std::size_t count = poles.size();
    const auto index = [&](std::size_t k) {
        const std::size_t i = first + k;
        // With 5 poles, first = 3 and p = 3, a periodic curve reads poles 3, 4, 0, 1. An open
        // curve uses the index unchanged, so first + p must stay below the pole count.
        return periodic && i >= count ? i % count : i;
    };
    if (weights.empty()) {
        const Point3D& q0 = poles[index(0)];
        double x = n[0] * q0.x;
        double y = n[0] * q0.y;
        double z = n[0] * q0.z;
        for (std::size_t k = 1; k <= p; ++k) {
            const Point3D& q = poles[index(k)];
            x += n[k] * q.x;
            y += n[k] * q.y;
            z += n[k] * q.z;
        }
        return {x, y, z};
    }
    std::size_t i = index(0);
    double c = n[0] * weights[i];
    double x = c * poles[i].x;
    double y = c * poles[i].y;
    double z = c * poles[i].z;
    double sw = c;
    for (std::size_t k = 1; k <= p; ++k) {
        i = index(k);
        c = n[k] * weights[i];
        x += c * poles[i].x;
        y += c * poles[i].y;
        z += c * poles[i].z;
        sw += c;
    }
    const double r = 1.0 / sw;
    return {x * r, y * r, z * r};
}

// Open curves of degree 1 to 3: the triangle written out, same operations.
inline Point3D eval_open_1(std::span<const double> k, const Point3D* poles, const double* weights,
                           double u) noexcept {
    const std::size_t s = basis_detail::open_span(k, 1, u);
    const double l1 = u - k[s];
    const double r1 = k[s + 1] - u;
    // r1 + l1 is the span length k[s + 1] - k[s], so the chosen span must not have zero length.
    // For knots 0, 0, 1, 1 and u = 0.25, s is 1, n is {0.75, 0.25} and the poles start at f = 0.
    const double sc = 1.0 / (r1 + l1);
    const double n[2] = {r1 * sc, l1 * sc};
    const std::size_t f = s - 1;
    return combine_contiguous<2>(poles + f, weights ? weights + f : nullptr, n);
}

inline Point3D eval_open_2(std::span<const double> k, const Point3D* poles, const double* weights,
                           double u) noexcept {
    const std::size_t s = basis_detail::open_span(k, 2, u);
    const double l1 = u - k[s];
    const double l2 = u - k[s - 1];
    const double r1 = k[s + 1] - u;
    const double r2 = k[s + 2] - u;
    const double sc = 1.0 / (r1 + l1);
    // a and b are the two degree 1 values, which the next step raises to degree 2. Its divisors
    // are k[s + 1] - k[s - 1] and k[s + 2] - k[s]; both intervals contain the span, so repeated
    // knots at the ends do not make them zero. For knots 0, 0, 0, 1, 1, 1 and u = 0.5, a = b =
    // 0.5, t0 = t1 = 0.5 and n = {0.25, 0.5, 0.25}.
    const double a = r1 * sc;
    const double b = l1 * sc;
    const double t0 = a * (1.0 / (r1 + l2));
    const double t1 = b * (1.0 / (r2 + l1));
    const double n[3] = {r1 * t0, l2 * t0 + r2 * t1, l1 * t1};
    const std::size_t f = s - 2;
    return combine_contiguous<3>(poles + f, weights ? weights + f : nullptr, n);
}

inline Point3D eval_open_3(std::span<const double> k, const Point3D* poles, const double* weights,
                           double u) noexcept {
    const std::size_t s = basis_detail::open_span(k, 3, u);
    const double l1 = u - k[s];
    const double l2 = u - k[s - 1];
    const double l3 = u - k[s - 2];
    const double r1 = k[s + 1] - u;
    const double r2 = k[s + 2] - u;
    const double r3 = k[s + 3] - u;
    const double sc = 1.0 / (r1 + l1);
    const double a = r1 * sc;
    const double b = l1 * sc;
    const double t0 = a * (1.0 / (r1 + l2));
    const double t1 = b * (1.0 / (r2 + l1));
    // q0 to q2 are the degree 2 values, and one more round gives the four cubic ones. Each inner
    // value collects a share from two neighbours: with knots 0 and 1 four times each and u = 0.5,
    // u0, u1, u2 are 0.25, 0.5, 0.25 and n is {0.125, 0.375, 0.375, 0.125}. Multiplying by a
    // reciprocal can round differently from dividing, so rewriting these steps can change the last
    // bits of the result.
    const double q0 = r1 * t0;
    const double q1 = l2 * t0 + r2 * t1;
    const double q2 = l1 * t1;
    const double u0 = q0 * (1.0 / (r1 + l3));
    const double u1 = q1 * (1.0 / (r2 + l2));
    const double u2 = q2 * (1.0 / (r3 + l1));
    const double n[4] = {r1 * u0, l3 * u0 + r2 * u1, l2 * u1 + r3 * u2, l1 * u2};
    const std::size_t f = s - 3;
    return combine_contiguous<4>(poles + f, weights ? weights + f : nullptr, n);
}

// N is the capacity of the stack buffers, not the degree, and must be at least p + 1. span_knots
// has to run first: it supplies the knot differences that the triangle turns into basis values,
// and the index of the first pole they apply to.
template <std::size_t N>
Point3D eval_general(const KnotVector& kv, std::span<const Point3D> poles, std::span<const double> weights,
                     double u) {
    KnotDifferences<N> left;
    KnotDifferences<N> right;
    const std::size_t first = kv.span_knots<N>(u, left, right);
    std::array<double, N> n;
    basis_detail::triangle<N>(kv.degree(), left, right, n);
    return combine_wrapped(poles, weights, first, kv.degree(), kv.is_periodic(), n.data());
}

}  // namespace

std::expected<BSplineCurve3D, BSplineConstructionError> BSplineCurve3D::build(
    std::size_t degree, std::vector<Point3D> poles, std::optional<std::vector<double>> weights,
    std::vector<double> knots, std::vector<std::uint32_t> multiplicities, bool periodic) {
    if (weights) {
        // The count is compared before the values, so a list that is both too short and
        // non-positive reports the count mismatch.
        if (weights->size() != poles.size()) return std::unexpected(BSplineConstructionError::WeightCountMismatch);
        for (double w : *weights) {
            // Zero is refused along with negative weights: evaluation divides by the sum of basis
            // values times weights, which could otherwise vanish.
            if (0.0 >= w) return std::unexpected(BSplineConstructionError::NonPositiveWeight);
        }
    }
    // The pole count is passed so that the knots can be checked against it. It is read while poles
    // still owns its data; the move into the curve happens only after this check succeeds.
    auto basis = KnotVector::make(degree, std::move(knots), std::move(multiplicities), periodic, poles.size());
    if (!basis) return std::unexpected(basis.error());
    return BSplineCurve3D(std::move(*basis), std::move(poles), std::move(weights));
}

std::expected<BSplineCurve3D, BSplineConstructionError> BSplineCurve3D::make(std::size_t degree,
                                                                             std::vector<Point3D> poles,
                                                                             std::vector<double> knots,
                                                                             std::vector<std::uint32_t> multiplicities,
                                                                             bool periodic) {
    return build(degree, std::move(poles), std::nullopt, std::move(knots), std::move(multiplicities), periodic);
}

// Weights are kept even when they are all equal, so such a curve still takes the rational path and
// compares unequal to the same curve built by make.
std::expected<BSplineCurve3D, BSplineConstructionError> BSplineCurve3D::make_rational(
    std::size_t degree, std::vector<Point3D> poles, std::vector<double> weights, std::vector<double> knots,
    std::vector<std::uint32_t> multiplicities, bool periodic) {
    return build(degree, std::move(poles), std::move(weights), std::move(knots), std::move(multiplicities),
                 periodic);
}

// Nothing is checked here: the caller answers for matching counts, positive weights, and a flat
// knot sequence that agrees with knots and multiplicities.
BSplineCurve3D BSplineCurve3D::from_validated_parts(std::size_t degree, std::vector<Point3D> poles,
                                                    std::optional<std::vector<double>> weights,
                                                    std::vector<double> knots,
                                                    std::vector<std::uint32_t> multiplicities,
                                                    std::vector<double> flat, bool periodic) {
    return BSplineCurve3D(
        KnotVector::from_validated(degree, std::move(knots), std::move(multiplicities), std::move(flat), periodic),
        std::move(poles), std::move(weights));
}

// A count mismatch counts as a programming error and throws, instead of returning a construction
// error as build does. Weight values are not examined, so they must already be positive.
BSplineCurve3D BSplineCurve3D::from_parts(KnotVector knots, std::vector<Point3D> poles,
                                          std::optional<std::vector<double>> weights) {
    if (poles.size() != knots.pole_count() || (weights && weights->size() != poles.size())) {
        throw InternalFailure("BSplineCurve3D::from_parts: pole or weight count does not match the knots");
    }
    return BSplineCurve3D(std::move(knots), std::move(poles), std::move(weights));
}

Point3D BSplineCurve3D::eval_point(double u) const noexcept {
    const std::size_t p = basis_.degree();
    const double* w = weights_ ? weights_->data() : nullptr;
    // The written-out routines read p + 1 consecutive poles without wrapping, so periodic curves
    // must skip them whatever their degree. Open curves of degree 4 and above leave the switch and
    // join the general path.
    if (!basis_.is_periodic()) {
        switch (p) {
            case 1: return eval_open_1(basis_.flat(), poles_.data(), w, u);
            case 2: return eval_open_2(basis_.flat(), poles_.data(), w, u);
            case 3: return eval_open_3(basis_.flat(), poles_.data(), w, u);
            default: break;
        }
    }
    // Degree p needs p + 1 basis values, so the small buffers suffice exactly when p is below
    // SMALL_BASIS.
    if (p < SMALL_BASIS) return eval_general<SMALL_BASIS>(basis_, poles_, weight_span(), u);
    return eval_general<LARGE_BASIS>(basis_, poles_, weight_span(), u);
}

// Result i belongs to parameter i. Each parameter is evaluated independently, so they may come
// unsorted or repeated, and an empty list gives an empty result.
std::vector<Point3D> BSplineCurve3D::eval_points(std::span<const double> parameters) const {
    std::vector<Point3D> out;
    out.reserve(parameters.size());
    for (double u : parameters) out.push_back(eval_point(u));
    return out;
}

// Sums the poles against the basis values and their derivatives, taken from one knot window. Order
// is a template argument so that the second-derivative work drops out for Order 1; the second
// derivative is then returned as zero, which means not computed.
template <std::size_t N, unsigned Order>
CurveDerivatives derivatives_sized(const KnotVector& knots, std::span<const Point3D> poles,
                                   std::span<const double> weights, double u) {
    static_assert(Order == 1 || Order == 2);
    const Window<N> win = knots.window<N>(Order, u);
    const std::size_t p = knots.degree();
    const auto& n0 = win.values[0];
    const auto& n1 = win.values[1];
    const auto& n2 = win.values[2];
    Vector3D a{};
    Vector3D a1{};
    Vector3D a2{};
    if (weights.empty()) {
        for (std::size_t k = 0; k <= p; ++k) {
            const Point3D& q = poles[win.pole(k)];
            const Vector3D v{q.x, q.y, q.z};
            a = a + n0[k] * v;
            a1 = a1 + n1[k] * v;
            if constexpr (Order == 2) a2 = a2 + n2[k] * v;
        }
        return {Point3D{a.x, a.y, a.z}, a1, a2};
    }
    double ws = 0.0;
    double ws1 = 0.0;
    double ws2 = 0.0;
    for (std::size_t k = 0; k <= p; ++k) {
        const std::size_t i = win.pole(k);
        const Vector3D v{poles[i].x, poles[i].y, poles[i].z};
        const double w = weights[i];
        a = a + (n0[k] * w) * v;
        a1 = a1 + (n1[k] * w) * v;
        ws += n0[k] * w;
        ws1 += n1[k] * w;
        if constexpr (Order == 2) {
            a2 = a2 + (n2[k] * w) * v;
            ws2 += n2[k] * w;
        }
    }
    const double r = 1.0 / ws;
    const Vector3D c = a * r;
    // With C = A / W, the product rule on A = C·W gives C' = (A' - C·W') / W and C'' = (A'' -
    // 2·C'·W' - C·W'') / W, so c1 must be ready before c2. For A = 6, W = 2, A' = 5, W' = 1, A'' =
    // 4 and W'' = 0, C is 3, C' is (5 - 3) / 2 = 1 and C'' is (4 - 2) / 2 = 1.
    const Vector3D c1 = (a1 - (a * r) * ws1) * r;
    Vector3D c2{};
    if constexpr (Order == 2) c2 = ((a2 - c1 * (ws1 + ws1)) - (a * r) * ws2) * r;
    return {Point3D{c.x, c.y, c.z}, c1, c2};
}

// The template body lives in this source file, so code elsewhere can link only to the four
// combinations instantiated here; another size or order needs its own line.
template CurveDerivatives derivatives_sized<SMALL_BASIS, 1>(const KnotVector&, std::span<const Point3D>,
                                                            std::span<const double>, double);
template CurveDerivatives derivatives_sized<SMALL_BASIS, 2>(const KnotVector&, std::span<const Point3D>,
                                                            std::span<const double>, double);
template CurveDerivatives derivatives_sized<LARGE_BASIS, 1>(const KnotVector&, std::span<const Point3D>,
                                                            std::span<const double>, double);
template CurveDerivatives derivatives_sized<LARGE_BASIS, 2>(const KnotVector&, std::span<const Point3D>,
                                                            std::span<const double>, double);

// Turns the runtime order and degree into template arguments. The order is the highest one wanted:
// 1 leaves the second derivative zero, 2 fills both, and any other value, 0 included, throws.
CurveDerivatives BSplineCurve3D::derivatives(double u, std::uint32_t highest_order) const {
    const bool small = basis_.degree() < SMALL_BASIS;
    if (highest_order == 1) {
        return small ? derivatives_sized<SMALL_BASIS, 1>(basis_, poles_, weight_span(), u)
                     : derivatives_sized<LARGE_BASIS, 1>(basis_, poles_, weight_span(), u);
    }
    if (highest_order == 2) {
        return small ? derivatives_sized<SMALL_BASIS, 2>(basis_, poles_, weight_span(), u)
                     : derivatives_sized<LARGE_BASIS, 2>(basis_, poles_, weight_span(), u);
    }
    throw InternalFailure("derivatives: highest order " + std::to_string(highest_order) + " is not 1 or 2");
}

Vector3D BSplineCurve3D::eval_derivative(double u, std::uint32_t order) const {
    // Orders are rejected here, before derivatives is called, so that the message names this
    // method.
    if (order == 0) throw InternalFailure("eval_derivative: order must be >= 1 (use eval_point for order 0)");
    if (order > 2) {
        throw InternalFailure("eval_derivative: order " + std::to_string(order) +
                              " is not supported (only first and second derivatives are supported)");
    }
    const CurveDerivatives d = derivatives(u, order);
    return order == 1 ? d.first : d.second;
}

// Moving the poles alone is enough for an affine transform, because each curve point is a
// combination of poles whose coefficients sum to 1. Knots and weights carry over, so the parameter
// u still reaches the image of the same point.
BSplineCurve3D BSplineCurve3D::transformed(const Transform& transform) const {
    std::vector<Point3D> poles;
    poles.reserve(poles_.size());
    for (const Point3D& q : poles_) poles.push_back(transform.apply_point(q));
    return BSplineCurve3D(basis_, std::move(poles), weights_);
}

void BSplineCurve3D::span_bezier_points(std::span<HomogeneousPoint> out, double u) const {
    span_bezier(basis_, poles_, weight_span(), out, u);
}

// Compares the stored data exactly, with no tolerance, not the shapes: two curves that trace the
// same path with different knots or poles are unequal. A NaN weight makes a curve unequal even to
// itself.
bool operator==(const BSplineCurve3D& a, const BSplineCurve3D& b) noexcept {
    if (!(a.basis_ == b.basis_) || a.poles_.size() != b.poles_.size()) return false;
    for (std::size_t i = 0; i < a.poles_.size(); ++i) {
        if (!(a.poles_[i] == b.poles_[i])) return false;
    }
    // A curve without weights differs from one whose weights are all 1. Once both sides agree on
    // having weights, testing one of them is enough.
    if (a.weights_.has_value() != b.weights_.has_value()) return false;
    if (!a.weights_) return true;
    if (a.weights_->size() != b.weights_->size()) return false;
    for (std::size_t i = 0; i < a.weights_->size(); ++i) {
        if (!((*a.weights_)[i] == (*b.weights_)[i])) return false;
    }
    return true;
}

}  // namespace tavrilon
