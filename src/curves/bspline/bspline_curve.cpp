/*
 * Builds space B-spline curves from checked or already matching data, evaluates points and first
 * and second derivatives, and copies, maps and compares curves. An evaluation first brings the
 * parameter into the domain while finding its knot span, then computes the basis values there, and
 * last combines degree + 1 poles, with their weights if there are any. Open curves of degree 1 to
 * 3 run code whose degree is fixed at compile time; the others use buffers of SMALL_BASIS or
 * LARGE_BASIS entries. Span and adjusted parameter belong together, so the search has to run
 * before the parameter is used.
 */
#include "curves/bspline/bspline_curve.hpp"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>

#include "bspline/degree_loop.hpp"
#include "bspline/span_bezier.hpp"
#include "values/internal_failure.hpp"
#include "values/platform.hpp"

namespace tavrilon {

namespace {

// body(std::integral_constant<std::size_t, P>{}) for a degree P the caller has
// checked to be 1 .. 3: the open low-degree evaluators are written out for it.
template <class Body>
TAVRILON_FORCE_INLINE decltype(auto) with_low_degree(std::size_t degree, Body&& body) {
    using Result = std::invoke_result_t<Body&, std::integral_constant<std::size_t, 1>>;
    return basis::with_degree<3>(degree, [&](auto d) TAVRILON_LAMBDA_INLINE -> Result {
        // A count of 0 is the dispatcher's branch for a degree outside the fixed ones. The
        // caller's check keeps it from being reached; a degree of 0 or 4 here would be undefined
        // behaviour. Result is taken from degree 1 so that this branch, which returns nothing,
        // still has a type.
        if constexpr (basis::fixed_count<decltype(d)> == 0) {
            std::unreachable();
        } else {
            return body(d);
        }
    });
}

// Pole indices of an open span: contiguous from the first.
struct Contiguous {
    std::size_t first;
    std::size_t operator()(std::size_t k) const noexcept { return first + k; }
};

// Pole indices of any span, wrapped on a periodic curve.
struct Wrapped {
    std::size_t first;
    std::size_t count;
    bool periodic;
    // With 5 poles on a periodic curve and first = 3, k = 0 to 3 picks the poles 3, 4, 0 and 1.
    std::size_t operator()(std::size_t k) const noexcept { return wrap_pole(first + k, count, periodic); }
};

// Two parameters evaluated side by side: each lane does exactly the scalar
// operations, two at a time.
using Pair = platform::F64x2;

// Open curves of degree 1 to 3 on the span with knot index s.
template <std::size_t P>
inline Point3D eval_open(std::span<const double> k, std::size_t s, const Point3D* poles, const double* weights,
                         double u) noexcept {
    // The offset j may be negative, because the basis also needs knots to the left of s (a cubic
    // goes back to s - 2). The sum is therefore formed in signed arithmetic before it becomes an
    // index.
    const auto knot = [&](std::ptrdiff_t j) { return k[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(s) + j)]; };
    const std::array<double, P + 1> n = basis::fixed_basis<P>(u, knot);
    constexpr std::integral_constant<std::size_t, P + 1> count{};
    // Span s is shaped by the poles s - P to s: a cubic on span 5 uses poles 2 to 5. This needs s
    // >= P, or the unsigned subtraction wraps round.
    return combine_point(n.data(), count, poles, weights, Contiguous{s - P});
}

// Two points of an open curve of degree 1 to 3, spans s0 and s1.
template <std::size_t P>
inline void eval_open_pair(std::span<const double> k, std::size_t s0, std::size_t s1, const Point3D* poles,
                           const double* weights, double u0, double u1, Point3D* out) noexcept {
    // Lane 0 reads around s0 and lane 1 around s1, so the two spans may be equal, far apart or in
    // descending order.
    const auto knot = [&](std::ptrdiff_t j) {
        return Pair{k[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(s0) + j)],
                    k[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(s1) + j)]};
    };
    const std::array<Pair, P + 1> n = basis::fixed_basis<P>(Pair{u0, u1}, knot);
    std::array<double, P + 1> n0;
    std::array<double, P + 1> n1;
    // The lanes are taken apart here because each point has its own run of poles; from here on
    // both go through the same scalar combination as in eval_open.
    for (std::size_t i = 0; i <= P; ++i) {
        n0[i] = n[i][0];
        n1[i] = n[i][1];
    }
    constexpr std::integral_constant<std::size_t, P + 1> count{};
    out[0] = combine_point(n0.data(), count, poles, weights, Contiguous{s0 - P});
    out[1] = combine_point(n1.data(), count, poles, weights, Contiguous{s1 - P});
}

