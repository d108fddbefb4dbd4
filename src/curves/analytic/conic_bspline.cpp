/*
 * Computes quadratic B-spline nets that reproduce conic arcs exactly. Circle nets are sized from
 * quarter_arcs and filled through write_circle_arc, while parabola and hyperbola nets are single
 * three-pole segments that joined_arcs chains over a list of breaks. The full unit circle is an
 * arc that is closed and then made periodic, in that order. It is built on first use and shared by
 * later callers.
 */
#include "curves/analytic/conic_bspline.hpp"

#include <cmath>

#include "values/angles.hpp"

namespace tavrilon {

namespace {

PlaneNet make_full_circle() {
    // A full turn gives 4 arcs, so 9 poles and 5 knots; make_periodic leaves 8 poles. close_net
    // has to run before it, since afterwards the last pole is a middle pole, which it would
    // overwrite.
    PlaneNet net = circle_arc(0.0, TWO_PI);
    close_net(net);
    make_periodic(net);
    return net;
}

}  // namespace

std::size_t quarter_arcs(double span) noexcept {
    // The small slack keeps rounding noise from adding an arc: a quarter turn that comes out as
    // 1.0000000000006 quarters still gives 1.
    const double n = std::ceil(span / HALF_PI - 1e-9);
    // Written as a negation so that NaN, zero and negative spans also give 1.
    if (!(n > 1.0)) return 1;
    // Converting a double this large to an integer is undefined, so the result saturates first.
    if (n >= 18446744073709551615.0) return static_cast<std::size_t>(-1);
    return static_cast<std::size_t>(n);
}

PlaneNet circle_arc(double first, double last) {
    const std::size_t n = quarter_arcs(last - first);
    PlaneNet net;
    net.knots.resize(n + 1);
    // Multiplicities must sum to poles + degree + 1. For n = 2 that is 3 + 2 + 3 = 8 with 5 poles.
    net.multiplicities.assign(n + 1, 2u);
    net.multiplicities.front() = 3u;
    net.multiplicities.back() = 3u;
    net.poles.resize(2 * n + 1);
    std::vector<double> weights(2 * n + 1);
    write_circle_arc(
        first, last, n, [&](std::size_t i, double t) { net.knots[i] = t; },
        [&](std::size_t k, Point2D q, double w) {
            net.poles[k] = q;
            weights[k] = w;
        });
    net.weights = std::move(weights);
    net.degree = 2;
    net.periodic = false;
    return net;
}

const PlaneNet& unit_circle() {
    static const PlaneNet net = make_full_circle();
    return net;
}

KnotVector unit_circle_basis() {
    static const std::vector<double> flat = flat_knots(unit_circle().knots, unit_circle().multiplicities);
    // The copy leaves the shared flat knots intact for the next call.
    return KnotVector::from_flat(unit_circle().degree, std::vector<double>(flat), true);
}

PlaneNet parabola_arc(double focal, double t0, double t1) {
    const double q = focal * 4.0;
    PlaneNet net;
    // The middle pole is where the end tangents meet. For focal 1 and t from 0 to 4 the poles are
    // (0,0), (0,2), (4,4), and the curve's midpoint is (1,2), on x = y²/4.
    net.poles = {{t0 * t0 / q, t0}, {t0 * t1 / q, (t0 + t1) * 0.5}, {t1 * t1 / q, t1}};
    net.knots = {t0, t1};
    net.multiplicities = {3u, 3u};
    net.degree = 2;
    return net;
}

PlaneNet hyperbola_arc(double t0, double t1) {
    // Both the middle weight and the divisor of the middle pole; cosh is at least 1, so the
    // division cannot hit zero.
    const double c = std::cosh((t1 - t0) * 0.5);
    const double m = (t0 + t1) * 0.5;
    PlaneNet net;
    net.poles = {{std::cosh(t0), std::sinh(t0)}, {std::cosh(m) / c, std::sinh(m) / c}, {std::cosh(t1), std::sinh(t1)}};
    net.weights = std::vector<double>{1.0, c, 1.0};
    net.knots = {t0, t1};
    net.multiplicities = {3u, 3u};
    net.degree = 2;
    return net;
}

namespace {

// The arcs of `arc(t0, t1)` between consecutive breaks as one net.
template <class Arc>
PlaneNet joined_arcs(std::span<const double> breaks, Arc arc) {
    PlaneNet net;
    const std::size_t n = breaks.size() - 1;
    net.poles.reserve(2 * n + 1);
    std::vector<double> weights;
    weights.reserve(2 * n + 1);
    bool rational = false;
    for (std::size_t i = 0; i < n; ++i) {
        const PlaneNet piece = arc(breaks[i], breaks[i + 1]);
        // Each arc after the first starts on the pole the one before ends on.
        for (std::size_t k = i == 0 ? 0 : 1; k < 3; ++k) {
            net.poles.push_back(piece.poles[k]);
            // Polynomial pieces record weight 1 to keep the list aligned with the poles; it is
            // dropped below unless some piece is rational.
            weights.push_back(piece.weights ? (*piece.weights)[k] : 1.0);
        }
        rational = rational || piece.weights.has_value();
    }
    net.knots.assign(breaks.begin(), breaks.end());
    net.multiplicities.assign(n + 1, 2u);
    net.multiplicities.front() = 3u;
    net.multiplicities.back() = 3u;
    if (rational) net.weights = std::move(weights);
    net.degree = 2;
    return net;
}

}  // namespace

PlaneNet parabola_arcs(double focal, std::span<const double> breaks) {
    return joined_arcs(breaks, [focal](double t0, double t1) { return parabola_arc(focal, t0, t1); });
}

PlaneNet hyperbola_arcs(std::span<const double> breaks) { return joined_arcs(breaks, hyperbola_arc); }

void close_net(PlaneNet& net) {
    if (net.poles.size() > 1) net.poles.back() = net.poles.front();
}

void make_periodic(PlaneNet& net) {
    if (!net.poles.empty()) net.poles.pop_back();
    if (net.weights && !net.weights->empty()) net.weights->pop_back();
    const auto degree = static_cast<std::uint32_t>(net.degree);
    if (!net.multiplicities.empty()) {
        // An end knot of multiplicity 3 would clamp the curve; at the degree, the seam is a double
        // knot like the inner ones.
        net.multiplicities.front() = degree;
        net.multiplicities.back() = degree;
    }
    net.periodic = true;
}

}  // namespace tavrilon
