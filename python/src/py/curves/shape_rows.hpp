#pragma once
// The rows of the curve classes about their boxes, exact B-spline forms and
// images in a surface's parameter space.

#include <expected>

#include "curves/conversion.hpp"
#include "curves/curve_boxes.hpp"
#include "parametrize/closed_form.hpp"
#include "py/binding/define.hpp"
#include "py/curves/classes.hpp"
#include "py/surfaces/classes.hpp"
#include "py/values/classes.hpp"

namespace tavrilon::py {

inline constexpr const char* bounding_box_doc = "The axis-aligned box around the shape (`None` when unbounded).";

// bounding_box of an unbounded curve: always None, without computing.
template <class C>
ClassBuilder<C>& add_no_bounding_box(ClassBuilder<C>& b) {
    return b.template method<"bounding_box", "", [](const C&) { return std::optional<BoundingBox3D>(); }>(
        bounding_box_doc);
}

// bounding_box served by the library's box of the curve.
template <class C>
ClassBuilder<C>& add_bounding_box(ClassBuilder<C>& b) {
    return b.template method<"bounding_box", "", [](const C& c) { return bounding_box(c); }>(bounding_box_doc);
}

// to_bspline of a whole closed curve.
template <class C>
ClassBuilder<C>& add_to_bspline(ClassBuilder<C>& b, const char* doc) {
    return b.template method<"to_bspline", "", [](const C& c) { return to_bspline(c); }>(doc);
}

// parametrize_on of a curve without closed forms: `tol`, then `surface`, are
// converted, then the call fails.
template <class C>
ClassBuilder<C>& add_parametrize_unavailable(ClassBuilder<C>& b, const char* doc) {
    return b.template method<"parametrize_on", "surface, tol=None",
                             [](const C&, const Surface&, const Tol&) -> std::expected<Curve2D, ParametrizeError> {
                                 return std::unexpected(ParametrizeError::NoClosedForm);
                             }>(doc);
}

}  // namespace tavrilon::py
