// Which minima of two circles lying within a few confusion distances of each
// other are one contact: the circles moved apart by half a confusion overlap
// all round (one contact, though the distance is a minimum only at the two
// crossings half a turn apart), moved apart by four they lie within
// confusion about the two crossings alone (two contacts).
//
// The oracle is written for the test: the distance from densely sampled
// points of the first circle to the second (in the circles' plane, the gap
// between the radius and the reach from its centre), and the stretches
// where it stays within confusion. The answer is one minimum per stretch,
// lying in it, whichever curve comes first. Handed the minima directly (the
// crossings alone, or with the feet of evenly spaced points as grid seeds
// leave them), the answer does not depend on which are kept or new, nor on
// their order. Through the whole search, far from the origin, where doubles
// leave thousands of points of the shallow valley as minima, the two
// crossings stay two: the level stretch across the seam, halfway between
// them, drains into both and makes neither the other's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "intersect/numeric/curve_curve_minima.hpp"
#include "intersect/numeric/minima_families.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

constexpr int kSamples = 4096;
constexpr int kFeet = 24;

struct Placement {
    double k;    // radius
    double off;  // every coordinate of the first centre
    double c;    // confusion in units of the radius
};

void PrintTo(const Placement& p, std::ostream* os) { *os << "k " << p.k << " off " << p.off << " c " << p.c; }

// The samples of the first circle (evenly spaced round it) within confusion
// of the second, moved by `shift` radii along x, and how many stretches of
// them there are round the loop.
struct Stretches {
    std::vector<bool> near;
    int count = 0;
};

Stretches stretches_within(double k, double shift, double confusion) {
    Stretches out;
    out.near.resize(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        const double s = kTwoPi * i / kSamples;
        out.near[i] = k * std::abs(std::hypot(std::cos(s) - shift, std::sin(s)) - 1.0) <= confusion;
    }
    for (int i = 0; i < kSamples; ++i) {
        if (out.near[i] && !out.near[(i + kSamples - 1) % kSamples]) ++out.count;
    }
    if (out.count == 0 && out.near[0]) out.count = 1;  // near all round
    return out;
}

// Which stretch (by its first sample) holds the angle s about the first
// centre, a sample either side counting; -1 for none.
int stretch_of(const Stretches& st, double s) {
    const int i = static_cast<int>(std::floor(s / kTwoPi * kSamples));
    for (int d = -1; d <= 2; ++d) {
        int j = ((i + d) % kSamples + kSamples) % kSamples;
        if (!st.near[j]) continue;
        for (int n = 0; n < kSamples && st.near[(j + kSamples - 1) % kSamples]; ++n) j = (j + kSamples - 1) % kSamples;
        return j;
    }
    return -1;
}

// The angle of a point about a centre, in [0, 2π).
double angle_about(Point3D p, Point3D centre) {
    const double a = std::atan2(p.y - centre.y, p.x - centre.x);
    return a < 0.0 ? a + kTwoPi : a;
}

// The circles moved `apart` confusions from each other.
struct CirclePair {
    Point3D ca;
    Point3D cb;
    CurveArg first;
    CurveArg second;
    Stretches st;
};

CirclePair circles(const Placement& at, double apart, double confusion) {
    const Point3D ca = P(at.off, at.off, at.off);
    const Point3D cb = P(at.off + at.k * apart * at.c, at.off, at.off);
    return {ca, cb, whole(circle(ca, V(0, 0, 1), at.k)), whole(circle(cb, V(0, 0, 1), at.k)),
            stretches_within(at.k, apart * at.c, confusion)};
}

