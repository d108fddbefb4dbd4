// Turning seed pairs into distance minima of two curves: seeds at saddles and
// maxima give nothing else than true minima, seeds inside a domain reach a
// minimum against the ends, a parallel pair's valley becomes one minimum at
// the first curve's base, and extra minima are absorbed only when new. Seed
// boxes give only true minima: a box whose minimum is held on a side goes on
// past it (or leaves it to the box beyond), a box ending at a corner keeps
// the minimum just inside it, a box with one stationary point keeps it only
// when it is a minimum; and absorbed minima stay distinct above
// confusion unless they are one family of equal minima. What a seed leads to
// depends on it alone, whatever seeds come before it.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "intersect/numeric/minima_families.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "intersect/numeric/refine_minima.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

// The minima the seeds lead to, each contact and family merged.
std::vector<CurveCurveExtremum> refine(const CurveArg& a, const CurveArg& b, const std::vector<SeedPair>& seeds) {
    const ParamDomain da = ParamDomain::of(a);
    const ParamDomain db = ParamDomain::of(b);
    return absorb_minima(a, da, b, db, refine_candidates(a, da, b, db, seeds, kTol), {}, Point3D{0.0, 0.0, 0.0}, kTol);
}

// Unit circles about (0, 0) and (3, 0): the facing pair (0, π) at distance 1
// is the only minimum; (π, 0) is the maximum, (0, 0) and (π, π) saddles.
TEST(RefineMinimaTest, SaddlesAndMaximaLeadOnlyToTheTrueMinimum) {
    const CurveArg a = whole(circle(P(0, 0, 0), V(0, 0, 1), 1.0));
    const CurveArg b = whole(circle(P(3, 0, 0), V(0, 0, 1), 1.0));
    for (const SeedPair seed :
         {SeedPair{kPi, 0.0}, SeedPair{0.0, 0.0}, SeedPair{kPi, kPi}, SeedPair{0.4, 2.5}, SeedPair{6.0, 3.5}}) {
        for (const CurveCurveExtremum& e : refine(a, b, {seed})) {
            EXPECT_NEAR(e.distance, 1.0, 1e-12) << seed[0] << ", " << seed[1];
            EXPECT_NEAR(std::remainder(e.first_param, kTwoPi), 0.0, 1e-7) << seed[0] << ", " << seed[1];
            EXPECT_NEAR(e.second_param, kPi, 1e-7) << seed[0] << ", " << seed[1];
        }
    }
    const std::vector<CurveCurveExtremum> found = refine(a, b, {{0.4, 2.5}, {6.0, 3.5}});
    ASSERT_EQ(found.size(), 1u);
}

// Two segments whose nearest points are an end of each, (1, 0, 0) and
// (2, 1, 0); and a segment whose end is nearest to the inside of the other.
TEST(RefineMinimaTest, SeedsInsideReachMinimaAgainstTheEnds) {
    const CurveArg a = trimmed(line(P(0, 0, 0), V(1, 0, 0)), 0.0, 1.0);
    const CurveArg b = trimmed(line(P(2, 1, 0), V(1, 1, 0)), 0.0, 2.0);
    const std::vector<CurveCurveExtremum> corner = refine(a, b, {{0.5, 0.5}, {0.1, 1.9}});
    ASSERT_EQ(corner.size(), 1u);
    EXPECT_EQ(corner[0].first_param, 1.0);
    EXPECT_EQ(corner[0].second_param, 0.0);
    EXPECT_NEAR(corner[0].distance, std::sqrt(2.0), 1e-14);

    // a's end (1, 0, 0) against the vertical segment x = 1.5, z = 1.
    const CurveArg c = trimmed(line(P(1.5, 0, 1), V(0, 1, 0)), -1.0, 1.0);
    const std::vector<CurveCurveExtremum> end = refine(a, c, {{0.3, 0.7}});
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].first_param, 1.0);
    EXPECT_NEAR(end[0].second_param, 0.0, 1e-12);
    EXPECT_NEAR(end[0].distance, std::hypot(0.5, 1.0), 1e-14);
}

