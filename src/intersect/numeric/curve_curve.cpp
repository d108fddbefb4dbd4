#include "intersect/numeric/curve_curve.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "intersect/numeric/curve_curve_minima.hpp"
#include "intersect/numeric/search_tolerance.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

// A minimum within confusion with what its hit needs.
struct Candidate {
    double s;
    double t;
    Point3D point;
    Vector3D da;
    Vector3D db;
};

using Keyed = std::pair<double, std::size_t>;

// (key, index) pairs sorted: a NaN key sorts last, equal keys by index. The
// input order is kept where it is already sorted, which makes the sort cheap
// when one order nearly follows another.
void sort_keyed(std::vector<Keyed>& keyed) {
    for (Keyed& k : keyed) {
        if (!(k.first == k.first)) k.first = std::numeric_limits<double>::infinity();
    }
    std::sort(keyed.begin(), keyed.end());
}

// The points and tangents of the candidates in the order of `order`; a
// B-spline takes them in one walk over its spans (the same bits as one at a
// time).
void evaluate_along(const CurveArg& a, const CurveArg& b, std::span<const Keyed> order, std::vector<Candidate>& c) {
    const BSplineCurve3D* sa = a.curve().get_if<BSplineCurve3D>();
    const BSplineCurve3D* sb = b.curve().get_if<BSplineCurve3D>();
    if (sa == nullptr || sb == nullptr) {
        for (const Keyed& e : order) {
            Candidate& x = c[e.second];
            x.point = a.eval_point(x.s);
            x.da = a.eval_derivative(x.s, 1);
            x.db = b.eval_derivative(x.t, 1);
        }
        return;
    }
    std::vector<double> params(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) params[i] = c[order[i].second].s;
    const std::vector<Point3D> points = sa->eval_points(params);
    const std::vector<Vector3D> da = sa->eval_derivatives(params, 1);
    for (std::size_t i = 0; i < order.size(); ++i) params[i] = c[order[i].second].t;
    const std::vector<Vector3D> db = sb->eval_derivatives(params, 1);
    for (std::size_t i = 0; i < order.size(); ++i) {
        Candidate& x = c[order[i].second];
        x.point = points[i];
        x.da = da[i];
        x.db = db[i];
    }
}

// The minima within confusion, in the order given.
std::vector<Candidate> near_minima(std::span<const CurveCurveExtremum> minima, double confusion) {
    std::vector<Candidate> near;
    for (const CurveCurveExtremum& m : minima) {
        if (m.distance <= confusion) near.push_back({m.first_param, m.second_param, {}, {}, {}});
    }
    return near;
}

// The candidates as hits (indexed as they are), whether each is kept, and
// how many.
struct KeptHits {
    std::vector<CurveCurveHit> hits;
    std::vector<bool> kept;
    std::size_t count = 0;
};

// Each candidate a hit, tangent (multiplicity 2) where the sine of its
// tangents is within the angular tolerance. The minima given are one per
// contact already, so none is merged here; one whose point is not a number
// is kept only as the nearest (how far it lies from the others is unknown).
KeptHits hits_of(const std::vector<Candidate>& near, const Tolerance& tol) {
    const std::size_t n = near.size();
    KeptHits out{std::vector<CurveCurveHit>(n), std::vector<bool>(n, false)};
    for (std::size_t k = 0; k < n; ++k) {
        const Candidate& m = near[k];
        if (!(m.point.x == m.point.x) && k > 0) continue;
        const double sine = magnitude(cross(m.da, m.db)) / (magnitude(m.da) * magnitude(m.db));
        out.hits[k] = {m.s, m.point, m.t, tol.angular >= sine ? 2u : 1u};
        out.kept[k] = true;
        ++out.count;
    }
    return out;
}

// The kept hits ascending by the first parameter, equal ones in the order
// kept: the order of by_first, unless a NaN parameter leaves it to the sort.
std::vector<CurveCurveHit> in_first_order(const std::vector<Candidate>& near, std::span<const Keyed> by_first,
                                          const KeptHits& k) {
    std::vector<CurveCurveHit> out;
    out.reserve(k.count);
    const bool ordered = std::all_of(near.begin(), near.end(), [](const Candidate& c) { return c.s == c.s; });
    if (ordered) {
        for (const Keyed& e : by_first) {
            if (k.kept[e.second]) out.push_back(k.hits[e.second]);
        }
        return out;
    }
    for (std::size_t i = 0; i < near.size(); ++i) {
        if (k.kept[i]) out.push_back(k.hits[i]);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const CurveCurveHit& x, const CurveCurveHit& y) { return x.first < y.first; });
    return out;
}

}  // namespace

std::vector<CurveCurveHit> hits_at_minima(const CurveArg& a, const CurveArg& b,
                                          std::span<const CurveCurveExtremum> minima, const Tolerance& tol) {
    std::vector<Candidate> near = near_minima(minima, tol.confusion);
    // Points and tangents evaluated in the order of the first parameter: on
    // long curves (which two crossing curves mostly run along together) that
    // keeps the knot search in cache, and the values are the same in any
    // order.
    std::vector<Keyed> by_first(near.size());
    for (std::size_t k = 0; k < near.size(); ++k) by_first[k] = {near[k].s, k};
    sort_keyed(by_first);
    evaluate_along(a, b, by_first, near);
    return in_first_order(near, by_first, hits_of(near, tol));
}

CurveCurveHits intersect_curve_curve(const CurveArg& a, const CurveArg& b, const Tolerance& given) {
    const Tolerance tol = search_tolerance(a, b, given);
    const std::vector<CurveCurveExtremum> minima = std::move(curve_curve_near_minima(a, b, tol)).into_minima();
    return CurveCurveHits(hits_at_minima(a, b, minima, tol));
}

}  // namespace tavrilon
