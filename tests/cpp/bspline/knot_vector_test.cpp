/*
 * Checks the knot vector class: construction that validates its input, builders that take flat
 * knots directly, and the values derived from them, such as domain, pole count, breaks and smooth
 * regions. A vector holds its knots flat, with repeats, and also offers the distinct knots, which
 * it either keeps from construction or works out on the first request and then caches. That cache
 * cannot be seen in the results, so the tests count allocations to tell whether it is filled. The
 * last tests follow knots and cache through comparison, copy and move.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "allocation_count.hpp"
#include "bspline/bspline_errors.hpp"
#include "bspline/knot_vector.hpp"
#include "bspline_test_support.hpp"
#include "param_name.hpp"

namespace tavrilon {
namespace {

using testing_support::kInf;
using testing_support::kNaN;
using testing_support::ParamName;

// Unwraps make for input that is meant to be valid. It throws rather than asserts because the
// tables below call it while their parameters are being built, outside a test body, and because
// fatal assertions need a function returning void.
KnotVector knot_vector(std::size_t degree, std::vector<double> knots, std::vector<std::uint32_t> mults, bool periodic,
                       std::size_t poles) {
    auto kv = KnotVector::make(degree, std::move(knots), std::move(mults), periodic, poles);
    if (!kv) throw std::runtime_error(std::string(message(kv.error())));
    return std::move(*kv);
}

// ---- construction ----

struct MakeCase {
    std::string name;
    // GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const MakeCase& c, std::ostream* os) { *os << c.name; }
    std::size_t degree;
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    bool periodic;
    std::size_t poles;
    std::optional<BSplineConstructionError> error;  // nothing: accepted
};

class KnotVectorMake : public ::testing::TestWithParam<MakeCase> {};

TEST_P(KnotVectorMake, ChecksInOrder) {
    const MakeCase& c = GetParam();
    const auto kv = KnotVector::make(c.degree, c.knots, c.mults, c.periodic, c.poles);
    if (c.error) {
        ASSERT_FALSE(kv.has_value());
        EXPECT_EQ(kv.error(), *c.error) << message(kv.error());
    } else {
        // The streamed message is evaluated only when the assertion fails, so error() is not read
        // from a vector that was accepted.
        ASSERT_TRUE(kv.has_value()) << message(kv.error());
        EXPECT_EQ(kv->pole_count(), c.poles);
        // make was given the distinct knots, so asking for them must not work them out again.
        EXPECT_FALSE(allocates([&] { (void)kv->knots(); }));
    }
}

using E = BSplineConstructionError;
// An open vector has sum of multiplicities - degree - 1 poles: {4, 4} at degree 3 gives 4. A
// periodic one leaves out the last multiplicity, as it repeats the first: {1, 1, 1, 1} gives 3.
// Ends may reach degree + 1 when open but only the degree when periodic, as may interior knots.
// Several cases break more than one rule and so fix the order of the checks: degree_0_first also
// has lists of different length, and first_end_too_large also implies 5 poles, not 4.
INSTANTIATE_TEST_SUITE_P(
    Table, KnotVectorMake,
    ::testing::Values(
        MakeCase{"degree_0_first", 0, {0, 0, 1}, {1}, false, 9, E::DegreeOutOfRange},
        MakeCase{"degree_26", 26, {0, 1}, {27, 27}, false, 27, E::DegreeOutOfRange},
        MakeCase{"degree_25_bezier", 25, {0, 1}, {26, 26}, false, 26, std::nullopt},
        MakeCase{"lists_of_different_length", 3, {0, 1, 2}, {1, 1}, false, 4, E::TooFewKnots},
        MakeCase{"long_lists_of_different_length", 1, {0, 1, 2, 3, 4, 5}, {2, 1, 1, 1, 1}, false, 5, E::TooFewKnots},
        MakeCase{"single_knot", 1, {0}, {2}, false, 0, E::TooFewKnots},
        MakeCase{"repeated_knot", 1, {0, 0, 1}, {1, 1, 1}, false, 1, E::KnotsNotIncreasing},
        MakeCase{"nan_knot", 1, {0, kNaN, 1}, {2, 1, 2}, false, 3, E::KnotsNotIncreasing},
        MakeCase{"nan_last_knot", 1, {0, 1, kNaN}, {2, 1, 2}, false, 3, E::KnotsNotIncreasing},
        MakeCase{"clamped_cubic", 3, {0, 1}, {4, 4}, false, 4, std::nullopt},
        MakeCase{"first_end_too_large", 3, {0, 1}, {5, 4}, false, 4, E::MultiplicityTooLarge},
        MakeCase{"last_end_too_large", 3, {0, 1}, {4, 5}, false, 4, E::MultiplicityTooLarge},
        MakeCase{"interior_too_large", 2, {0, 1, 2}, {3, 3, 3}, false, 6, E::MultiplicityTooLarge},
        MakeCase{"pole_count_too_large", 3, {0, 1}, {4, 4}, false, 5, E::PoleCountMismatch},
        MakeCase{"periodic_quadratic", 2, {0, 1, 2, 3}, {1, 1, 1, 1}, true, 3, std::nullopt},
        MakeCase{"periodic_ends_differ", 2, {0, 1, 2, 3}, {2, 1, 1, 1}, true, 4, E::PeriodicEndsDiffer},
        MakeCase{"periodic_ends_too_large", 2, {0, 1, 2, 3}, {3, 1, 1, 3}, true, 5, E::MultiplicityTooLarge},
        MakeCase{"periodic_wrong_pole_count", 2, {0, 1, 2, 3}, {1, 1, 1, 1}, true, 4, E::PoleCountMismatch},
        MakeCase{"unclamped_open", 2, {0, 1, 2, 3}, {2, 1, 1, 2}, false, 3, std::nullopt},
        MakeCase{"infinite_knot_accepted", 1, {0, 1, kInf}, {2, 1, 2}, false, 3, std::nullopt},
        // No span: too few poles for an open vector.
        MakeCase{"one_pole_of_degree_2", 2, {0, 1, 2, 3}, {1, 1, 1, 1}, false, 1, E::PoleCountMismatch},
        MakeCase{"negative_implied_count", 3, {0, 1}, {1, 1}, false, 0, E::PoleCountMismatch},
        // No span: an unclamped open domain of zero length.
        MakeCase{"empty_open_domain", 2, {0, 1, 2}, {2, 2, 2}, false, 3, E::TooFewKnots},
        // A multiplicity of 0 is not a knot.
        MakeCase{"zero_multiplicity", 3, {0, 0.5, 1}, {4, 0, 4}, false, 4, E::PoleCountMismatch},
        MakeCase{"zero_end_multiplicity", 1, {0, 1, 2}, {2, 1, 0}, false, 1, E::PoleCountMismatch},
        MakeCase{"periodic_zero_multiplicity", 2, {0, 1, 2, 3}, {1, 0, 1, 1}, true, 2, E::PoleCountMismatch},
        MakeCase{"multiplicity_before_zero_check", 2, {0, 1, 2}, {4, 0, 3}, false, 4, E::MultiplicityTooLarge}),
    ParamName{});

TEST(KnotVector, FieldsOfTheAcceptedExamples) {
    const KnotVector cubic = knot_vector(3, {0, 1}, {4, 4}, false, 4);
    EXPECT_EQ(cubic.domain(), (Domain{0, 1}));
    EXPECT_EQ(cubic.pole_count(), 4u);
    EXPECT_EQ(cubic.first_multiplicity(), 4u);
    EXPECT_FALSE(cubic.period().has_value());

    const KnotVector periodic = knot_vector(2, {0, 1, 2, 3}, {1, 1, 1, 1}, true, 3);
    EXPECT_EQ(periodic.domain(), (Domain{0, 3}));
    EXPECT_EQ(periodic.period(), 3.0);
    EXPECT_EQ(periodic.first_multiplicity(), 1u);
    // The flat knots of a periodic vector stop at the end of the period; no wrapped knots are
    // added at either side.
    EXPECT_EQ(std::vector<double>(periodic.flat().begin(), periodic.flat().end()), (std::vector<double>{0, 1, 2, 3}));

    const KnotVector unclamped = knot_vector(2, {0, 1, 2, 3}, {2, 1, 1, 2}, false, 3);
    // The flat knots are 0, 0, 1, 2, 3, 3. The domain runs from index 2, the degree, to index 3,
    // the pole count, so from 1 to 2.
    EXPECT_EQ(unclamped.domain(), (Domain{1, 2}));
}

TEST(KnotVector, FlatKnotsPairUpToTheShorterList) {
    const std::vector<double> knots{0, 1, 2};
    const std::vector<std::uint32_t> mults{2, 0, 3, 7};
    // Knot 1 has multiplicity 0 and disappears; the fourth multiplicity, 7, has no knot and is
    // ignored.
    EXPECT_EQ(flat_knots(knots, mults), (std::vector<double>{0, 0, 2, 2, 2}));
}

TEST(KnotVector, DistinctKnotsFromFlat) {
    // Runs are found by comparing neighbours with ==. The two zeros are equal despite their signs
    // and form one knot that keeps the first sign, while NaN equals nothing, itself included, so
    // each NaN becomes a knot of its own.
    const std::vector<double> flat{-0.0, 0.0, 1, 1, kNaN, kNaN, 2};
    const KnotVector::Distinct d = distinct_knots(flat);
    ASSERT_EQ(d.knots.size(), 5u);
    EXPECT_TRUE(std::signbit(d.knots[0]));
    EXPECT_EQ(d.multiplicities, (std::vector<std::uint32_t>{2, 2, 1, 1, 1}));

    const KnotVector kv = KnotVector::from_flat(2, {0, 0, 0, 0.5, 1, 1, 1}, false);
    EXPECT_EQ(kv.pole_count(), 4u);
    EXPECT_EQ(kv.first_multiplicity(), 3u);
    // Built from flat knots, the vector has no distinct knots until this first call. The call at
    // the end finds them cached.
    EXPECT_TRUE(allocates([&] { (void)kv.knots(); }));
    EXPECT_EQ(std::vector<double>(kv.knots().begin(), kv.knots().end()), (std::vector<double>{0, 0.5, 1}));
    EXPECT_FALSE(allocates([&] { (void)kv.knots(); }));

    const KnotVector pk = KnotVector::from_flat(2, {0, 0, 1, 2, 3, 3}, true);
    // Of the six flat knots the last two are the repeated end of the period, which leaves 4 poles.
    EXPECT_EQ(pk.pole_count(), 4u);
    EXPECT_EQ(pk.first_multiplicity(), 2u);
}

TEST(KnotVector, BezierKnotVector) {
    const KnotVector b = KnotVector::bezier(3, -1.0, 2.0);
    EXPECT_EQ(std::vector<double>(b.flat().begin(), b.flat().end()), (std::vector<double>{-1, -1, -1, -1, 2, 2, 2, 2}));
    EXPECT_EQ(b.pole_count(), 4u);
    EXPECT_EQ(b.first_multiplicity(), 4u);
    EXPECT_FALSE(b.is_periodic());
    EXPECT_TRUE(allocates([&] { (void)b.knots(); }));
    EXPECT_EQ(b.breaks(), (std::vector<double>{-1, 2}));
    // With equal ends all six knots of degree 2 have the same value and merge into a single run,
    // so the multiplicity is 6 and not 3.
    EXPECT_EQ(KnotVector::bezier(2, 1.0, 1.0).first_multiplicity(), 6u);
}

// ---- breaks, smooth regions and crease flags ----

struct BreaksCase {
    std::string name;
    friend void PrintTo(const BreaksCase& c, std::ostream* os) { *os << c.name; }
    KnotVector kv;
    std::vector<double> breaks;
    // Holds one flag for each entry of breaks, in the same order.
    std::vector<bool> creases;
};

class KnotVectorBreaks : public ::testing::TestWithParam<BreaksCase> {};

TEST_P(KnotVectorBreaks, BreaksAndCreaseFlags) {
    const BreaksCase& c = GetParam();
    EXPECT_EQ(c.kv.breaks(), c.breaks);
    EXPECT_EQ(c.kv.crease_breaks(c.breaks), c.creases);
}

// Breaks are the distinct knots inside the domain: six simple knots at degree 2 leave only 2 and
// 3. A break is a crease when its multiplicity reaches the degree, so at degree 1 every knot is
// one. The ends of an open vector are flagged whatever their multiplicity, whereas a periodic seam
// follows the same rule as an interior knot.
INSTANTIATE_TEST_SUITE_P(
    Table, KnotVectorBreaks,
    ::testing::Values(
        BreaksCase{"clamped", knot_vector(2, {0, 1, 2}, {3, 1, 3}, false, 4), {0, 1, 2}, {true, false, true}},
        BreaksCase{"clamped_crease",
                   knot_vector(2, {0, 1, 2, 3}, {3, 2, 1, 3}, false, 6),
                   {0, 1, 2, 3},
                   {true, true, false, true}},
        BreaksCase{"unclamped", knot_vector(2, {0, 1, 2, 3, 4, 5}, {1, 1, 1, 1, 1, 1}, false, 3), {2, 3}, {true, true}},
        BreaksCase{"periodic_smooth_seam",
                   knot_vector(2, {0, 1, 2, 3}, {1, 1, 1, 1}, true, 3),
                   {0, 1, 2, 3},
                   {false, false, false, false}},
        BreaksCase{"periodic_creased_seam",
                   knot_vector(2, {0, 1, 2, 3}, {2, 1, 2, 2}, true, 5),
                   {0, 1, 2, 3},
                   {true, false, true, true}},
        BreaksCase{
            "degree_1_every_knot", knot_vector(1, {0, 1, 2}, {2, 1, 2}, false, 3), {0, 1, 2}, {true, true, true}}),
    ParamName{});

TEST(KnotVector, CreaseFlagOfABreakThatIsNoKnot) {
    const KnotVector kv = knot_vector(1, {0, 1, 2}, {2, 1, 2}, false, 3);
    const std::vector<double> breaks{0, 0.5, 1, 2};
    // Flags are matched to knots by value, not by position: 0.5 is no knot and gets false, and the
    // entries after it still find their own knots.
    EXPECT_EQ(kv.crease_breaks(breaks), (std::vector<bool>{true, false, true, true}));
}

struct RegionsCase {
    std::string name;
    friend void PrintTo(const RegionsCase& c, std::ostream* os) { *os << c.name; }
    KnotVector kv;
    // Holds nothing when a periodic vector has no crease, since a smooth closed curve has no place
    // to start a region.
    std::optional<std::vector<std::pair<double, double>>> regions;
};

class KnotVectorRegions : public ::testing::TestWithParam<RegionsCase> {};

TEST_P(KnotVectorRegions, SmoothRegions) { EXPECT_EQ(GetParam().kv.smooth_regions(), GetParam().regions); }

using Regions = std::vector<std::pair<double, double>>;
// Regions run from crease to crease. In a periodic vector without a creased seam, the last region
// crosses the seam and ends at the first crease plus the period. With period 3 and creases at 1
// and 2 that gives {1, 2} and {2, 4}, and a single crease at 1 gives {1, 4}. A creased seam splits
// the domain there, so no region passes its end.
INSTANTIATE_TEST_SUITE_P(
    Table, KnotVectorRegions,
    ::testing::Values(
        RegionsCase{"open_with_crease", knot_vector(2, {0, 1, 2, 3}, {3, 2, 1, 3}, false, 6), Regions{{0, 1}, {1, 3}}},
        RegionsCase{"open_without_crease", knot_vector(3, {0, 1, 2}, {4, 1, 4}, false, 5), Regions{{0, 2}}},
        RegionsCase{"periodic_smooth", knot_vector(2, {0, 1, 2, 3}, {1, 1, 1, 1}, true, 3), std::nullopt},
        RegionsCase{"periodic_one_crease", knot_vector(2, {0, 1, 2, 3}, {1, 2, 1, 1}, true, 4), Regions{{1, 4}}},
        RegionsCase{"periodic_two_creases", knot_vector(2, {0, 1, 2, 3}, {1, 2, 2, 1}, true, 5),
                    Regions{{1, 2}, {2, 4}}},
        RegionsCase{"periodic_creased_seam", knot_vector(2, {0, 1, 2, 3}, {2, 1, 2, 2}, true, 5),
                    Regions{{0, 2}, {2, 3}}}),
    ParamName{});

// ---- equality and copies ----

TEST(KnotVector, EqualityIgnoresTheCache) {
    // This vector has its distinct knots from the start and the next one does not, yet they must
    // compare equal. Only degree, flat knots and periodicity may decide.
    const KnotVector built = knot_vector(2, {0, 0.5, 1}, {3, 1, 3}, false, 4);
    const KnotVector flat = KnotVector::from_flat(2, {0, 0, 0, 0.5, 1, 1, 1}, false);
    EXPECT_TRUE(built == flat);
    EXPECT_FALSE(built == KnotVector::from_flat(3, {0, 0, 0, 0.5, 1, 1, 1}, false));
    EXPECT_FALSE(built == KnotVector::from_flat(2, {0, 0, 0, 0.5, 1, 1, 1}, true));
    EXPECT_TRUE(KnotVector::from_flat(1, {-0.0, -0.0, 1, 1}, false) == KnotVector::from_flat(1, {0, 0, 1, 1}, false));
    // Knots compare as doubles do: -0.0 equals 0.0, but a vector holding NaN is not equal even to
    // one built from the same values.
    EXPECT_FALSE(KnotVector::from_flat(1, {0, 0, kNaN, 1, 1}, false) ==
                 KnotVector::from_flat(1, {0, 0, kNaN, 1, 1}, false));

    // Comparing worked out no distinct knots: neither the copy made before
    // asking nor the vector itself has them yet; a copy made after has.
    const KnotVector copy_before = flat;
    EXPECT_TRUE(allocates([&] { (void)copy_before.knots(); }));
    EXPECT_TRUE(allocates([&] { (void)flat.knots(); }));
    const KnotVector copy_after = flat;
    EXPECT_FALSE(allocates([&] { (void)copy_after.knots(); }));
}

// A copy owns its knots; a move (construction or assignment) hands over the
// knots where they are, owned or viewed, with the distinct-knot cache, and
// leaves an empty vector behind.
TEST(KnotVector, CopiesOwnAndMovesHandOverTheirKnots) {
    const std::vector<double> holder{0, 0, 0, 0.5, 1, 1, 1};
    for (const bool viewed : {false, true}) {
        SCOPED_TRACE(viewed ? "viewing" : "owning");
        // A viewing vector reads the caller's array in place, so holder has to outlive it and
        // every vector its knots are moved to.
        KnotVector source = viewed ? KnotVector::viewing(2, holder, false) : KnotVector::from_flat(2, holder, false);
        (void)source.knots();
        // The address identifies the storage, so the checks below can tell knots that were handed
        // over from knots that were copied.
        const double* at = source.flat().data();
        EXPECT_EQ(at == holder.data(), viewed);

        const KnotVector copy = source;
        // Even the copy of a view gets storage of its own, so it does not depend on holder.
        EXPECT_NE(copy.flat().data(), at);
        EXPECT_TRUE(copy == source);

        KnotVector moved = std::move(source);
        EXPECT_EQ(moved.flat().data(), at);
        EXPECT_FALSE(allocates([&] { (void)moved.knots(); }));
        // The standard library promises only a valid state after a move; this class promises an
        // empty vector, and the test holds it to that.
        EXPECT_TRUE(source.flat().empty());

        // The target starts with other knots, so the assignment has to replace both its knots and
        // anything cached for them.
        KnotVector assigned = KnotVector::bezier(1, 5.0, 6.0);
        assigned = std::move(moved);
        EXPECT_EQ(assigned.flat().data(), at);
        EXPECT_FALSE(allocates([&] { (void)assigned.knots(); }));
        EXPECT_TRUE(moved.flat().empty());
        EXPECT_TRUE(assigned == copy);
        // Finding a cache without allocating does not show that it is the right one, so the values
        // are compared as well after two moves.
        EXPECT_EQ(std::vector<double>(assigned.knots().begin(), assigned.knots().end()),
                  (std::vector<double>{0, 0.5, 1}));
    }
}

}  // namespace
}  // namespace tavrilon
