#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "bspline/editing/cutting.hpp"
#include "bspline/editing/editing.hpp"
#include "bspline/editing/insertion.hpp"
#include "bspline/editing/removal.hpp"
#include "editing_support.hpp"
#include "test_support.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// `count` random poles within `scale` and weights in [w_lo, w_hi].
struct RationalRow {
    std::vector<Point3D> poles;
    std::vector<double> weights;
};
RationalRow random_row(std::uint64_t seed, int count, double scale, double w_lo, double w_hi) {
    Random rng(seed);
    RationalRow row;
    for (int i = 0; i < count; ++i) {
        row.poles.push_back(rng.point(scale));
        row.weights.push_back(rng.uniform(w_lo, w_hi));
    }
    return row;
}

// One rational row written into caller storage: the kept ends are the source
// bits (also where dividing back would round), every other position is what
// the general converter from_homogeneous makes of the held values.
TEST(WriteRationalRow, KeptEndsKeepTheirBitsTheRestMatchesTheGeneralConverter) {
    const auto [poles, weights] = random_row(17, 6, 1e3, 0.1, 7.0);
    Random rng(18);
    const std::size_t positions = 8;
    const std::size_t front = 2;
    const std::size_t back = 1;
    const std::size_t first_held = 1;
    std::vector<HomogeneousPoint> held;
    for (std::size_t j = first_held; j < positions - back; ++j) {
        const Point3D q = rng.point(1e3);
        const double w = rng.uniform(0.1, 7.0);
        held.push_back({q.x * w, q.y * w, q.z * w, w});
    }
    std::vector<Point3D> out(positions);
    std::vector<double> out_weights(positions);
    editing::write_rational_row(held, first_held, positions, front, back, poles, weights, out.data(),
                                out_weights.data());
    const EditedRows edited{positions, front, back, first_held};
    const CartesianPoles want = from_homogeneous(edited, held, WeightedPoles(poles, weights), PoleLayout::curve());
    for (std::size_t j = 0; j < positions; ++j) {
        EXPECT_TRUE(same_bits(out[j], want.poles[j])) << j;
        EXPECT_TRUE(same_bits(out_weights[j], (*want.weights)[j])) << j;
    }
    for (std::size_t j = 0; j < front; ++j) EXPECT_TRUE(same_bits(out[j], poles[j])) << j;
    EXPECT_TRUE(same_bits(out.back(), poles.back()));
    EXPECT_TRUE(same_bits(out_weights.back(), weights.back()));
}

TEST(WriteRationalRow, CountsThatDoNotFitThrow) {
    const std::vector<Point3D> poles(3, Point3D{1, 2, 3});
    const std::vector<double> weights(3, 2.0);
    const std::vector<HomogeneousPoint> held(4, HomogeneousPoint{2, 4, 6, 2});
    std::vector<Point3D> out(8);
    std::vector<double> out_weights(8);
    const auto write = [&](std::size_t first_held, std::size_t positions, std::size_t front, std::size_t back) {
        editing::write_rational_row(held, first_held, positions, front, back, poles, weights, out.data(),
                                    out_weights.data());
    };
    EXPECT_NO_THROW(write(0, 4, 0, 0));
    EXPECT_NO_THROW(write(1, 5, 1, 0));
    EXPECT_THROW(write(0, 5, 0, 0), InternalFailure);  // held too short
    EXPECT_THROW(write(0, 4, 3, 2), InternalFailure);  // more kept than positions and source poles
    EXPECT_THROW(write(2, 4, 1, 0), InternalFailure);  // held starts after the first converted position
}