// (s, 0, 0) on [0, 1] against (t, 1, 0) on [−0.5, 0.5]: every s = t in the
// overlap is a minimum at distance 1; they collapse to the one at a's base.
TEST(RefineMinimaTest, AParallelPairGivesOneMinimumAtTheFirstCurvesBase) {
    const CurveArg a = trimmed(line(P(0, 0, 0), V(1, 0, 0)), 0.0, 1.0);
    const CurveArg b = trimmed(line(P(0, 1, 0), V(1, 0, 0)), -0.5, 0.5);
    const std::vector<CurveCurveExtremum> found = refine(a, b, {{0.2, 0.2}, {0.3, 0.35}, {0.45, 0.4}, {0.1, 0.0}});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].first_param, 0.0);
    EXPECT_NEAR(found[0].second_param, 0.0, 1e-12);
    EXPECT_NEAR(found[0].distance, 1.0, 1e-14);
}

TEST(RefineMinimaTest, AbsorbKeepsOnlyNewMinima) {
    // A wave over a segment: two separate minima, at x = 0.25 and x = 0.75.
    const CurveArg a = trimmed(line(P(0, 0, 0), V(1, 0, 0)), 0.0, 1.0);
    const CurveArg b = whole(bspline(2, {P(0, 1, 0), P(0.25, -0.5, 0), P(0.5, 1, 0), P(0.75, -0.5, 0), P(1, 1, 0)},
                                     {0, 0, 0, 0.5, 0.5, 1, 1, 1}));
    const ParamDomain da = ParamDomain::of(a);
    const ParamDomain db = ParamDomain::of(b);
    const std::vector<RefinedMinimum> kept = refine_candidates(a, da, b, db, std::vector<SeedPair>{{0.2, 0.2}}, kTol);
    ASSERT_EQ(kept.size(), 1u);
    const std::vector<RefinedMinimum> extra = refine_candidates(a, da, b, db,
                                                                std::vector<SeedPair>{{0.26, 0.26}, {0.7, 0.7}}, kTol);
    ASSERT_EQ(extra.size(), 2u);
    const std::vector<CurveCurveExtremum> all = absorb_minima(a, da, b, db, kept, extra, Point3D{0.0, 0.0, 0.0}, kTol);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], kept[0].extremum);
    EXPECT_NEAR(all[0].first_param, 0.25, 1e-12);
    EXPECT_NEAR(all[1].first_param, 0.75, 1e-12);
    EXPECT_LE(all[0].distance, all[1].distance);
}

// y = x² and y = 1.01·x² touch at s = t = 1/2 only; near the touch the
// distance is below confusion over a long stretch, where every box held on a
// side used to count as a minimum.
BSplineCurve3D parabola(double k) { return bspline(2, {P(-1, k, 0), P(0, -k, 0), P(1, k, 0)}, {0, 0, 0, 1, 1, 1}); }

SeedBox box_of(double s_lo, double s_hi, double t_lo, double t_hi, SeedKind kind) {
    return {{0.5 * (s_lo + s_hi), 0.5 * (t_lo + t_hi)}, s_lo, s_hi, t_lo, t_hi, kind};
}

TEST(RefineMinimaTest, BoxesGiveOnlyTrueMinima) {
    const CurveArg a = whole(parabola(1.0));
    const CurveArg b = whole(parabola(1.01));
    const ParamDomain da = ParamDomain::of(a);
    const ParamDomain db = ParamDomain::of(b);
    // The touch lies beyond the boxes' sides.
    const std::vector<SeedBox> beside{box_of(0.45, 0.49, 0.45, 0.49, SeedKind::Leaf),
                                      box_of(0.51, 0.55, 0.5, 0.56, SeedKind::Leaf)};
    for (const SeedKind kind : {SeedKind::Leaf, SeedKind::Far}) {
        std::vector<SeedBox> boxes = beside;
        for (SeedBox& box : boxes) box.kind = kind;
        for (const RefinedMinimum& r : refine_candidates(a, da, b, db, boxes, kTol, true)) {
            // A box goes on to the touch; a far pair leaves it to the pair beyond.
            EXPECT_EQ(kind, SeedKind::Leaf);
            EXPECT_NEAR(r.extremum.first_param, 0.5, 1e-4);
            EXPECT_NEAR(r.extremum.second_param, 0.5, 1e-4);
            EXPECT_LE(r.extremum.distance, 1e-9);
        }
    }
    // A box around the touch gives it, whatever its kind.
    for (const SeedKind kind : {SeedKind::Leaf, SeedKind::Far, SeedKind::Unique}) {
        const std::vector<RefinedMinimum> r = refine_candidates(
            a, da, b, db, std::vector<SeedBox>{box_of(0.4, 0.55, 0.45, 0.6, kind)}, kTol, true);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_NEAR(r[0].extremum.first_param, 0.5, 1e-4);
        EXPECT_LE(r[0].extremum.distance, 1e-9);
    }
}

