// TrimmedCurve2D.
#include "py/curves/discretize_rows.hpp"
#include "py/curves/trimmed_rows.hpp"

namespace tavrilon::py {
namespace {

// The parameter is unnamed because the answer never depends on the basis; it is there since
// add_trimmed_rows calls MaxOrder(curve) for either class.
std::uint32_t max_order(const TrimmedCurve2D&) { return any_order; }

// `basis` is classified after `first` and `last` are converted.
auto make_trimmed(Curve2D basis, double first, double last) {
    // The basis arrives by value, so it can be moved into the new curve. The auto return type
    // hands on whatever make yields, a failure included.
    return TrimmedCurve2D::make(std::move(basis), first, last);
}

}  // namespace

PyTypeObject* PyClass<TrimmedCurve2D>::build() {
    ClassBuilder<TrimmedCurve2D> b(curves_module,
                                   "A 2D curve restricted to the parameter range `[first, last]` of a\n"
                                   "basis curve: a line segment or a circular arc, typically a trimmed\n"
                                   "pcurve in a surface's (u, v) parameter space. Mirrors `TrimmedCurve3D`.");
    b.constructor<"basis, first, last", &make_trimmed>();
    // eval_derivative asks max_order on each call, so this argument sets the limit for the class.
    add_trimmed_rows<TrimmedCurve2D, &max_order>(b, "Evaluate the derivative of the given order (>= 1) at `u`.");
    add_discretize(b, TAVRILON_DISCRETIZE_DOC("the trimmed curve"));
    return b.build();
}

}  // namespace tavrilon::py
