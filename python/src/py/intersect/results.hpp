#pragma once
// The closed-form intersection results as Python `(kind, payload)` tuples.
// Every library result record carries its kind word in `kind`; each record
// type converts here once, and a result variant converts through the record it
// holds. The hit records become the tuples the payloads nest.

#include <concepts>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "intersect/closed_form/surface_results.hpp"
#include "py/binding/to_py.hpp"
#include "py/curves/classes.hpp"
#include "py/values/classes.hpp"

namespace tavrilon::py {

// ---- hit records -------------------------------------------------------------

// (t, point): a line parameter with its point.
template <class P>
auto line_point_fields(const LinePoint<P>& h) {
    return std::tie(h.t, h.point);
}
template <class P>
struct ToPy<LinePoint<P>> : ToPyFields<&line_point_fields<P>> {};

// (t, Point3D, multiplicity).
inline auto conic_surface_hit_fields(const ConicSurfaceHit& h) {
    return std::tie(h.parameter, h.point, h.multiplicity);
}
template <>
struct ToPy<ConicSurfaceHit> : ToPyFields<&conic_surface_hit_fields> {};

// (s, Point3D, t, multiplicity): s on the first curve, t on the second.
inline auto curve_curve_hit_fields(const CurveCurveHit& h) {
    return std::tie(h.first, h.point, h.second, h.multiplicity);
}
template <>
struct ToPy<CurveCurveHit> : ToPyFields<&curve_curve_hit_fields> {};

// (t, Point3D, u): t on the line, u on the conic.
inline auto line_conic_hit_fields(const LineConicHit& h) { return std::tie(h.t, h.point, h.u); }
template <>
struct ToPy<LineConicHit> : ToPyFields<&line_conic_hit_fields> {};

// (t, Point3D, (u, v), multiplicity).
inline auto line_torus_hit_fields(const LineTorusHit& h) {
    return std::tuple<const double&, const Point3D&, std::pair<double, double>, const std::uint32_t&>(
        h.t, h.point, {h.u, h.v}, h.multiplicity);
}
template <>
struct ToPy<LineTorusHit> : ToPyFields<&line_torus_hit_fields> {};

// (Circle3D, tangent).
inline auto latitude_ring_fields(const LatitudeRing& r) { return std::tie(r.circle, r.tangent); }
template <>
struct ToPy<LatitudeRing> : ToPyFields<&latitude_ring_fields> {};

// A list of hits, in the solver's order.
template <class T, std::size_t N>
struct ToPy<InlineList<T, N>> {
    static constexpr auto annotation = "list[" + annotation_of<T> + "]";
    static PyObject* convert(const InlineList<T, N>& hits) {
        PyObject* list = PyList_New(static_cast<Py_ssize_t>(hits.size()));
        if (list == nullptr) return nullptr;
        for (std::size_t i = 0; i < hits.size(); ++i) {
            PyObject* item = to_py(hits[i]);
            if (item == nullptr) {
                Py_DECREF(list);
                return nullptr;
            }
            PyList_SetItem(list, static_cast<Py_ssize_t>(i), item);
        }
        return list;
    }
};

// ---- result records ------------------------------------------------------------

// The payload of each record, converted as its type is: None for the records
// without data.
template <class R>
    requires std::is_empty_v<R>
NoneResult payload(const R&) {
    return {};
}

template <class H>
const HitList<H>& payload(const intersection::Hits<H>& r) {
    return r.hits;
}
template <class I>
auto payload(const intersection::Points<I>& r) {
    return std::tie(r.first, r.second);
}
template <class I>
const I& payload(const intersection::Tangent<I>& r) {
    return r.hit;
}
template <class I>
const I& payload(const intersection::Crossing<I>& r) {
    return r.hit;
}

inline const Circle3D& payload(const intersection::Circle& r) { return r.circle; }
inline auto payload(const intersection::TwoPoints& r) { return std::tie(r.first, r.second); }
inline const LinePoint<Point3D>& payload(const intersection::OnePoint& r) { return r.hit; }
template <class P>
auto payload(const intersection::LinesMeetOf<P>& r) {
    return std::tie(r.s, r.point, r.t);
}
inline double payload(const intersection::LinesParallel& r) { return r.distance; }
inline auto payload(const intersection::LinesSkew& r) { return std::tie(r.s, r.t, r.distance); }

inline const Line3D& payload(const intersection::Line& r) { return r.line; }
inline const Line3D& payload(const intersection::TangentLine& r) { return r.line; }
inline auto payload(const intersection::TwoLines& r) { return std::tie(r.first, r.second); }
inline auto payload(const intersection::TwoCircles& r) { return std::tie(r.first, r.second); }
inline const Circle3D& payload(const intersection::TangentCircle& r) { return r.circle; }
inline const Ellipse3D& payload(const intersection::Ellipse& r) { return r.ellipse; }
inline const Parabola3D& payload(const intersection::Parabola& r) { return r.parabola; }
inline auto payload(const intersection::Hyperbola& r) { return std::tie(r.first, r.second); }
inline const Point3D& payload(const intersection::TangentPoint& r) { return r.point; }
inline const Point3D& payload(const intersection::ApexPoint& r) { return r.point; }
inline const std::vector<LatitudeRing>& payload(const intersection::Rings& r) { return r.rings; }

template <class R>
concept ResultRecord = requires(const R& r) {
    { R::kind } -> std::convertible_to<std::string_view>;
    payload(r);
};

// (kind, payload); the kind word is static text, the payload built anew.
template <ResultRecord R>
struct ToPy<R> {
    static constexpr auto annotation = "tuple[Literal[\"" + fixed_from<[] { return R::kind; }>() + "\"], " +
                                       annotation_of<decltype(payload(std::declval<const R&>()))> + "]";
    static PyObject* convert(const R& r) { return kind_tuple(R::kind, to_py(payload(r))); }
};

}  // namespace tavrilon::py