// Two unit circles with centres 3 apart: in a box around the saddle
// (0, 0), which holds no minimum, Newton on the gradient reaches the saddle
// and nothing is kept.
TEST(RefineMinimaTest, AUniqueStationaryPointIsKeptOnlyWhenItIsAMinimum) {
    const CurveArg a = whole(circle(P(0, 0, 0), V(0, 0, 1), 1.0));
    const CurveArg b = whole(circle(P(3, 0, 0), V(0, 0, 1), 1.0));
    const ParamDomain da = ParamDomain::of(a);
    const ParamDomain db = ParamDomain::of(b);
    EXPECT_TRUE(refine_candidates(a, da, b, db, std::vector<SeedBox>{box_of(-0.2, 0.2, -0.2, 0.2, SeedKind::Unique)},
                                  kTol, true)
                    .empty());
    const std::vector<RefinedMinimum> r = refine_candidates(
        a, da, b, db, std::vector<SeedBox>{box_of(-0.3, 0.2, kPi - 0.2, kPi + 0.3, SeedKind::Unique)}, kTol, true);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(r[0].extremum.distance, 1.0, 1e-12);
}

// A polyline along y = 2 turning down at a corner just past x = 0, against
// the unit circle: the minimum (0, 2)–(0, 1) lies just inside the first span,
// and beyond the corner the distance falls on to the polyline's end. A box
// whose side is the corner, seeded there, keeps the minimum inside it: on
// the corner the derivatives of the span beyond point out of the box.
TEST(RefineMinimaTest, ABoxEndingAtACornerKeepsTheMinimumJustInsideIt) {
    const CurveArg a = whole(bspline(1, {P(-10, 2, 0), P(0.1, 2, 0), P(0.2, 1.5, 0)}, {0, 0, 1, 2, 2}));
    const CurveArg b = whole(circle(P(0, 0, 0), V(0, 0, 1), 1.0));
    const ParamDomain da = ParamDomain::of(a);
    const ParamDomain db = ParamDomain::of(b);
    for (const SeedKind kind : {SeedKind::Leaf, SeedKind::Far}) {
        SeedBox box = box_of(0.5, 1.0, kPi / 2 - 0.3, kPi / 2 + 0.3, kind);
        box.seed = {1.0, kPi / 2};
        const std::vector<RefinedMinimum> r = refine_candidates(a, da, b, db, std::vector<SeedBox>{box}, kTol, true);
        ASSERT_EQ(r.size(), 1u) << static_cast<int>(kind);
        EXPECT_NEAR(r[0].extremum.first_param, 10.0 / 10.1, 1e-9) << static_cast<int>(kind);
        EXPECT_NEAR(r[0].extremum.second_param, kPi / 2, 1e-9) << static_cast<int>(kind);
        EXPECT_NEAR(r[0].extremum.distance, 1.0, 1e-12) << static_cast<int>(kind);
    }
}