// N is the buffer capacity and must be at least degree + 1. span_knots_at fills the knot
// differences around u and gives the first pole index; triangle turns the differences into basis
// values. The entries of n past degree + 1 are not read, as the count passed on stops there.
template <std::size_t N>
Point3D eval_general(const KnotVector& kv, std::size_t span, std::span<const Point3D> poles, const double* weights,
                     double u) {
    KnotDifferences<N> left;
    KnotDifferences<N> right;
    const std::size_t first = kv.span_knots_at<N>(span, u, left, right);
    std::array<double, N> n;
    basis::triangle(kv.degree(), left, right, n);
    return combine_point(n.data(), kv.degree() + 1, poles.data(), weights,
                         Wrapped{first, poles.size(), kv.is_periodic()});
}

// Open curves of degree P up to 3: the general window and combination with
// the degree fixed at compile time, so every loop unrolls; same operations.
template <std::size_t P, unsigned Order>
CurveJet derivatives_open_on(std::span<const double> k, std::size_t s, const Point3D* poles, const double* weights,
                             double u) noexcept {
    KnotDifferences<SMALL_BASIS> left;
    KnotDifferences<SMALL_BASIS> right;
    // left[j] is the distance from u back to the j-th knot on its left, right[j] the distance on
    // to the j-th knot on its right; entry 0 stays unused. For P = 2, knots 0 0 0 1 2 2 2, s = 3
    // and u = 1.5, left[1] = 0.5, left[2] = 1.5, right[1] = 0.5 and right[2] = 0.5.
    for (std::size_t j = 1; j <= P; ++j) {
        left[j] = u - k[s + 1 - j];
        right[j] = k[s + j] - u;
    }
    // Only entries 0 .. P of rows 0 .. Order are written, and only they are read.
    BasisRows<SMALL_BASIS> values;
    basis::window_rows<SMALL_BASIS>(std::integral_constant<std::size_t, P>{}, Order, left, right, values);
    const auto rows = [&values](std::size_t d, std::size_t j) { return values[d][j]; };
    // A plain count keeps the loop over the poles: with two or three rows
    // GCC schedules it better than the written-out form.
    const std::size_t count = P + 1;
    // With weights, the accumulated rows are derivatives of the homogeneous curve, and the
    // quotient rule turns them into those of the curve in space. The flag tells it whether there
    // is a weight to divide by.
    return quotient_rule<Order + 1>(accumulate_poles<Order + 1>(rows, count, poles, weights, Contiguous{s - P}),
                                    weights != nullptr);
}

// The same on the span the search finds (which clamps u first).
template <std::size_t P, unsigned Order>
CurveJet derivatives_open(std::span<const double> k, const Point3D* poles, const double* weights, double u) noexcept {
    const std::size_t s = basis::open_span(k, P, u);
    return derivatives_open_on<P, Order>(k, s, poles, weights, u);
}