// Homogeneous form and back: weights exactly, poles to rounding; no weights
// read as weight one and come back unchanged.
TEST(Homogeneous, CopyAndSplitRoundTrip) {
    const auto [poles, weights] = random_row(3, 9, 1e6, 1e-3, 1e3);
    const CartesianPoles back = editing::split_homogeneous(editing::homogeneous_copy(poles, weights));
    ASSERT_TRUE(back.weights.has_value());
    for (std::size_t i = 0; i < poles.size(); ++i) {
        EXPECT_TRUE(same_bits((*back.weights)[i], weights[i]));
        EXPECT_NEAR(back.poles[i].x, poles[i].x, 1e-15 * 1e6 * 4);
        EXPECT_NEAR(back.poles[i].y, poles[i].y, 1e-15 * 1e6 * 4);
        EXPECT_NEAR(back.poles[i].z, poles[i].z, 1e-15 * 1e6 * 4);
    }
    const std::vector<HomogeneousPoint> plain = editing::homogeneous_copy(poles, {});
    for (std::size_t i = 0; i < poles.size(); ++i) {
        EXPECT_EQ(plain[i][3], 1.0);
        EXPECT_TRUE(same_bits(Point3D{plain[i][0], plain[i][1], plain[i][2]}, poles[i]));
    }
}

TEST(PeriodicEdits, OnlyAFinitePeriodRepeats) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(editing::has_finite_period(KnotVector::from_flat(2, {0, 1, 2, 3, 4}, true)));
    EXPECT_TRUE(editing::has_finite_period(KnotVector::from_flat(2, {-1e300, 0, 1e300}, true)));
    EXPECT_FALSE(editing::has_finite_period(KnotVector::from_flat(2, {0, 1, 2, inf}, true)));
    EXPECT_FALSE(editing::has_finite_period(KnotVector::from_flat(2, {-1e308, 0, 1.7e308}, true)));
}

// Cutting and removal unroll whole periods, which an overflowing period does
// not have: the pieces keep the knots a finite period would give them, with
// NaN poles and weights, and no knot is removed. The same curve with a
// finite period cuts into finite poles.
TEST(PeriodicEdits, AnOverflowingPeriodCutsIntoNaNPolesAndRemovesNothing) {
    const std::vector<Point3D> poles{{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {2, -1, 0}};
    const std::vector<double> weights{1, 2, 0.5, 1};
    const double cuts[] = {-0.5, 0.5, 1.5};
    for (const double end : {1e308, std::numeric_limits<double>::infinity(), 10.0}) {
        const KnotVector kv = KnotVector::from_flat(2, {-end, 0, 1, 2, end}, true);
        ASSERT_EQ(kv.pole_count(), 4u);
        const bool finite = end == 10.0;
        for (const bool rational : {false, true}) {
            const std::span<const double> w = rational ? std::span<const double>(weights) : std::span<const double>();
            const std::vector<editing::Piece> pieces = editing::cut(kv, poles, w, PoleLayout::curve(), cuts);
            ASSERT_EQ(pieces.size(), 2u);
            for (const editing::Piece& piece : pieces) {
                EXPECT_EQ(piece.poles.poles.size(), piece.knots.pole_count());
                for (const Point3D& q : piece.poles.poles) EXPECT_EQ(std::isnan(q.x), !finite) << end;
                if (rational) {
                    ASSERT_TRUE(piece.poles.weights.has_value());
                    for (const double x : *piece.poles.weights) EXPECT_EQ(std::isnan(x), !finite) << end;
                }
            }
            if (!finite) {
                const double knot[] = {1.0};
                EXPECT_FALSE(editing::remove_knots(kv, poles, w, PoleLayout::curve(), knot, 1e300).has_value());
            }
        }
    }
}

// edit() runs the rational form exactly when weights are given.
TEST(EditDispatch, WeightsChooseTheRationalForm) {
    const KnotVector kv = KnotVector::from_flat(2, {0, 0, 0, 1, 2, 2, 2}, false);
    const std::vector<Point3D> poles{{0, 0, 0}, {1, 2, 0}, {3, 1, 0}, {4, 0, 1}};
    const std::vector<double> weights{1, 2, 0.5, 1};
    const double values[] = {0.5};
    const editing::Insertion insertion{values};
    const auto plain = editing::edit(insertion, kv, poles, {}, PoleLayout::curve());
    const auto rational = editing::edit(insertion, kv, poles, weights, PoleLayout::curve());
    ASSERT_TRUE(plain && rational);
    EXPECT_FALSE(plain->poles.weights.has_value());
    ASSERT_TRUE(rational->poles.weights.has_value());
    EXPECT_EQ(rational->poles.weights->size(), 5u);
    EXPECT_FALSE(same_bits(plain->poles.poles[1], rational->poles.poles[1]));
}

}  // namespace
}  // namespace tavrilon