TEST(RefineMinimaTest, AbsorbMergesFamiliesAndContactsButNotDistinctMinima) {
    // Two distinct minima 1e-8 apart in distance, in a valley flat within
    // confusion between them: both stay.
    const CurveArg a = trimmed(line(P(0, 0, 0), V(1, 0, 0)), 0.0, 2.0);
    const CurveArg b = whole(
        bspline(3, {P(0, 1, 0), P(0.5, 1 - 4e-8, 0), P(1, 1 + 4e-8, 0), P(1.5, 1 - 4e-8, 0), P(2, 1, 0)},
                clamped_uniform(5, 3)));
    const ParamDomain da = ParamDomain::of(a);
    const ParamDomain db = ParamDomain::of(b);
    const std::vector<RefinedMinimum> wiggles = refine_candidates(
        a, da, b, db,
        std::vector<SeedBox>{box_of(0.0, 1.0, 0.0, 0.5, SeedKind::Far), box_of(1.0, 2.0, 0.5, 1.0, SeedKind::Far)},
        kTol, true);
    ASSERT_EQ(wiggles.size(), 2u);
    EXPECT_NEAR(wiggles[0].extremum.first_param, 0.4259, 1e-3);
    EXPECT_NEAR(wiggles[1].extremum.first_param, 1.5741, 1e-3);
    EXPECT_EQ(absorb_minima(a, da, b, db, {}, wiggles, Point3D{0.0, 0.0, 0.0}, kTol).size(), 2u);

    // A segment along another at distance 1: one family of equal minima.
    const CurveArg c = trimmed(line(P(0, 1, 0), V(1, 0, 0)), 0.0, 2.0);
    const ParamDomain dc = ParamDomain::of(c);
    std::vector<RefinedMinimum> family;
    for (int k = 0; k <= 8; ++k) {
        const double x = 0.25 * k;
        family.push_back({{x, x, 1.0}, false, 0.5, 0.5});
    }
    const std::vector<CurveCurveExtremum> one = absorb_minima(a, da, c, dc, {}, family, Point3D{0.0, 0.0, 0.0}, kTol);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].distance, 1.0);

    // The segment against itself: one contact, however many points of it.
    std::vector<RefinedMinimum> run;
    for (int k = 0; k <= 8; ++k) run.push_back({{0.25 * k, 0.25 * k, 0.0}, true, 0.5, 0.5});
    EXPECT_EQ(absorb_minima(a, da, a, da, {}, run, Point3D{0.0, 0.0, 0.0}, kTol).size(), 1u);
}

// Unit circles about (0, 0) and (1, 0) cross at angles at (1/2, ±√3/2): the
// two crossings stay two, each the lowest of its copies (alike to the last
// bits), however many times each is found, kept or new, by few seeds or by
// more than a run of 64.
TEST(RefineMinimaTest, CrossingsFoundManyTimesComeBackOnceEach) {
    const CurveArg a = whole(circle(P(0, 0, 0), V(0, 0, 1), 1.0));
    const CurveArg b = whole(circle(P(1, 0, 0), V(0, 0, 1), 1.0));
    const ParamDomain da = ParamDomain::of(a);
    const ParamDomain db = ParamDomain::of(b);
    const auto seeds = [](int copies) {
        std::vector<SeedPair> out;
        for (int k = 0; k < copies; ++k) {
            const double jitter = 1e-3 * k / copies;
            out.push_back({kPi / 3 + jitter, 2 * kPi / 3 - jitter});
            out.push_back({5 * kPi / 3 - jitter, 4 * kPi / 3 + jitter});
        }
        return out;
    };
    const std::vector<CurveCurveExtremum> once = absorb_minima(
        a, da, b, db, refine_candidates(a, da, b, db, seeds(1), kTol), {}, P(0, 0, 0), kTol);
    ASSERT_EQ(once.size(), 2u);
    for (const CurveCurveExtremum& e : once) EXPECT_LE(e.distance, 1e-15);
    for (const int copies : {3, 70}) {
        const std::vector<RefinedMinimum> found = refine_candidates(a, da, b, db, seeds(copies), kTol);
        for (const bool kept : {true, false}) {
            std::vector<CurveCurveExtremum> many = kept ? absorb_minima(a, da, b, db, found, {}, P(0, 0, 0), kTol)
                                                        : absorb_minima(a, da, b, db, {}, found, P(0, 0, 0), kTol);
            ASSERT_EQ(many.size(), 2u) << copies << kept;
            const auto by_s = [](const CurveCurveExtremum& x, const CurveCurveExtremum& y) {
                return x.first_param < y.first_param;
            };
            std::vector<CurveCurveExtremum> expected = once;
            std::sort(many.begin(), many.end(), by_s);
            std::sort(expected.begin(), expected.end(), by_s);
            for (std::size_t k = 0; k < 2; ++k) {
                EXPECT_NEAR(many[k].first_param, expected[k].first_param, 1e-12) << copies << kept;
                EXPECT_NEAR(many[k].second_param, expected[k].second_param, 1e-12) << copies << kept;
                EXPECT_LE(many[k].distance, expected[k].distance) << copies << kept;
            }
        }
    }
}

