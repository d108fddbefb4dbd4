/*
 * Checks the arithmetic between points and vectors and the equality of points, vectors and
 * projection records. The operands are small integers and halves, so each result is exact and can
 * be compared with ==.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "test_support.hpp"
#include "values/point.hpp"
#include "values/projection.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

TEST(VectorArithmetic, PointVectorAffineOps) {
    const Point3D p{1, 2, 3};
    const Point3D q{-4, 0.5, 8};
    EXPECT_EQ(p + (q - p), q);
    EXPECT_EQ((q - p), (Vector3D{-5, -1.5, 5}));
    EXPECT_EQ(Vector3D(1, 2, 3) * 2.0, (Vector3D{2, 4, 6}));
    EXPECT_EQ(-2.0 * Vector3D(1, 2, 3), (Vector3D{-2, -4, -6}));
}

// ---------------------------------------------------------------------------
// Records compare with IEEE equality field by field.

TEST(RecordEquality, IeeeFieldByField) {
    // Comparing memory would get both special cases wrong: 0.0 and -0.0 differ in their bits but
    // must be equal, while a record holding NaN must differ even from one built alike.
    EXPECT_EQ((Point3D{0.0, 1, 2}), (Point3D{-0.0, 1, 2}));
    EXPECT_NE((Point3D{kNaN, 1, 2}), (Point3D{kNaN, 1, 2}));
    EXPECT_EQ((Vector2D{-0.0, 0.0}), (Vector2D{0.0, -0.0}));
    EXPECT_NE((Vector3D{0, 0, kNaN}), (Vector3D{0, 0, kNaN}));
    EXPECT_EQ((CurveProjection{1.5, -0.0}), (CurveProjection{1.5, 0.0}));
    EXPECT_NE((CurveProjection{kNaN, 0.0}), (CurveProjection{kNaN, 0.0}));
    EXPECT_EQ((SurfaceProjection{1, 2, 3}), (SurfaceProjection{1, 2, 3}));
    EXPECT_NE((SurfaceProjection{1, 2, 3}), (SurfaceProjection{1, 2, 4}));
}

}  // namespace
}  // namespace tavrilon
