#pragma once
// The closed-form intersection results as Python `(kind, payload)` tuples.
// Every library result record carries its kind word in `kind`; each record
// type converts here once, and a result variant converts through the record it
// holds. The hit records become the tuples the payloads nest.

#include <concepts>
#include <string_view>
#include <type_traits>

#include "binding/to_py.hpp"
#include "curves/classes.hpp"
#include "intersect/surface_results.hpp"
#include "values/classes.hpp"

namespace tavrilon::py {

// ---- hit records -------------------------------------------------------------

// (t, point): a line parameter with its point.
template <class P>
struct ToPy<LinePoint<P>> {
    static PyObject* convert(const LinePoint<P>& h) {
        PyObject* items[] = {to_py(h.t), to_py(h.point)};
        return pack_tuple(items, 2);
    }
};

// (t, Point3D, multiplicity).
template <>
struct ToPy<ConicSurfaceHit> {
    static PyObject* convert(const ConicSurfaceHit& h) {
        PyObject* items[] = {to_py(h.parameter), to_py(h.point), to_py(h.multiplicity)};
        return pack_tuple(items, 3);
    }
};

// (s, Point3D, t, multiplicity): s on the first curve, t on the second.
template <>
struct ToPy<CurveCurveHit> {
    static PyObject* convert(const CurveCurveHit& h) {
        PyObject* items[] = {to_py(h.first), to_py(h.point), to_py(h.second), to_py(h.multiplicity)};
        return pack_tuple(items, 4);
    }
};

// (t, Point3D, u): t on the line, u on the conic.
template <>
struct ToPy<LineConicHit> {
    static PyObject* convert(const LineConicHit& h) {
        PyObject* items[] = {to_py(h.t), to_py(h.point), to_py(h.u)};
        return pack_tuple(items, 3);
    }
};

// (t, Point3D, (u, v), multiplicity).
template <>
struct ToPy<LineTorusHit> {
    static PyObject* convert(const LineTorusHit& h) {
        PyObject* uv[] = {to_py(h.u), to_py(h.v)};
        PyObject* items[] = {to_py(h.t), to_py(h.point), pack_tuple(uv, 2), to_py(h.multiplicity)};
        return pack_tuple(items, 4);
    }
};

// (Circle3D, tangent).
template <>
struct ToPy<LatitudeRing> {
    static PyObject* convert(const LatitudeRing& r) {
        PyObject* items[] = {to_py(r.circle), to_py(r.tangent)};
        return pack_tuple(items, 2);
    }
};

// A list of hits, in the solver's order.
template <class T, std::size_t N>
struct ToPy<InlineList<T, N>> {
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

namespace detail {

template <class A, class B>
PyObject* pair_of(const A& a, const B& b) {
    PyObject* items[] = {to_py(a), to_py(b)};
    return pack_tuple(items, 2);
}

}  // namespace detail

// The payload of each record: None for the records without data.
template <class R>
    requires std::is_empty_v<R>
PyObject* payload(const R&) {
    Py_INCREF(Py_None);
    return Py_None;
}

template <class H>
PyObject* payload(const isect::Hits<H>& r) { return to_py(r.hits); }
template <class I>
PyObject* payload(const isect::Points<I>& r) { return detail::pair_of(r.first, r.second); }
template <class I>
PyObject* payload(const isect::Tangent<I>& r) { return to_py(r.hit); }

inline PyObject* payload(const isect::Circle& r) { return to_py(r.circle); }
inline PyObject* payload(const isect::TwoPoints& r) { return detail::pair_of(r.first, r.second); }
inline PyObject* payload(const isect::OnePoint& r) { return to_py(r.hit); }
inline PyObject* payload(const isect::LinesMeet& r) {
    PyObject* items[] = {to_py(r.s), to_py(r.point), to_py(r.t)};
    return pack_tuple(items, 3);
}
inline PyObject* payload(const isect::LinesParallel& r) { return to_py(r.distance); }
inline PyObject* payload(const isect::LinesSkew& r) {
    PyObject* items[] = {to_py(r.s), to_py(r.t), to_py(r.distance)};
    return pack_tuple(items, 3);
}

inline PyObject* payload(const isect::Line& r) { return to_py(r.line); }
inline PyObject* payload(const isect::TangentLine& r) { return to_py(r.line); }
inline PyObject* payload(const isect::TwoLines& r) { return detail::pair_of(r.first, r.second); }
inline PyObject* payload(const isect::TwoCircles& r) { return detail::pair_of(r.first, r.second); }
inline PyObject* payload(const isect::TangentCircle& r) { return to_py(r.circle); }
inline PyObject* payload(const isect::Ellipse& r) { return to_py(r.ellipse); }
inline PyObject* payload(const isect::Parabola& r) { return to_py(r.parabola); }
inline PyObject* payload(const isect::Hyperbola& r) { return detail::pair_of(r.first, r.second); }
inline PyObject* payload(const isect::TangentPoint& r) { return to_py(r.point); }
inline PyObject* payload(const isect::ApexPoint& r) { return to_py(r.point); }
inline PyObject* payload(const isect::Rings& r) { return to_py(r.rings); }

template <class R>
concept ResultRecord = requires(const R& r) {
    { R::kind } -> std::convertible_to<std::string_view>;
    { payload(r) } -> std::same_as<PyObject*>;
};

// (kind, payload); the kind word is static text, the payload built anew.
template <ResultRecord R>
struct ToPy<R> {
    static PyObject* convert(const R& r) { return kind_tuple(R::kind, payload(r)); }
};

}  // namespace tavrilon::py