template <unsigned Order>
CurveJet derivatives_of(const KnotVector& kv, std::span<const Point3D> poles, std::span<const double> weights,
                        double u) {
    if (!kv.is_periodic() && kv.degree() <= 3) {
        // A null pointer is how the evaluators below recognize a curve without weights; data() of
        // an empty span need not be null, so the case is decided here.
        const double* w = weights.empty() ? nullptr : weights.data();
        return with_low_degree(kv.degree(), [&](auto degree) TAVRILON_LAMBDA_INLINE {
            constexpr std::size_t P = decltype(degree)::value;
            return derivatives_open<P, Order>(kv.flat(), poles.data(), w, u);
        });
    }
    // The comparison is strict because a degree p needs p + 1 entries: degree 7 just fits into 8.
    return kv.degree() < SMALL_BASIS ? derivatives_sized<SMALL_BASIS, Order>(kv, poles, weights, u)
                                     : derivatives_sized<LARGE_BASIS, Order>(kv, poles, weights, u);
}

// The span search of eval_point for a run of parameters: while they ascend,
// the span is found by stepping forward from the previous one; otherwise it is
// searched afresh. Gives the span and the clamped or wrapped parameter that
// eval_point's search gives.
class SpanWalker {
public:
    // The walker views the knots of kv, which must outlive it. raw_ starts at the lowest allowed
    // index, so an ascending run begins by walking from the left end.
    explicit SpanWalker(const KnotVector& kv) noexcept
        : k_(kv.flat()),
          p_(kv.degree()),
          n_(kv.pole_count()),
          periodic_(kv.is_periodic()),
          low_(periodic_ ? 0 : p_),
          raw_(low_) {}

    // Changes u in place to the clamped or wrapped value; the caller must evaluate with that
    // value, not with the original one. raw_ carries over between calls, so the order of the calls
    // affects the cost but not the span found.
    std::size_t locate(double& u) noexcept {
        if (periodic_) {
            u = periodic_wrap(k_.front(), k_.back(), u);
        } else {
            // The domain of an open curve runs from knot p to knot n, which differ from the first
            // and last knots when the curve is not clamped. A NaN fails both comparisons and stays
            // as it is; the negated test further down then sends it to the fresh search.
            const double lo = k_[p_];
            const double hi = k_[n_];
            u = u < lo ? lo : u;
            u = hi < u ? hi : u;
        }
        // The last knot in [low, n - 1] at or below u.
        if (!(k_[raw_] <= u)) {
            raw_ = basis::last_at_or_below(k_, low_, n_ - low_, u);
        } else {
            // At most four steps are taken one by one; when a fifth is due, the search covers the
            // rest, starting from the index already reached. The bound raw_ + 1 < n_ keeps the
            // domain end in the last span: for degree 2 and knots 0 0 0 1 2 2 2, u = 2 stops at
            // index 3, the span from 1 to 2.
            int steps = 0;
            while (raw_ + 1 < n_ && k_[raw_ + 1] <= u) {
                if (++steps > 4) {
                    raw_ = basis::last_at_or_below(k_, raw_, n_ - raw_, u);
                    break;
                }
                ++raw_;
            }
        }
        if (periodic_) return raw_;
        // At the domain end, step left over empty spans.
        std::size_t s = raw_;
        // An empty span can be hit where knots repeat at the domain end. For degree 2 and knots 0
        // 1 2 3 4 4 5 6 the domain is 2 to 4; u = 4 gives raw_ = 4, whose span has no length, and
        // s steps back to 3. The step is made on a copy, so the next call still walks on from the
        // plain search result.
        if (n_ - p_ >= 2) {
            while (s > p_ && k_[s] >= k_[s + 1]) --s;
        }
        return s;
    }

private:
    std::span<const double> k_;
    std::size_t p_;
    std::size_t n_;
    bool periodic_;
    // The lowest index the search may give: 0 when periodic, otherwise the degree, where the
    // domain of an open curve starts.
    std::size_t low_;
    // The span index found by the last call, before any step back over empty spans; between low_
    // and n_ - 1.
    std::size_t raw_;
};

}  // namespace

