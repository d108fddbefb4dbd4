#include "curves/analytic/conic_bspline.hpp"

#include <cmath>

#include "values/angles.hpp"

namespace tavrilon {

namespace {

// ceil(span / (π/2) − 1e-9), at least 1 (NaN included), saturating.
std::size_t quarter_arcs(double span) noexcept {
    const double n = std::ceil(span / HALF_PI - 1e-9);
    if (!(n > 1.0)) return 1;
    if (n >= 18446744073709551615.0) return static_cast<std::size_t>(-1);
    return static_cast<std::size_t>(n);
}

PlaneNet make_full_circle() {
    PlaneNet net = circle_arc(0.0, TWO_PI);
    close_net(net);
    make_periodic(net);
    return net;
}

}  // namespace

PlaneNet circle_arc(double first, double last) {
    const double span = last - first;
    const std::size_t n = quarter_arcs(span);
    PlaneNet net;
    net.knots.resize(n + 1);
    net.multiplicities.assign(n + 1, 2u);
    net.multiplicities.front() = 3u;
    net.multiplicities.back() = 3u;
    net.knots[0] = first;
    const double dn = static_cast<double>(n);
    for (std::size_t i = 1; i < n; ++i) net.knots[i] = (static_cast<double>(i) / dn) * span + first;
    net.knots[n] = last;

    net.poles.resize(2 * n + 1);
    std::vector<double> weights(2 * n + 1);
    const SinCos start = sin_cos(first);
    net.poles[0] = {start.c, start.s};
    weights[0] = 1.0;
    for (std::size_t k = 1; k <= n; ++k) {
        const double a = net.knots[k - 1];
        const double b = net.knots[k];
        const double c = std::cos((b - a) * 0.5);
        const SinCos mid = sin_cos((a + b) * 0.5);
        const SinCos end = sin_cos(b);
        net.poles[2 * k - 1] = {mid.c / c, mid.s / c};
        weights[2 * k - 1] = c;
        net.poles[2 * k] = {end.c, end.s};
        weights[2 * k] = 1.0;
    }
    net.weights = std::move(weights);
    net.degree = 2;
    net.periodic = false;
    return net;
}

const PlaneNet& unit_circle() {
    static const PlaneNet net = make_full_circle();
    return net;
}

PlaneNet full_circle() { return unit_circle(); }

KnotVector unit_circle_basis() {
    static const std::vector<double> flat = flat_knots(unit_circle().knots, unit_circle().multiplicities);
    return KnotVector::from_flat(unit_circle().degree, std::vector<double>(flat), true);
}

PlaneNet parabola_arc(double focal, double t0, double t1) {
    const double q = focal * 4.0;
    PlaneNet net;
    net.poles = {{t0 * t0 / q, t0}, {t0 * t1 / q, (t0 + t1) * 0.5}, {t1 * t1 / q, t1}};
    net.knots = {t0, t1};
    net.multiplicities = {3u, 3u};
    net.degree = 2;
    return net;
}

PlaneNet hyperbola_arc(double t0, double t1) {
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

void close_net(PlaneNet& net) {
    if (net.poles.size() > 1) net.poles.back() = net.poles.front();
}

void make_periodic(PlaneNet& net) {
    if (!net.poles.empty()) net.poles.pop_back();
    if (net.weights && !net.weights->empty()) net.weights->pop_back();
    const auto degree = static_cast<std::uint32_t>(net.degree);
    if (!net.multiplicities.empty()) {
        net.multiplicities.front() = degree;
        net.multiplicities.back() = degree;
    }
    net.periodic = true;
}

}  // namespace tavrilon
