// Discretization3D and Discretization2D: frozen results of discretize().
#include "py/binding/define.hpp"
#include "py/values/classes.hpp"

namespace tavrilon::py {
namespace {

// Registers the four sequence properties that both discretization classes share, so their Python
// names and docs can't drift apart. It works for a D that has these four members, and it hands the
// builder back so that the caller can go on to repr and build.
template <class D>
ClassBuilder<D>& with_sequences(ClassBuilder<D>& builder) {
    // Each lambda has a deduced return type, so it returns a copy of the member, not a reference
    // into the discretization. Code that reads one element at a time should fetch the sequence
    // once and index that.
    return builder.template getter<"points", [](const D& d) { return d.points; }>("The points on the curve.")
        .template getter<"parameters", [](const D& d) { return d.parameters; }>(
            "The parameter of each point, increasing.")
        .template getter<"chord_deviations", [](const D& d) { return d.chord_deviations; }>(
            "The chord deviation of each segment.")
        .template getter<"angle_deviations", [](const D& d) { return d.angle_deviations; }>(
            "The angle deviation of each segment, in radians.");
}

}  // namespace

PyTypeObject* PyClass<Discretization3D>::build() {
    // The builder is a named local because with_sequences takes a non-const reference, which a
    // temporary can't bind to.
    ClassBuilder<Discretization3D> builder("tavrilon",
                                           "A discretized 3D curve: points on the curve in order of parameter,\n"
                                           "joined by straight segments. `parameters[i]` is the parameter of\n"
                                           "`points[i]`; segment `i` joins `points[i]` and `points[i + 1]` and\n"
                                           "carries a proven upper bound on its chord deviation (the largest\n"
                                           "distance from the curve to the segment) and angle deviation (the\n"
                                           "largest angle between the curve's tangent and the segment, π where no\n"
                                           "bound exists).");
    return with_sequences(builder)
        .repr<[](const Discretization3D& d) {
            // Only the point count is printed, so a long curve still has a short repr: five points
            // end in "(5 points)", which stands for four segments.
            return std::string(PyClass<Discretization3D>::name) + "(" + std::to_string(d.points.size()) + " points)";
        }>()
        .build();
}

PyTypeObject* PyClass<Discretization2D>::build() {
    ClassBuilder<Discretization2D> builder("tavrilon",
                                           "A discretized 2D curve, such as a curve in a surface's parameter\n"
                                           "plane: the 2D counterpart of `Discretization3D`, its chord deviations\n"
                                           "being distances in the plane.");
    return with_sequences(builder)
        .repr<[](const Discretization2D& d) {
            return std::string(PyClass<Discretization2D>::name) + "(" + std::to_string(d.points.size()) + " points)";
        }>()
        .build();
}

}  // namespace tavrilon::py
