#pragma once
// The rows of the surface classes about their boxes and exact B-spline forms.

#include <optional>
#include <utility>

#include "py/binding/define.hpp"
#include "py/surfaces/classes.hpp"
#include "py/values/classes.hpp"
#include "surfaces/surface_boxes.hpp"
#include "surfaces/surface_conversion.hpp"

namespace tavrilon::py {

inline constexpr const char* surface_box_doc = "The axis-aligned box around the shape (`None` when unbounded).";

inline constexpr const char* rational_patch_doc =
    "The patch `u_range × v_range` as an exact rational B-spline\nsurface (raises `ValueError` for a bad range).";
inline constexpr const char* bilinear_patch_doc =
    "The patch `u_range × v_range` as an exact bilinear B-spline\nsurface (raises `ValueError` for a bad range).";

// bounding_box of an unbounded surface: always None, without computing.
template <class S>
ClassBuilder<S>& add_no_surface_box(ClassBuilder<S>& b) {
    return b.template method<"bounding_box", "", [](const S&) { return std::optional<BoundingBox3D>(); }>(
        surface_box_doc);
}

template <class S>
ClassBuilder<S>& add_surface_box(ClassBuilder<S>& b) {
    return b.template method<"bounding_box", "", [](const S& s) { return bounding_box(s); }>(surface_box_doc);
}

// to_bspline_patch(u_range, v_range): each range a tuple (first, last); the
// u range is converted before the v range.
template <class S>
ClassBuilder<S>& add_to_bspline_patch(ClassBuilder<S>& b, const char* doc) {
    return b.template method<"to_bspline_patch", "u_range, v_range",
                             [](const S& s, const std::pair<double, double>& u, const std::pair<double, double>& v) {
                                 return to_bspline_patch(s, u.first, u.second, v.first, v.second);
                             }>(doc);
}

// to_bspline of the whole sphere or torus; a pole beyond the double range
// raises ValueError.
template <class S>
ClassBuilder<S>& add_surface_to_bspline(ClassBuilder<S>& b, const char* doc) {
    return b.template method<"to_bspline", "", [](const S& s) { return to_bspline(s); }>(doc);
}

}  // namespace tavrilon::py