std::expected<BSplineCurve3D, BSplineConstructionError> BSplineCurve3D::make(
    std::size_t degree, std::vector<Point3D> poles, std::optional<std::vector<double>> weights,
    std::vector<double> knots, std::vector<std::uint32_t> multiplicities, bool periodic) {
    if (weights) {
        if (weights->size() != poles.size()) return std::unexpected(BSplineConstructionError::WeightCountMismatch);
        for (double w : *weights) {
            // Zero and negative weights are refused. A NaN fails the comparison and so is
            // accepted.
            if (0.0 >= w) return std::unexpected(BSplineConstructionError::NonPositiveWeight);
        }
    }
    // The pole count goes along so that the knot vector is checked against it; after this,
    // from_parts finds matching counts and does not throw for a mismatch.
    auto basis = KnotVector::make(degree, std::move(knots), std::move(multiplicities), periodic, poles.size());
    if (!basis) return std::unexpected(basis.error());
    return from_parts(*basis, poles, weights);
}

std::expected<BSplineCurve3D, BSplineConstructionError> BSplineCurve3D::make(std::size_t degree,
                                                                             std::vector<Point3D> poles,
                                                                             std::vector<double> knots,
                                                                             std::vector<std::uint32_t> multiplicities,
                                                                             bool periodic) {
    // Passing nullopt differs from passing an empty list, which would be compared with the pole
    // count and refused as a mismatch.
    return make(degree, std::move(poles), std::nullopt, std::move(knots), std::move(multiplicities), periodic);
}

BSplineCurve3D BSplineCurve3D::from_parts(const KnotVector& knots, std::span<const Point3D> poles,
                                          std::optional<std::span<const double>> weights) {
    if (poles.size() != knots.pole_count() || (weights && weights->size() != poles.size())) {
        throw InternalFailure("BSplineCurve3D::from_parts: pole or weight count does not match the knots");
    }
    const std::span<const double> flat = knots.flat();
    // One block is sized for all the data and filled before the constructor runs. The constructor
    // makes the curve's knot vector view the block's own flat knots, so the caller's need not stay
    // alive for it.
    ShapeBlock block(flat.size(), poles.size(), weights.has_value());
    std::copy(flat.begin(), flat.end(), block.knots().begin());
    std::copy(poles.begin(), poles.end(), block.poles().begin());
    if (weights) std::copy(weights->begin(), weights->end(), block.weights().begin());
    return BSplineCurve3D(std::move(block), knots);
}

BSplineCurve3D BSplineCurve3D::from_block(std::size_t degree, ShapeBlock block, bool periodic) {
    BSplineCurve3D c(std::move(block), degree, periodic);
    // The pole count follows from degree and flat knots, so it is known only once the knot vector
    // exists: an open cubic with 10 flat knots needs 6 poles.
    if (c.basis_.pole_count() != c.block_.poles().size()) {
        throw InternalFailure("BSplineCurve3D::from_block: pole count does not match the knots");
    }
    return c;
}

BSplineCurve3D BSplineCurve3D::from_block(ShapeBlock block, const KnotVector& like) {
    if (block.poles().size() != like.pole_count()) {
        throw InternalFailure("BSplineCurve3D::from_block: pole count does not match the knots");
    }
    return BSplineCurve3D(std::move(block), like);
}

// block_ is initialized first, and basis_ is then pointed at the knots of the new block. Keeping
// the view of other's knots would leave it dangling once other is gone.
BSplineCurve3D::BSplineCurve3D(const BSplineCurve3D& other)
    : block_(other.block_), basis_(other.basis_.viewing(block_.knots())), span_tree_(other.span_tree_) {}

BSplineCurve3D& BSplineCurve3D::operator=(const BSplineCurve3D& other) {
    // The copy is made in full before anything is assigned, so if it throws, this curve is
    // unchanged. Assigning the temporary picks the move assignment, so there is no recursion.
    if (this != &other) *this = BSplineCurve3D(other);
    return *this;
}

// Neither searches nor clamps: u must be the value the search left behind, and span the one found
// for it.
Point3D BSplineCurve3D::eval_on_span(std::size_t span, double u) const noexcept {
    const std::size_t p = basis_.degree();
    const double* w = weight_data();
    if (!basis_.is_periodic() && p <= 3) {
        return with_low_degree(p, [&](auto degree) TAVRILON_LAMBDA_INLINE {
            constexpr std::size_t P = decltype(degree)::value;
            return eval_open<P>(basis_.flat(), span, poles().data(), w, u);
        });
    }
    if (p < SMALL_BASIS) return eval_general<SMALL_BASIS>(basis_, span, poles(), w, u);
    return eval_general<LARGE_BASIS>(basis_, span, poles(), w, u);
}

