#include <gtest/gtest.h>

#include <cmath>

#include "bspline/rational_jet.hpp"

namespace tavrilon {
namespace {

// C = A / W with known derivatives, one coordinate (V = double):
//   A = t^2, W = 1 + t: C' = (t^2 + 2t) / (1 + t)^2, C'' = 2 / (1 + t)^3;
//   A = u v, W = 1 + u + v: C_u = v (1 + v) / W^2, C_v = u (1 + u) / W^2,
//   C_uv = (1 + u + v + 2 u v) / W^3.
TEST(RationalJet, QuotientRuleMatchesClosedForms) {
    for (double t : {0.0, 0.3, 1.0, 2.5, -0.5, 40.0}) {
        const double a = t * t, a1 = 2 * t, a2 = 2;
        const double w = 1 + t, w1 = 1, w2 = 0;
        const double r = 1.0 / w;
        const double c = a * r;
        const double c1 = rational_jet::first(a1, w1, c, r);
        const double c2 = rational_jet::second(a2, w1, c1, w2, c, r);
        EXPECT_NEAR(c1, (t * t + 2 * t) / (w * w), 1e-14 * (1 + std::fabs(c1))) << t;
        EXPECT_NEAR(c2, 2 / (w * w * w), 1e-14 * (1 + std::fabs(c2))) << t;
    }
    for (double u : {0.0, 0.5, 3.0}) {
        for (double v : {0.25, 1.0, 7.0}) {
            const double w = 1 + u + v, r = 1.0 / w;
            const double c = u * v * r;
            const double cu = rational_jet::first(v, 1.0, c, r);
            const double cv = rational_jet::first(u, 1.0, c, r);
            EXPECT_NEAR(cu, v * (1 + v) / (w * w), 1e-15);
            EXPECT_NEAR(cv, u * (1 + u) / (w * w), 1e-15);
            const double cuv = rational_jet::mixed(1.0, 1.0, cv, 1.0, cu, 0.0, c, r);
            EXPECT_NEAR(cuv, (1 + u + v + 2 * u * v) / (w * w * w), 1e-15) << u << ", " << v;
        }
    }
}

}  // namespace
}  // namespace tavrilon