// That the minima found are one per stretch within confusion, each in its
// own (the first circle's point of each, by angle about its centre).
void expect_one_per_stretch(const CirclePair& pair, bool swap, const std::vector<CurveCurveExtremum>& out,
                            double confusion, const std::string& where) {
    ASSERT_EQ(out.size(), static_cast<std::size_t>(pair.st.count)) << where;
    std::vector<int> seen;
    for (const CurveCurveExtremum& m : out) {
        EXPECT_LE(m.distance, confusion) << where;
        const Point3D on_first = swap ? pair.first.eval_point(m.second_param) : pair.first.eval_point(m.first_param);
        const int in = stretch_of(pair.st, angle_about(on_first, pair.ca));
        EXPECT_GE(in, 0) << where << " at " << m.first_param << ", " << m.second_param;
        seen.push_back(in);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << where;
}

// The confusion of a placement, and its name with the circles' distance.
Tolerance tolerance_of(const Placement& at) {
    Tolerance tol;
    tol.confusion = at.k * at.c;
    return tol;
}

std::string named(const Placement& at, double apart) {
    return std::to_string(at.k) + " " + std::to_string(at.off) + " " + std::to_string(at.c) + " apart " +
           std::to_string(apart);
}

class OverlapCrossingsMergeTest : public ::testing::TestWithParam<Placement> {};

TEST_P(OverlapCrossingsMergeTest, OneMinimumPerStretchWhateverTheOrder) {
    const Placement at = GetParam();
    const Tolerance tol = tolerance_of(at);
    for (const double apart : {0.5, 4.0}) {
        const CirclePair pair = circles(at, apart, tol.confusion);
        ASSERT_EQ(pair.st.count, apart < 1.0 ? 1 : 2);
        // The crossings lie where x is halfway between the centres.
        const double s_hi = std::acos(0.5 * apart * at.c);
        std::vector<double> on_first = {s_hi, kTwoPi - s_hi};
        for (int i = 0; i < kFeet; ++i) on_first.push_back(kTwoPi * i / kFeet);
        for (const std::size_t given : {std::size_t{2}, on_first.size()}) {
            for (const bool swap : {false, true}) {
                const CurveArg& a = swap ? pair.second : pair.first;
                const CurveArg& b = swap ? pair.first : pair.second;
                std::vector<RefinedMinimum> found;
                for (std::size_t i = 0; i < given; ++i) {
                    // The foot on the second circle: its point towards p.
                    const double foot = angle_about(pair.first.eval_point(on_first[i]), pair.cb);
                    const double s = swap ? foot : on_first[i];
                    const double t = swap ? on_first[i] : foot;
                    // The crossings strict minima, the feet points of a
                    // valley doubles leave flat.
                    found.push_back({{s, t, distance(a.eval_point(s), b.eval_point(t))}, i < 2});
                }
                std::mt19937 shuffle(7);
                for (int order = 0; order < 4; ++order) {
                    if (order > 0) std::shuffle(found.begin(), found.end(), shuffle);
                    for (const std::size_t split : {found.size(), std::size_t{0}, found.size() / 2}) {
                        const std::vector<RefinedMinimum> kept(found.begin(), found.begin() + split);
                        const std::vector<RefinedMinimum> extra(found.begin() + split, found.end());
                        const std::vector<CurveCurveExtremum> out = absorb_minima(
                            a, ParamDomain::of(a), b, ParamDomain::of(b), kept, extra, pair.ca, tol);
                        expect_one_per_stretch(pair, swap, out, tol.confusion,
                                               named(at, apart) + ", " + std::to_string(given) + " given" +
                                                   (swap ? ", swapped" : "") + ", order " + std::to_string(order) +
                                                   ", kept " + std::to_string(split));
                    }
                }
            }
        }
    }
}

TEST_P(OverlapCrossingsMergeTest, OneMinimumPerStretchThroughTheSearch) {
    const Placement at = GetParam();
    const Tolerance tol = tolerance_of(at);
    for (const double apart : {0.5, 4.0}) {
        const CirclePair pair = circles(at, apart, tol.confusion);
        for (const bool swap : {false, true}) {
            const CurveArg& a = swap ? pair.second : pair.first;
            const CurveArg& b = swap ? pair.first : pair.second;
            expect_one_per_stretch(pair, swap, curve_curve_minima(a, b, tol).minima(), tol.confusion,
                                   named(at, apart) + (swap ? ", swapped" : ""));
        }
    }
}

// One crossing found several times, at parameters further apart than the
// parametric tolerance and at distances from exactly zero up to a little
// under confusion: its lowest member stands for it, as it is, whichever
// members are kept or new and in whatever order (a kept member does not
// stand for a lower new one). Both argument orders.
TEST(LowestMemberTest, StandsForTheCrossingWhateverTheOrder) {
    const CurveArg axis = whole(line(P(0, 0, 0), V(1, 0, 0)));
    const CurveArg slanted = whole(line(P(3, 0, 0), V(std::cos(kPi / 6.0), std::sin(kPi / 6.0), 0)));
    // Steps along the slanted line from the crossing, and the axis's foot.
    const std::vector<double> along = {4e-9, -1e-8, 0.0, 2e-8, -3e-9, 1.5e-7};
    for (const bool swap : {false, true}) {
        const CurveArg& a = swap ? slanted : axis;
        const CurveArg& b = swap ? axis : slanted;
        std::vector<RefinedMinimum> found;
        for (const double u : along) {
            const double x = 3.0 + u * std::cos(kPi / 6.0);
            const double s = swap ? u : x;
            const double t = swap ? x : u;
            found.push_back({{s, t, distance(a.eval_point(s), b.eval_point(t))}, true});
        }
        const auto nearer = [](const RefinedMinimum& x, const RefinedMinimum& y) {
            return x.extremum.distance < y.extremum.distance;
        };
        const CurveCurveExtremum lowest = std::min_element(found.begin(), found.end(), nearer)->extremum;
        ASSERT_EQ(lowest.distance, 0.0);
        std::mt19937 shuffle(11);
        for (int order = 0; order < 8; ++order) {
            if (order > 0) std::shuffle(found.begin(), found.end(), shuffle);
            for (std::size_t split = 0; split <= found.size(); ++split) {
                const std::vector<RefinedMinimum> kept(found.begin(), found.begin() + split);
                const std::vector<RefinedMinimum> extra(found.begin() + split, found.end());
                const std::vector<CurveCurveExtremum> out = absorb_minima(a, ParamDomain::of(a), b, ParamDomain::of(b),
                                                                          kept, extra, P(3, 0, 0), kTol);
                const std::string where = std::string(swap ? "swapped, " : "") + "order " + std::to_string(order) +
                                          ", kept " + std::to_string(split);
                ASSERT_EQ(out.size(), 1u) << where;
                EXPECT_EQ(out[0].first_param, lowest.first_param) << where;
                EXPECT_EQ(out[0].second_param, lowest.second_param) << where;
                EXPECT_EQ(out[0].distance, 0.0) << where;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ScaledAndMoved, OverlapCrossingsMergeTest,
                         ::testing::Values(Placement{1.0, 0.0, 1e-7}, Placement{1.0, 0.0, 1e-4},
                                           Placement{1.0, 0.0, 1e-2}, Placement{0x1p-20, 0.0, 1e-7},
                                           Placement{0x1p-20, 0.0, 1e-2}, Placement{0x1p26, 0.0, 1e-7},
                                           Placement{0x1p26, 0.0, 1e-2}, Placement{1.0, 1e6, 1e-4},
                                           Placement{1.0, 1e6, 1e-2}, Placement{0x1p8, 1e6, 1e-5},
                                           Placement{0x1p16, 1e6, 1e-7}, Placement{0x1p20, 1e6, 1e-7},
                                           Placement{0x1p26, 1e6, 1e-7}, Placement{0x1p26, 1e6, 1e-2}));

}  // namespace
}  // namespace tavrilon::itest