Point3D BSplineCurve3D::eval_point(double u) const noexcept {
    const std::size_t p = basis_.degree();
    if (!basis_.is_periodic() && p <= 3) {
        return with_low_degree(p, [&](auto degree) TAVRILON_LAMBDA_INLINE {
            constexpr std::size_t P = decltype(degree)::value;
            const std::span<const double> k = basis_.flat();
            // The search clamps t, so it runs before t is passed on.
            double t = u;
            const std::size_t s = basis::open_span(k, P, t);
            return eval_open<P>(k, s, poles().data(), weight_data(), t);
        });
    }
    // The search also adjusts u to the domain or period, so it is a statement of its own; inside
    // the call below, the order of evaluating the arguments would not be fixed.
    const std::size_t span = basis_.span_index(u);
    return eval_on_span(span, u);
}

std::vector<Point3D> BSplineCurve3D::eval_points(std::span<const double> parameters) const {
    std::vector<Point3D> out(parameters.size());
    SpanWalker walker(basis_);
    const std::size_t count = parameters.size();
    std::size_t i = 0;
    const std::size_t p = basis_.degree();
    if (!basis_.is_periodic() && p <= 3) {
        // Two points at a time.
        const std::span<const double> k = basis_.flat();
        const double* w = weight_data();
        // The pairs stop before an odd last parameter: of five, 0 to 3 go in pairs and 4 is left
        // to the loop below. u0 is located before u1 so that the walker sees the parameters in
        // their given order.
        for (; i + 1 < count; i += 2) {
            double u0 = parameters[i];
            double u1 = parameters[i + 1];
            const std::size_t s0 = walker.locate(u0);
            const std::size_t s1 = walker.locate(u1);
            with_low_degree(p, [&](auto degree) TAVRILON_LAMBDA_INLINE {
                constexpr std::size_t P = decltype(degree)::value;
                eval_open_pair<P>(k, s0, s1, poles().data(), w, u0, u1, out.data() + i);
            });
        }
    }
    // Takes the one left over from the pairs, or the whole list when the curve is periodic or of a
    // degree above 3. The same walker goes on from where it stands.
    for (; i < count; ++i) {
        double u = parameters[i];
        const std::size_t span = walker.locate(u);
        out[i] = eval_on_span(span, u);
    }
    return out;
}

template <std::size_t N, unsigned Order>
CurveJet derivatives_sized(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights,
                           double u) {
    static_assert(Order == 1 || Order == 2);
    // The window finds the span of u and holds the basis rows 0 to Order together with the first
    // pole index; Wrapped then covers open and periodic curves alike.
    const Window<N> win = knots.window<N>(Order, u);
    const Wrapped index{win.first, win.pole_count, win.periodic};
    const double* w = weights.empty() ? nullptr : weights.data();
    const auto rows = [&win](std::size_t d, std::size_t j) { return win.values[d][j]; };
    return quotient_rule<Order + 1>(accumulate_poles<Order + 1>(rows, knots.degree() + 1, poles.data(), w, index),
                                    w != nullptr);
}

// The header only declares this template, so each combination used elsewhere must be instantiated
// here: both buffer sizes with both orders.
template CurveJet derivatives_sized<SMALL_BASIS, 1>(const KnotVector&, std::span<const Point3D>,
                                                    std::span<const double>, double);
template CurveJet derivatives_sized<SMALL_BASIS, 2>(const KnotVector&, std::span<const Point3D>,
                                                    std::span<const double>, double);
template CurveJet derivatives_sized<LARGE_BASIS, 1>(const KnotVector&, std::span<const Point3D>,
                                                    std::span<const double>, double);
