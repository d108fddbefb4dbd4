#pragma once
// The rows of the surface classes about their boxes.

#include <optional>

#include "binding/define.hpp"
#include "bounding_box/surface_boxes.hpp"
#include "surfaces/classes.hpp"
#include "values/classes.hpp"

namespace tavrilon::py {

inline constexpr const char* surface_box_doc = "The axis-aligned box around the shape (`None` when unbounded).";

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

}  // namespace tavrilon::py
