#pragma once
// Sampling oracle for discretizations: every segment is sampled at 66
// parameters, and the curve's distance from the segment and the angle between
// its tangent and the segment must stay within the reported bounds, which must
// stay within the criteria.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>

#include "discretization/criteria.hpp"
#include "discretization/discretization.hpp"
#include "values/vector.hpp"

namespace tavrilon::testing_support {

inline double segment_distance(Point3D p, Point3D a, Point3D b) {
    const Vector3D ab = b - a;
    const double len2 = dot(ab, ab);
    double t = len2 > 0.0 ? dot(p - a, ab) / len2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const Vector3D d = p - (a + t * ab);
    return std::sqrt(dot(d, d));
}

inline double angle_between(Vector3D u, Vector3D v) { return std::atan2(magnitude(cross(u, v)), dot(u, v)); }

struct OracleReport {
    double worst_chord_ratio = 0.0;  // sampled distance over reported bound
    double worst_angle_ratio = 0.0;
};

// point(t) and tangent(t) evaluate the curve; `scale` sets the absolute slack
// allowed for rounding in the sampled distances.
inline OracleReport check_by_sampling(const Discretization3D& d, const DiscretizationCriteria& criteria,
                                      const std::function<Point3D(double)>& point,
                                      const std::function<Vector3D(double)>& tangent, double scale) {
    OracleReport report;
    const std::size_t segments = d.chord_deviations.size();
    EXPECT_EQ(d.points.size(), segments + 1);
    EXPECT_EQ(d.parameters.size(), segments + 1);
    EXPECT_EQ(d.angle_deviations.size(), segments);
    const double slack = 1e-12 * scale;
    const auto alpha = criteria.angle_limit();
    for (std::size_t i = 0; i < segments; ++i) {
        const double chord = d.chord_deviations[i];
        const double angle = d.angle_deviations[i];
        EXPECT_LE(chord, criteria.max_chord_deviation) << "segment " << i;
        EXPECT_GE(angle, 0.0);
        EXPECT_LE(angle, 3.141592653589793);
        if (alpha && angle != 3.141592653589793) {
            EXPECT_LE(angle, *alpha) << "segment " << i;
        }
        const double t0 = d.parameters[i];
        const double t1 = d.parameters[i + 1];
        EXPECT_LT(t0, t1);
        const Point3D a = d.points[i];
        const Point3D b = d.points[i + 1];
        const Vector3D ab = b - a;
        const double ab_len = magnitude(ab);
        for (int j = 0; j < 66; ++j) {
            const double t = t0 + (t1 - t0) * ((j + 0.5) / 66.0);
            const double dist = segment_distance(point(t), a, b);
            EXPECT_LE(dist, chord + slack) << "segment " << i << " at " << t;
            if (chord > 0.0) report.worst_chord_ratio = std::fmax(report.worst_chord_ratio, dist / chord);
            const Vector3D tan = tangent(t);
            if (ab_len > 1e-9 * scale && magnitude(tan) > 1e-9 * scale) {
                const double sampled = angle_between(tan, ab);
                EXPECT_LE(sampled, angle + 1e-9) << "segment " << i << " at " << t;
                if (angle > 0.0) report.worst_angle_ratio = std::fmax(report.worst_angle_ratio, sampled / angle);
            }
        }
    }
    return report;
}

}  // namespace tavrilon::testing_support
