#pragma once
// Results of projecting a point on a curve or a surface.

namespace tavrilon {

struct CurveProjection {
    double parameter = 0.0;
    double distance = 0.0;
    friend bool operator==(const CurveProjection&, const CurveProjection&) = default;
};

struct SurfaceProjection {
    double u = 0.0;
    double v = 0.0;
    double distance = 0.0;
    friend bool operator==(const SurfaceProjection&, const SurfaceProjection&) = default;
};

}  // namespace tavrilon