template CurveJet derivatives_sized<LARGE_BASIS, 2>(const KnotVector&, std::span<const Point3D>,
                                                    std::span<const double>, double);

CurveJet BSplineCurve3D::derivatives(double u, std::uint32_t highest_order) const {
    if (highest_order == 1) return derivatives_of<1>(basis_, poles(), weight_span(), u);
    if (highest_order == 2) return derivatives_of<2>(basis_, poles(), weight_span(), u);
    throw InternalFailure("derivatives: highest order " + std::to_string(highest_order) + " is not 1 or 2");
}

namespace {

void check_derivative_order(std::uint32_t order) {
    if (order == 0) throw InternalFailure("eval_derivative: order must be >= 1 (use eval_point for order 0)");
    if (order > 2) {
        throw InternalFailure("eval_derivative: order " + std::to_string(order) +
                              " is not supported (only first and second derivatives are supported)");
    }
}

}  // namespace

Vector3D BSplineCurve3D::eval_derivative(double u, std::uint32_t order) const {
    // Checked before derivatives is called, so a bad order is reported with the message of this
    // function.
    check_derivative_order(order);
    const CurveJet d = derivatives(u, order);
    return order == 1 ? d.first : d.second;
}

std::vector<Vector3D> BSplineCurve3D::eval_derivatives(std::span<const double> parameters, std::uint32_t order) const {
    // Done ahead of the loop, so a bad order throws even for an empty list.
    check_derivative_order(order);
    std::vector<Vector3D> out(parameters.size());
    const std::size_t p = basis_.degree();
    // These curves do a separate search for each parameter; the walker serves only the open low
    // degrees below.
    if (basis_.is_periodic() || p > 3) {
        for (std::size_t i = 0; i < parameters.size(); ++i) out[i] = eval_derivative(parameters[i], order);
        return out;
    }
    SpanWalker walker(basis_);
    const std::span<const double> k = basis_.flat();
    const double* w = weight_data();
    // Uses the variant that takes a known span, since the walker has already found it and clamped
    // u. The order is known only at run time, hence the choice between two instantiations.
    const auto on = [&](std::size_t s, double u) {
        return with_low_degree(p, [&](auto degree) TAVRILON_LAMBDA_INLINE {
            constexpr std::size_t P = decltype(degree)::value;
            if (order == 1) return derivatives_open_on<P, 1>(k, s, poles().data(), w, u).first;
            return derivatives_open_on<P, 2>(k, s, poles().data(), w, u).second;
        });
    };
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        double u = parameters[i];
        const std::size_t s = walker.locate(u);
        out[i] = on(s, u);
    }
    return out;
}

BSplineCurve3D BSplineCurve3D::transformed(const Transform& transform) const {
    // Only the poles of the copied block change; knots and weights stay. The new curve starts
    // without a span tree, since a tree built for the old poles would not fit.
    ShapeBlock block = block_;
    for (Point3D& q : block.poles()) q = transform.apply_point(q);
    return BSplineCurve3D(std::move(block), basis_);
}

void BSplineCurve3D::span_bezier_points(std::span<HomogeneousPoint> out, double u) const {
    span_bezier(basis_, poles(), weight_span(), out, u);
}

bool operator==(const BSplineCurve3D& a, const BSplineCurve3D& b) noexcept {
    if (!(a.basis_ == b.basis_) || a.poles().size() != b.poles().size()) return false;
    for (std::size_t i = 0; i < a.poles().size(); ++i) {
        if (!(a.poles()[i] == b.poles()[i])) return false;
    }
    // A curve with weights that are all 1 differs from the same curve without weights. A NaN
    // weight makes a curve unequal even to itself.
    if (a.is_rational() != b.is_rational()) return false;
    const std::span<const double> wa = a.weight_span();
    const std::span<const double> wb = b.weight_span();
    if (wa.size() != wb.size()) return false;
    for (std::size_t i = 0; i < wa.size(); ++i) {
        if (!(wa[i] == wb[i])) return false;
    }
    return true;
}

}  // namespace tavrilon
