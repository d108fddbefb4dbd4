#pragma once
// Which minima of the distance between two curves are one minimum found more
// than once: their parameters agree within the parametric tolerance, across
// the seam of a periodic curve too.

#include <vector>

#include "intersect/numeric/curve_curve_extrema.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "intersect/numeric/refine_minima.hpp"
#include "values/platform.hpp"

namespace tavrilon {

// Whether two minima are one: parameters within `parametric`, across a seam
// of a periodic curve too.
struct SameMinimum {
    const ParamDomain& domain_a;
    const ParamDomain& domain_b;
    double parametric;

    TAVRILON_FORCE_INLINE bool operator()(const CurveCurveExtremum& x, const CurveCurveExtremum& y) const {
        return same_parameters(domain_a, domain_b, y.first_param, y.second_param, x.first_param, x.second_param,
                               parametric);
    }
};

// The minima with each set of coinciding ones reduced to its lowest, in
// place, ascending by distance. Runs along s hold every member within the
// tolerance of the first in s; within a run, members that also agree in t
// collapse.
void keep_lowest_of_coinciding(std::vector<RefinedMinimum>& extra, const SameMinimum& same);

}  // namespace tavrilon
