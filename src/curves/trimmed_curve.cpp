/*
 * Emits the four TrimmedCurve instances that the header declares extern template.
 */
#include "curves/trimmed_curve_impl.hpp"

namespace tavrilon {

template class TrimmedCurve<Curve3D>;
template class TrimmedCurve<Curve2D>;
template class TrimmedCurve<Line3D>;
template class TrimmedCurve<Line2D>;

}  // namespace tavrilon
