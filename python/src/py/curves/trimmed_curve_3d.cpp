// TrimmedCurve3D.
#include "py/curves/discretize_rows.hpp"
#include "py/curves/shape_rows.hpp"
#include "py/curves/trimmed_rows.hpp"

namespace tavrilon::py {
namespace {

// The highest derivative order each basis serves: every order for the
// analytic curves, orders 1 and 2 for a B-spline.
template <class C>
inline constexpr std::uint32_t basis_max_order = any_order;
// This must stand before max_order, whose visitor instantiates the template for each basis type; a
// specialization declared after that use would be ill-formed.
template <>
inline constexpr std::uint32_t basis_max_order<BSplineCurve3D> = 2;

// The limit depends on the basis held at run time, so the variant is visited on each call. The
// visitor sees a const reference, and remove_cvref_t strips it so that a B-spline matches the
// specialization: it gives 2, while a circle gives any_order.
std::uint32_t max_order(const TrimmedCurve3D& c) {
    return std::visit([](const auto& b) { return basis_max_order<std::remove_cvref_t<decltype(b)>>; },
                      c.basis().variant());
}

// `basis` is classified after `first` and `last` are converted.
auto make_trimmed(Curve3D basis, double first, double last) {
    return TrimmedCurve3D::make(std::move(basis), first, last);
}

// The exact B-spline of the piece; range, extraction and conversion failures
// leave as ValueError with their messages.
Converted<BSplineCurve3D> trimmed_to_bspline_py(const TrimmedCurve3D& c) {
    auto curve = trimmed_to_bspline(c);
    // The error is itself a variant of failure types. The generic lambda passes whichever one is
    // held to val_err, so each alternative needs a val_err that accepts it, and all the results
    // must share one type.
    if (!curve) return std::visit([](auto e) { return val_err(e); }, curve.error());
    // The curve is local and not used again, so its contents are moved into the Python object.
    return to_py(std::move(*curve));
}

}  // namespace

PyTypeObject* PyClass<TrimmedCurve3D>::build() {
    ClassBuilder<TrimmedCurve3D> b(curves_module,
                                   "A 3D curve restricted to the parameter range `[first, last]` of a\n"
                                   "basis curve (a line, circle, ellipse, parabola, hyperbola or B-spline).\n"
                                   "Geometry only, with no vertices or orientation.\n"
                                   "\n"
                                   "The basis keeps its parametrisation and `bounds()` is\n"
                                   "`(first, last)`. On a periodic basis (circle, ellipse, periodic\n"
                                   "B-spline) the range may cross the seam, up to one period.\n"
                                   "Passing it to `curve_curve_extrema`, `intersect_curve_curve`,\n"
                                   "`intersect_curve_surface` or `parametrize_numeric` searches only\n"
                                   "the range.");
    b.constructor<"basis, first, last", &make_trimmed>();
    add_trimmed_rows<TrimmedCurve3D, &max_order>(
        b, "Evaluate the derivative of the given order (>= 1) at `u`, within\nthe orders the basis supports.");
    // The box is taken from the basis together with both ends of the range, not through
    // add_bounding_box, so that it answers for the piece. A change of the range handling belongs
    // in range_box.
    b.method<"bounding_box", "", [](const TrimmedCurve3D& c) { return range_box(c.basis(), c.first(), c.last()); }>(
         bounding_box_doc)
        .method<"to_bspline", "", &trimmed_to_bspline_py>(
            "The trimmed piece as an exact B-spline over the same range: a\n"
            "clamped B-spline for an elementary basis, the extracted piece for a\n"
            "B-spline basis (raises `ValueError` when the poles would overflow\n"
            "`f64`).");
    add_discretize(b, TAVRILON_DISCRETIZE_DOC("the trimmed curve"));
    return b.build();
}

}  // namespace tavrilon::py
