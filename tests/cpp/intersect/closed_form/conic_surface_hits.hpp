#pragma once
// The hits of a conic–surface result, shared by the conic–plane and the
// conic–quadric tests: a test failure when the result holds no hits.

#include "intersect/closed_form/curve_results.hpp"
#include "intersect_support.hpp"

namespace tavrilon::itest {

using HitsC = intersection::Hits<ConicSurfaceHit>;

inline HitList<ConicSurfaceHit> hits_of(const CurveSurfaceIntersection& r) { return as<HitsC>(r).hits; }
inline HitList<ConicSurfaceHit> hits_of(const CircleSurfaceIntersection& r) { return as<HitsC>(r).hits; }

}  // namespace tavrilon::itest
