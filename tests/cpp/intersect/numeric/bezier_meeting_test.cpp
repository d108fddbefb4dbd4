// Where two Bezier pieces' polynomials meet: the search that reads its end
// off a cycle of states agrees to the bit with plain stepping, also far from
// the origin where rounding keeps the steps from ever getting small.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "intersect/numeric/bezier_meeting.hpp"
#include "intersect/numeric/meeting_step.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

struct Plain {
    std::optional<std::array<double, 2>> end;
    int steps;
};

// Every one of the 40 steps taken.
Plain plain_meeting(const Bezier& pa, const Bezier& pb, double x, double y) {
    int k = 0;
    for (; k < 40; ++k) {
        Point3D a;
        Point3D b;
        Vector3D u;
        Vector3D v;
        bezier_point_tangent(pa, x, a, u);
        bezier_point_tangent(pb, y, b, v);
        const std::optional<std::array<double, 2>> step = meeting_step(u, -1.0 * v, a - b);
        if (!step || std::abs(x) > 4.0 || std::abs(y) > 4.0) return {std::nullopt, k};
        x -= (*step)[0];
        y -= (*step)[1];
        if (std::abs((*step)[0]) + std::abs((*step)[1]) <= 1e-15) break;
    }
    if (!(x >= -1e-9 && x <= 1.0 + 1e-9 && y >= -1e-9 && y <= 1.0 + 1e-9)) return {std::nullopt, k};
    return {std::array<double, 2>{std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)}, k};
}

// Along x near `offset`, or along y when `across`; nearly on the x axis when
// `flat` (a wave across a straight curve, as in a long wave's pieces).
Bezier random_piece(Random& rng, std::size_t degree, Point3D offset, bool rational, bool across, bool flat) {
    Bezier p;
    p.degree = degree;
    p.lo = 0.0;
    p.hi = 1.0;
    for (std::size_t i = 0; i <= degree; ++i) {
        const double w = rational ? rng.uniform(0.5, 2.0) : 1.0;
        const double even = 3.0 * static_cast<double>(i) / static_cast<double>(degree) - 1.5;
        const double along = flat ? even : even + rng.uniform(-1, 1);
        const double aside = flat ? 1e-3 * along : rng.uniform(-1.5, 1.5);
        const Vector3D d = across ? Vector3D{aside, along, 0.0} : Vector3D{along, aside, 0.0};
        const Point3D q = offset + d + Vector3D{0.0, 0.0, flat ? 0.0 : rng.uniform(-0.01, 0.01)};
        p.h[i] = {w * q.x, w * q.y, w * q.z, w};
    }
    return p;
}

TEST(PieceMeetingTest, CyclesEndWhereSteppingEnds) {
    Random rng(2101);
    int full_runs = 0;
    int met = 0;
    for (int trial = 0; trial < 6000; ++trial) {
        const double far = std::vector<double>{0.0, 1e3, 1e5, 3e7}[rng.index(4)];
        const Point3D offset{far, 0.0, 0.0};
        const bool wave = rng.index(2) == 0;
        const std::size_t degree = 1 + rng.index(5);
        Bezier pa = random_piece(rng, degree, offset, rng.index(3) == 0, false, false);
        const Bezier pb = random_piece(rng, wave ? degree : 1 + rng.index(5), offset, rng.index(3) == 0, !wave, wave);
        if (wave) {
            // The wave's poles evenly spaced along x too, without weights.
            for (std::size_t i = 0; i <= degree; ++i) pa.h[i] = {pb.h[i][0], pa.h[i][1] / pa.h[i][3], 0.0, 1.0};
        }
        const double x = rng.uniform(0.0, 1.0);
        const double y = rng.uniform(0.0, 1.0);
        const Plain want = plain_meeting(pa, pb, x, y);
        const std::optional<std::array<double, 2>> got = meet_in_pair(pa, pb, x, y);
        full_runs += want.steps == 40 && want.end.has_value();
        met += want.end.has_value();
        ASSERT_EQ(got.has_value(), want.end.has_value()) << "trial " << trial;
        if (got) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>((*got)[0]), std::bit_cast<std::uint64_t>((*want.end)[0]));
            EXPECT_EQ(std::bit_cast<std::uint64_t>((*got)[1]), std::bit_cast<std::uint64_t>((*want.end)[1]));
        }
    }
    // The cases that matter were there: meetings, and meetings reached only
    // through all the steps (a few hundred of them through a cycle).
    EXPECT_GT(met, 1000);
    EXPECT_GT(full_runs, 100);
}

}  // namespace
}  // namespace tavrilon::itest