// What a seed leads to depends on that seed alone: refined among others (the
// same seed again right after itself, after many others, and with a
// fallback), each gives to the bit what it gives refined alone. A pair of
// circles with saddles and a maximum, two crossing cubics with minima at a
// shared end (seeds with one parameter in common leading apart), and a line
// passing beside a circle.
struct AloneCase {
    const char* name;
    CurveArg a;
    CurveArg b;
    std::vector<SeedPair> seeds;
};

class SeedsAloneTest : public ::testing::TestWithParam<int> {};

std::vector<AloneCase> alone_cases() {
    std::vector<AloneCase> cases;
    cases.push_back({"circles",
                     whole(circle(P(0, 0, 0), V(0, 0, 1), 1.0)),
                     whole(circle(P(3, 0, 0), V(0, 0, 1), 1.0)),
                     {{kPi, 0.0}, {0.0, 0.0}, {0.4, 2.5}, {kPi, kPi}, {6.0, 3.5}}});
    cases.push_back({"cubics",
                     whole(crossing_curve_a()),
                     whole(crossing_curve_b()),
                     {{0.0, 0.0},
                      {0.935, 0.935},
                      {0.71, 0.74},
                      {1.0, 0.996},
                      {0.19, 0.16},
                      {0.48, 0.48},
                      {0.48, 0.16},
                      {0.19, 0.74}}});
    cases.push_back({"line beside circle",
                     whole(line(P(-4, 2, 0.5), V(1, 0, 0))),
                     whole(circle(P(0, 0, 0), V(0, 0, 1), 1.0)),
                     {{0.0, 1.5}, {3.0, 0.1}, {-2.0, 4.0}, {4.0, 1.0}}});
    return cases;
}

// A value's bits (NaN and signed zeros told apart).
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

TEST_P(SeedsAloneTest, ASeedLeadsWhereItLeadsAlone) {
    const AloneCase c = alone_cases()[static_cast<std::size_t>(GetParam())];
    const ParamDomain da = ParamDomain::of(c.a);
    const ParamDomain db = ParamDomain::of(c.b);
    // Each seed, then each again at once, then all again after the others
    // (more than a few apart), the last with a fallback.
    std::vector<SeedPair> seeds;
    for (const SeedPair& s : c.seeds) {
        seeds.push_back(s);
        seeds.push_back(s);
    }
    for (int round = 0; round < 3; ++round) seeds.insert(seeds.end(), c.seeds.begin(), c.seeds.end());
    std::vector<SeedPair> fallbacks(seeds.size(), SeedPair{NAN, NAN});
    fallbacks.back() = c.seeds.front();
    std::vector<RefinedMinimum> alone;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const std::span<const SeedPair> one(&seeds[i], 1);
        std::vector<RefinedMinimum> r = refine_candidates(c.a, da, c.b, db, one, kTol);
        if (r.empty() && !std::isnan(fallbacks[i][0])) {
            r = refine_candidates(c.a, da, c.b, db, std::span<const SeedPair>(&fallbacks[i], 1), kTol);
        }
        alone.insert(alone.end(), r.begin(), r.end());
    }
    const std::vector<RefinedMinimum> together = refine_candidates(c.a, da, c.b, db, seeds, kTol, fallbacks);
    ASSERT_EQ(together.size(), alone.size()) << c.name;
    ASSERT_FALSE(alone.empty()) << c.name;
    for (std::size_t k = 0; k < alone.size(); ++k) {
        const CurveCurveExtremum& x = together[k].extremum;
        const CurveCurveExtremum& y = alone[k].extremum;
        EXPECT_EQ(bits(x.first_param), bits(y.first_param)) << c.name << " " << k;
        EXPECT_EQ(bits(x.second_param), bits(y.second_param)) << c.name << " " << k;
        EXPECT_EQ(bits(x.distance), bits(y.distance)) << c.name << " " << k;
        EXPECT_EQ(together[k].isolated, alone[k].isolated) << c.name << " " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SeedsAloneTest, ::testing::Range(0, 3));

}  // namespace
}  // namespace tavrilon::itest
