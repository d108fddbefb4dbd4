// Surface editing in either direction: every edit keeps the shape (checked on a
// dense grid against the unedited surface), keeps the other direction, and
// reports its failures in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "allocation_count.hpp"
#include "bspline/editing/surface_patches.hpp"
#include "bspline_surface_oracle.hpp"
#include "param_name.hpp"
#include "shape_comparison.hpp"
#include "surfaces/bspline/bspline_surface_editing.hpp"

namespace tavrilon {
namespace {

using testing_support::catalogue_surface;
using testing_support::kNaN;
using testing_support::ParamName;
using testing_support::same_surface_shape;
using testing_support::SurfaceCase;
using testing_support::surface_catalogue;

using D = SurfaceDirection;
using Range = Domain;

// Compares representations instead of values, so 0.0 and -0.0 count as different and a NaN equals
// a NaN with the same bits. The plain == would decide both the other way round.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
bool same_bits(const Point3D& a, const Point3D& b) {
    return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z);
}

// 1e-12 relative to the size of the poles.
double tolerance_of(const BSplineSurface& s) {
    // Starting from 1 keeps the tolerance from falling below 1e-12 when the poles lie near the
    // origin. A largest coordinate of 250 gives 2.5e-10.
    double scale = 1.0;
    for (const Point3D& q : s.poles()) {
        scale = std::fmax(scale, std::fmax(std::fabs(q.x), std::fmax(std::fabs(q.y), std::fabs(q.z))));
    }
    return 1e-12 * scale;
}

// a and b agree on a 41 x 41 grid (plus as many jittered samples and every
// break) of the rectangle.
::testing::AssertionResult same_over(const BSplineSurface& a, const BSplineSurface& b, Range u, Range v) {
    // The tolerance is taken from a alone, so the order of the arguments matters: callers pass the
    // unedited surface first and the edited one second.
    return same_surface_shape(a, b, u, v, tolerance_of(a), 40);
}
::testing::AssertionResult same_over_domain(const BSplineSurface& a, const BSplineSurface& b) {
    // The rectangle also comes from a, so an edit that changed the bounds of b is still measured
    // over the unedited domain.
    return same_over(a, b, a.u_bounds(), a.v_bounds());
}

// Hands back a reference, so s has to outlive its use. The tests keep their surfaces in named
// locals for that reason.
const KnotVector& knots_of(const BSplineSurface& s, D d) { return d == D::U ? s.u_knot_vector() : s.v_knot_vector(); }
const KnotVector& other_knots(const BSplineSurface& s, D d) {
    return d == D::U ? s.v_knot_vector() : s.u_knot_vector();
}
std::size_t pole_count(const BSplineSurface& s, D d) { return d == D::U ? s.u_pole_count() : s.v_pole_count(); }

// A value strictly inside span `which` (modulo the span count) of d's domain.
double inside_span(const BSplineSurface& s, D d, std::size_t which, double fraction) {
    // n breaks bound n - 1 spans, and the modulo lets a test ask for span 1 of a surface that has
    // a single span: it then gets span 0. With breaks 0, 0.5, 1, which = 1 and fraction = 0.37 the
    // result is 0.5 + 0.5 * 0.37 = 0.685. The fraction has to lie strictly between 0 and 1, or the
    // value lands on a break and is no longer a new knot.
    const std::vector<double> br = knots_of(s, d).breaks();
    const std::size_t i = which % (br.size() - 1);
    return br[i] + (br[i + 1] - br[i]) * fraction;
}

// Either direction of every catalogue surface.
struct EditCase {
    SurfaceCase surface;
    D direction;
    std::string name;
};

// Each surface enters twice, and the suffix keeps the two names apart, since gtest needs distinct
// names within an instantiated suite.
std::vector<EditCase> edit_cases() {
    std::vector<EditCase> out;
    for (const SurfaceCase& c : surface_catalogue()) {
        out.push_back({c, D::U, c.name + "_u"});
        out.push_back({c, D::V, c.name + "_v"});
    }
    return out;
}

// Binds the direction of the current case into the editing functions, so that one test body serves
// both u and v. The wrappers pass their arguments on unchanged; what a test expects of the
// direction that was not edited is gathered in expect_other_kept.
class SurfaceEditing : public ::testing::TestWithParam<EditCase> {
protected:
    BSplineSurface surface() const { return catalogue_surface(GetParam().surface, 77); }
    D dir() const { return GetParam().direction; }

    std::expected<BSplineSurface, KnotInsertionError> insert(const BSplineSurface& s, double t,
                                                             std::uint32_t times) const {
        return insert_knot(s, dir(), t, times);
    }
    std::expected<BSplineSurface, KnotInsertionError> refine(const BSplineSurface& s,
                                                             std::span<const double> ks) const {
        return refine_knots(s, dir(), ks);
    }
    std::expected<std::pair<BSplineSurface, std::uint32_t>, KnotRemovalError> remove(const BSplineSurface& s, double t,
                                                                                     std::uint32_t times,
                                                                                     double tol) const {
        return remove_knot(s, dir(), t, times, tol);
    }
    std::expected<BSplineSurface, DegreeElevationError> elevate(const BSplineSurface& s, std::uint64_t k) const {
        return elevate_degree(s, dir(), k);
    }
    std::expected<std::pair<BSplineSurface, BSplineSurface>, BSplineSplitError> split(const BSplineSurface& s,
                                                                                      double t) const {
        return split_at(s, dir(), t);
    }
    std::expected<BSplineSurface, BSplineSplitError> extract_in(const BSplineSurface& s, double a, double b) const {
        return extract(s, dir(), a, b);
    }
    BSplineSurface reverse(const BSplineSurface& s) const { return reversed(s, dir()); }
    // The rectangle of s with d's range replaced.
    std::pair<Range, Range> with_range(const BSplineSurface& s, Range r) const {
        // The pair is ordered u first, then v, as same_over takes its ranges. For an edit in v
        // with r = [0.5, 1] it is the u bounds of s followed by [0.5, 1].
        return dir() == D::U ? std::pair(r, s.v_bounds()) : std::pair(s.u_bounds(), r);
    }
    // The other direction and the row layout are untouched.
    void expect_other_kept(const BSplineSurface& before, const BSplineSurface& after) const {
        // The knots of the other direction are compared exactly, with no tolerance. The pole
        // values are not looked at here; the shape comparison in each test covers them.
        EXPECT_EQ(other_knots(after, dir()), other_knots(before, dir()));
        // The poles form one flat array, so its size must be the product of the two counts. A row
        // lost or doubled by an edit shows up here before any evaluation.
        EXPECT_EQ(after.poles().size(), after.u_pole_count() * after.v_pole_count());
        EXPECT_EQ(after.is_rational(), before.is_rational());
        if (after.weights()) {
            EXPECT_EQ(after.weights()->size(), after.poles().size());
        }
    }
};

TEST_P(SurfaceEditing, InsertionAndRefinementKeepTheShape) {
    const BSplineSurface s = surface();
    // The fraction 0.37 keeps t off the breaks, so t starts with multiplicity 0 and one copy fits
    // at any degree from 1 up. Each inserted copy adds exactly one pole to the edited direction
    // and none to the other.
    const double t = inside_span(s, dir(), 1, 0.37);
    const auto once = insert(s, t, 1);
    ASSERT_TRUE(once.has_value());
    EXPECT_EQ(pole_count(*once, dir()), pole_count(s, dir()) + 1);
    EXPECT_EQ(knots_of(*once, dir()).is_periodic(), knots_of(s, dir()).is_periodic());
    expect_other_kept(s, *once);
    EXPECT_TRUE(same_over_domain(s, *once));

    // Two copies of a new value (one when the degree is 1) and t.
    const double m0 = inside_span(s, dir(), 0, 0.5);
    // m0 and t sit at different fractions of their spans, so they stay distinct even when the
    // direction has a single span and both fall into it.
    std::vector<double> list{m0, t};
    // An inner knot may be repeated up to the degree, so a second copy of m0 needs degree 2 or
    // more.
    if (knots_of(s, dir()).degree() >= 2) list.push_back(m0);
    // refine_knots rejects a list that is not ascending with KnotsNotSorted, and the second m0 was
    // appended behind t. Sorting brings the equal values together.
    std::sort(list.begin(), list.end());
    const std::size_t copies = list.size();
    const auto refined = refine(s, list);
    ASSERT_TRUE(refined.has_value());
    // Repeated values count separately: the list m0, m0, t adds three poles.
    EXPECT_EQ(pole_count(*refined, dir()), pole_count(s, dir()) + copies);
    expect_other_kept(s, *refined);
    EXPECT_TRUE(same_over_domain(s, *refined));
}

TEST_P(SurfaceEditing, ElevationKeepsTheShapeAndThePeriodicFlag) {
    const BSplineSurface s = surface();
    const std::size_t p = knots_of(s, dir()).degree();
    // Degree 25 is the highest allowed. Degree 3 is raised by 2, degree 24 by 1, and degree 25 by
    // 0, so the edit stays valid for every catalogue surface.
    const std::uint64_t amount = p + 2 <= 25 ? 2 : 25 - p;
    const auto up = elevate(s, amount);
    ASSERT_TRUE(up.has_value());
    EXPECT_EQ(knots_of(*up, dir()).degree(), p + amount);
    EXPECT_EQ(knots_of(*up, dir()).is_periodic(), knots_of(s, dir()).is_periodic());
    expect_other_kept(s, *up);
    EXPECT_TRUE(same_over_domain(s, *up));

    // Raising by 0 is a valid request and gives an equal surface, while 26 - p lands on degree 26
    // whatever p is, one past the limit.
    const auto zero = elevate(s, 0);
    ASSERT_TRUE(zero.has_value());
    EXPECT_EQ(*zero, s);
    EXPECT_FALSE(elevate(s, 26 - p).has_value());
}

TEST_P(SurfaceEditing, InsertedKnotsComeOutAgain) {
    const BSplineSurface s = surface();
    const double t = inside_span(s, dir(), 1, 0.41);
    // The number of copies is held to the degree, the highest multiplicity of an inner knot, so
    // the insertion cannot fail with MultiplicityOverflow at degree 1.
    const std::uint32_t copies = knots_of(s, dir()).degree() >= 2 ? 2 : 1;
    const auto more = insert(s, t, copies);
    ASSERT_TRUE(more.has_value());
    // Removal returns the surface together with the number of copies that really came out. That
    // number may be below the request without being an error, so it is checked separately further
    // down.
    const auto back = remove(*more, t, copies, 1e-9);
    ASSERT_TRUE(back.has_value());
    expect_other_kept(s, back->first);
    // Removal was allowed to deviate by 1e-9, so the shape is held to that bound and not to the
    // tighter one of same_over.
    EXPECT_TRUE(same_surface_shape(s, back->first, s.u_bounds(), s.v_bounds(), 1e-9, 40));
    // A periodic direction keeps at least degree + 2 - multiplicity poles.
    if (pole_count(s, dir()) < knots_of(s, dir()).degree() + 1) {
        // A clamped direction has at least degree + 1 poles, so this branch is taken by periodic
        // directions alone. A copy may have to stay there, and the result then cannot be compared
        // with s knot by knot and pole by pole.
        EXPECT_GE(back->second, 1u);
        return;
    }
    EXPECT_EQ(back->second, copies);
    EXPECT_EQ(knots_of(back->first, dir()), knots_of(s, dir()));
    // Dividing by 1e-12 turns tolerance_of back into the size of the poles, so the bound is 1e-9
    // relative to that size: a largest coordinate of 5 gives 5e-9. Weights are held to a plain
    // 1e-9 instead.
    const double tol = 1e-9 * tolerance_of(s) / 1e-12;
    ASSERT_EQ(back->first.poles().size(), s.poles().size());
    for (std::size_t i = 0; i < s.poles().size(); ++i) {
        EXPECT_LE(distance(back->first.poles()[i], s.poles()[i]), tol) << i;
        if (s.weights()) {
            EXPECT_NEAR((*back->first.weights())[i], (*s.weights())[i], 1e-9) << i;
        }
    }
}

TEST_P(SurfaceEditing, SplitHalvesMatchOnTheirRanges) {
    const BSplineSurface s = surface();
    const Domain d = knots_of(s, dir()).domain();
    const double t = inside_span(s, dir(), 1, 0.6);
    const auto halves = split(s, t);
    ASSERT_TRUE(halves.has_value());
    const auto& [lo, hi] = *halves;
    // A part of a closed direction is no longer closed, so both halves lose the periodic flag even
    // where s has it.
    EXPECT_FALSE(knots_of(lo, dir()).is_periodic());
    EXPECT_FALSE(knots_of(hi, dir()).is_periodic());
    // The halves keep the parameters of s and are not rescaled to [0, 1]. The cut is compared
    // exactly, so the end of lo and the start of hi are the same number t, and s and a half can be
    // evaluated at the same (u, v).
    EXPECT_EQ(knots_of(lo, dir()).domain(), (Range{d.start, t}));
    EXPECT_EQ(knots_of(hi, dir()).domain(), (Range{t, d.end}));
    expect_other_kept(s, lo);
    expect_other_kept(s, hi);
    const auto [lu, lv] = with_range(s, {d.start, t});
    EXPECT_TRUE(same_over(s, lo, lu, lv));
    const auto [hu, hv] = with_range(s, {t, d.end});
    EXPECT_TRUE(same_over(s, hi, hu, hv));
}

TEST_P(SurfaceEditing, ExtractionMatchesOverItsRange) {
    const BSplineSurface s = surface();
    const KnotVector& kv = knots_of(s, dir());
    const Domain d = kv.domain();
    const double w = d.end - d.start;
    // Across the seam of a periodic direction.
    const Range r = kv.is_periodic() ? Range{d.start + 0.75 * w, d.start + 1.5 * w}
                                     : Range{d.start + 0.2 * w, d.start + 0.7 * w};
    // For a periodic domain [0, 4] the range is [3, 6], which passes the seam at 4 and is shorter
    // than one period. For a clamped domain [0, 4] it is [0.8, 2.8], strictly inside. In the first
    // case the comparison below also evaluates s beyond the end of its domain, where the periodic
    // direction has to wrap.
    const auto piece = extract_in(s, r.start, r.end);
    ASSERT_TRUE(piece.has_value());
    EXPECT_FALSE(knots_of(*piece, dir()).is_periodic());
    expect_other_kept(s, *piece);
    const auto [u, v] = with_range(s, r);
    EXPECT_TRUE(same_over(s, *piece, u, v));
}

// S'(u, v) = S(a + b - u, v) or S(u, a + b - v).
struct Mirrored {
    // Held by reference, so the surface must outlive this object. The test builds it as a
    // temporary inside the comparison, while s is a local of the test body.
    const BSplineSurface& s;
    D d;
    // Start plus end of the mirrored domain, which swaps the two ends: over [0, 3] the parameter 1
    // reads s at 2, and 0 reads it at 3.
    double sum;
    Point3D eval_point(double u, double v) const {
        return d == D::U ? s.eval_point(sum - u, v) : s.eval_point(u, sum - v);
    }
};

TEST_P(SurfaceEditing, ReversalMirrorsTheParameter) {
    const BSplineSurface s = surface();
    const Domain d = knots_of(s, dir()).domain();
    const BSplineSurface r = reverse(s);
    EXPECT_EQ(knots_of(r, dir()).is_periodic(), knots_of(s, dir()).is_periodic());
    // Reversal mirrors within the same domain: start and end keep their values, and the poles and
    // inner knots change places.
    EXPECT_EQ(knots_of(r, dir()).domain(), d);
    expect_other_kept(s, r);
    EXPECT_TRUE(
        same_surface_shape(r, Mirrored{s, dir(), d.start + d.end}, r.u_bounds(), r.v_bounds(), tolerance_of(s), 40));

    // Two reversals must give back every pole and weight bit for bit, which leaves no room for
    // rounding on the way. Knots are treated more loosely below: the two end knots have to be
    // equal, while EXPECT_DOUBLE_EQ lets the others differ by up to 4 units in the last place.
    const BSplineSurface twice = reverse(r);
    ASSERT_EQ(twice.poles().size(), s.poles().size());
    for (std::size_t i = 0; i < s.poles().size(); ++i) {
        EXPECT_TRUE(same_bits(twice.poles()[i], s.poles()[i])) << i;
        if (s.weights()) {
            EXPECT_TRUE(same_bits((*twice.weights())[i], (*s.weights())[i])) << i;
        }
    }
    const auto f0 = knots_of(s, dir()).flat();
    const auto f2 = knots_of(twice, dir()).flat();
    ASSERT_EQ(f0.size(), f2.size());
    EXPECT_EQ(f2.front(), f0.front());
    EXPECT_EQ(f2.back(), f0.back());
    // Interior knots up to the last bit.
    for (std::size_t i = 0; i < f0.size(); ++i) EXPECT_DOUBLE_EQ(f2[i], f0[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, SurfaceEditing, ::testing::ValuesIn(edit_cases()), ParamName{});

class SurfacePatches : public ::testing::TestWithParam<SurfaceCase> {};

// Patches are indexed first by u span, then by v span, matching the breaks bu and bv. The size
// checks are ASSERTs because the loops read bu[i + 1] and bv[j + 1], which would run past the end
// if there were a patch too many.
TEST_P(SurfacePatches, EveryPatchMatchesItsSpanPair) {
    const BSplineSurface s = catalogue_surface(GetParam(), 91);
    const std::vector<double> bu = s.u_knot_vector().breaks();
    const std::vector<double> bv = s.v_knot_vector().breaks();
    const auto patches = to_bezier_patches(s);
    ASSERT_EQ(patches.size(), bu.size() - 1);
    for (std::size_t i = 0; i < patches.size(); ++i) {
        ASSERT_EQ(patches[i].size(), bv.size() - 1) << i;
        for (std::size_t j = 0; j < patches[i].size(); ++j) {
            const BSplineSurface& patch = patches[i][j];
            EXPECT_EQ(patch.u_pole_count(), s.u_degree() + 1);
            EXPECT_EQ(patch.v_pole_count(), s.v_degree() + 1);
            // Each patch keeps the parameter range of its span pair, with the break values taken
            // over exactly, so it can be compared with s at the same (u, v). Degree + 1 poles each
            // way means one Bezier piece: 4 x 4 for a bicubic surface.
            EXPECT_EQ(patch.u_knot_vector(), KnotVector::bezier(s.u_degree(), bu[i], bu[i + 1]));
            EXPECT_EQ(patch.v_knot_vector(), KnotVector::bezier(s.v_degree(), bv[j], bv[j + 1]));
            EXPECT_EQ(patch.is_rational(), s.is_rational());
            EXPECT_TRUE(same_over(s, patch, {bu[i], bu[i + 1]}, {bv[j], bv[j + 1]})) << i << ", " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, SurfacePatches, ::testing::ValuesIn(surface_catalogue()), ParamName{});

// A clamped bicubic sheet with 3 u spans and 2 v spans.
BSplineSurface three_by_two(bool rational) {
    // The pole counts follow from the knots below: multiplicities 4 + 1 + 1 + 4 = 10 less degree +
    // 1 = 4 give 6 in u, and 4 + 1 + 4 = 9 less 4 give 5 in v. Changing a multiplicity means
    // changing these sizes too.
    std::vector<std::vector<Point3D>> poles(6, std::vector<Point3D>(5));
    std::vector<std::vector<double>> weights(6, std::vector<double>(5));
    testing_support::Random rng(5);
    for (std::size_t a = 0; a < 6; ++a) {
        for (std::size_t b = 0; b < 5; ++b) {
            poles[a][b] = {double(a), double(b), rng.uniform(-1, 1)};
            // Weights are drawn even when they are not used, so that the random sequence, and with
            // it the poles, is the same for the rational and the polynomial sheet.
            weights[a][b] = rng.uniform(0.5, 2.0);
        }
    }
    return *BSplineSurface::make(3, 3, poles, rational ? std::optional(weights) : std::nullopt, {0, 1, 2, 3},
                                 {4, 1, 1, 4}, {0, 0.5, 1}, {4, 1, 4}, false, false);
}

TEST(SurfacePatchWalk, VisitsStripByStripThenAlongU) {
    for (bool rational : {false, true}) {
        const BSplineSurface s = three_by_two(rational);
        std::vector<std::pair<std::size_t, std::size_t>> order;
        // Works on the knot vectors and flat arrays directly, where an empty weight span stands
        // for a polynomial surface. The patches are handed to the callback one at a time, and the
        // order of these calls is what the test records.
        editing::surface_patches(s.u_knot_vector(), s.v_knot_vector(), s.poles(),
                                 s.weights() ? std::span<const double>(*s.weights()) : std::span<const double>(),
                                 [&](editing::BezierPatch&& p) {
                                     EXPECT_EQ(p.poles.size(), 16u);
                                     EXPECT_EQ(p.weights.has_value(), rational);
                                     // The u breaks are 0, 1, 2, 3, so the start of a span equals
                                     // its index. The v breaks are 0, 0.5, 1, so v_start is 0 in
                                     // the first strip and 0.5 in the second, which is recorded as
                                     // 1.
                                     EXPECT_EQ(p.u_start, double(p.u_span));
                                     order.emplace_back(p.u_span, p.v_start == 0.0 ? 0 : 1);
                                 });
        // The walk runs through u fastest, whereas to_bezier_patches groups by u first: its result
        // has 3 rows of 2 patches. Code that stores the walk's patches into such rows has to place
        // them by span index, not append them as they come.
        const std::vector<std::pair<std::size_t, std::size_t>> expected{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
        EXPECT_EQ(order, expected);
        const auto patches = to_bezier_patches(s);
        ASSERT_EQ(patches.size(), 3u);
        for (const auto& row : patches) EXPECT_EQ(row.size(), 2u);
    }
}

TEST(SurfacePatchWalk, ASingleBezierPatchComesBackAsItIs) {
    // Picks by position, so a new entry placed earlier in the catalogue would change the surface
    // under test. It has to stay rational, because the weights are dereferenced below.
    const BSplineSurface s = catalogue_surface(surface_catalogue()[8], 3);  // nine_cubic, rational
    const BSplineSurface one = *extract(s, {0.0, 1.0}, {0.0, 1.0});
    const auto patches = to_bezier_patches(one);
    ASSERT_EQ(patches.size(), 1u);
    ASSERT_EQ(patches[0].size(), 1u);
    const BSplineSurface& patch = patches[0][0];
    EXPECT_EQ(patch.u_knot_vector(), one.u_knot_vector());
    EXPECT_EQ(patch.v_knot_vector(), one.v_knot_vector());
    for (std::size_t i = 0; i < one.poles().size(); ++i) {
        // Weights must come through unchanged to the bit, while poles are allowed a distance of
        // 1.6e-11.
        EXPECT_TRUE(same_bits((*patch.weights())[i], (*one.weights())[i])) << i;
        EXPECT_LE(distance(patch.poles()[i], one.poles()[i]), 1e-12 * 16) << i;
    }
}

// ---- shortcuts and failures --------------------------------------------------------

TEST(SurfaceEditingShortcuts, NothingToDoReturnsACopyWithItsPatchTree) {
    // The patch tree is asked for once before the edits. A result that is a copy of s then has the
    // tree already and asking again allocates nothing, whereas a newly built surface must allocate
    // its own. The allocation checks below tell the two apart.
    const BSplineSurface s = three_by_two(true);
    (void)s.patch_tree();
    // With 0 copies to insert the value is not examined, so even a NaN succeeds. Removal differs:
    // with a count of 0 it still rejects a NaN knot, as the failure test below shows.
    const auto none = insert_knot(s, D::U, kNaN, 0);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(*none, s);
    EXPECT_FALSE(allocates([&] { (void)none->patch_tree(); }));
    const auto refined = refine_knots(s, D::V, {});
    EXPECT_FALSE(allocates([&] { (void)refined->patch_tree(); }));
    const auto kept = remove_knot(s, D::U, 1.0, 0, 0.0);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->second, 0u);
    EXPECT_FALSE(allocates([&] { (void)kept->first.patch_tree(); }));
    // The shape needs the knot: nothing removed.
    const auto refused = remove_knots(s, D::V, std::vector<double>{0.5}, 0.0);
    ASSERT_TRUE(refused.has_value());
    // A knot that cannot come out within the deviation is no error: the call succeeds with a count
    // of 0 and a surface equal to s.
    EXPECT_EQ(refused->second, 0u);
    EXPECT_EQ(refused->first, s);
    // These ranges are the full domain in both directions, so nothing is cut off and the copy
    // keeps its tree.
    const auto whole = extract(s, {0.0, 3.0}, {0.0, 1.0});
    ASSERT_TRUE(whole.has_value());
    EXPECT_FALSE(allocates([&] { (void)whole->patch_tree(); }));
    // Elevation by 0 takes the road of an edit: a new value.
    const auto same = elevate_degree(s, D::V, 0);
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(*same, s);
    EXPECT_TRUE(allocates([&] { (void)same->patch_tree(); }));
}

TEST(SurfaceEditingFailures, ComeInTheirOrder) {
    const BSplineSurface s = three_by_two(false);
    const double inf = std::numeric_limits<double>::infinity();
    // The sheet has degree 3, with u knots 0, 1, 2, 3 and v knots 0, 0.5, 1. Several calls below
    // break more than one rule at once, and the error they return fixes which test comes first.
    EXPECT_EQ(insert_knot(s, D::U, kNaN, 1).error(), KnotInsertionError::NonFiniteKnot);
    EXPECT_EQ(insert_knot(s, D::V, 7.0, 1).error(), KnotInsertionError::KnotOutOfBounds);
    EXPECT_EQ(insert_knot(s, D::U, 1.5, 30).error(), KnotInsertionError::MultiplicityOverflow);
    // The end knot 0 already has multiplicity 4, so not even one more copy fits.
    EXPECT_EQ(insert_knot(s, D::V, 0.0, 1).error(), KnotInsertionError::MultiplicityOverflow);
    // The list holds a NaN and a value out of bounds; the NaN is reported.
    EXPECT_EQ(refine_knots(s, D::U, std::vector<double>{kNaN, 7.0}).error(), KnotInsertionError::NonFiniteKnot);
    EXPECT_EQ(refine_knots(s, D::U, std::vector<double>{2.5, 0.5}).error(), KnotInsertionError::KnotsNotSorted);
    // The knot 0.5 is there once. Two more copies make 3, equal to the degree and still allowed;
    // three more make 4 and overflow.
    EXPECT_TRUE(insert_knot(s, D::V, 0.5, 2).has_value());
    EXPECT_EQ(insert_knot(s, D::V, 0.5, 3).error(), KnotInsertionError::MultiplicityOverflow);

    // The deviation is tested before anything else: a negative one fails even with an empty list,
    // and a NaN one wins over a NaN knot. Negative zero passes further down, since it is not less
    // than 0.
    EXPECT_EQ(remove_knots(s, D::U, {}, -1.0).error(), KnotRemovalError::InvalidDeviation);
    EXPECT_EQ(remove_knot(s, D::U, kNaN, 0, kNaN).error(), KnotRemovalError::InvalidDeviation);
    EXPECT_EQ(remove_knot(s, D::U, kNaN, 0, 0.0).error(), KnotRemovalError::NonFiniteKnot);
    EXPECT_EQ(remove_knot(s, D::U, 0.0, 1, 0.0).error(), KnotRemovalError::KnotNotInterior);
    EXPECT_EQ(remove_knot(s, D::V, 0.25, 1, 0.0).error(), KnotRemovalError::NotAKnot);
    // The list is judged from front to back, so the first bad entry decides. Swapping the same two
    // values in the next line swaps the error: 0.25 is no knot, and 1.0 is a knot but an end of
    // the domain.
    EXPECT_EQ(remove_knots(s, D::V, std::vector<double>{0.25, 1.0}, 0.0).error(), KnotRemovalError::NotAKnot);
    EXPECT_EQ(remove_knots(s, D::V, std::vector<double>{1.0, 0.25}, 0.0).error(), KnotRemovalError::KnotNotInterior);
    EXPECT_TRUE(remove_knots(s, D::U, {}, -0.0).has_value());

    EXPECT_EQ(split_at(s, D::U, inf).error(), BSplineSplitError::NonFiniteParameter);
    EXPECT_EQ(split_at(s, D::U, -0.5).error(), BSplineSplitError::ParameterOutOfBounds);
    // 1.0 is inside the closed domain, so it is not out of bounds, but the upper piece would have
    // no length.
    EXPECT_EQ(split_at(s, D::V, 1.0).error(), BSplineSplitError::EmptyPiece);
    EXPECT_EQ(extract(s, D::V, 0.5, 0.5).error(), BSplineSplitError::EmptyPiece);
    EXPECT_EQ(extract(s, {0.5, 1.0}, {0.0, 2.0}).error(), BSplineSplitError::ParameterOutOfBounds);
    // The u range is reversed and the v range holds a NaN. The u error is returned, so u is judged
    // before v.
    EXPECT_EQ(extract(s, {1.0, 0.5}, {kNaN, 2.0}).error(), BSplineSplitError::EmptyPiece);
    EXPECT_EQ(elevate_degree(s, D::U, 23).error(), DegreeElevationError::DegreeTooHigh);
    // In 64 bits 3 + max wraps round to 2, which would look like a valid degree. The limit
    // therefore has to be tested without forming that sum.
    EXPECT_EQ(elevate_degree(s, D::U, std::numeric_limits<std::uint64_t>::max()).error(),
              DegreeElevationError::DegreeTooHigh);
    EXPECT_EQ(elevate_degree(s, D::U, 22)->u_degree(), 25u);
}

TEST(SurfaceEditingRational, UntouchedRowsKeepTheirBits) {
    const BSplineSurface s = three_by_two(true);
    // The ends of a clamped direction do not move when a knot is inserted between them, so the
    // first and last rows must be carried over without rounding, weights included.
    const BSplineSurface in_u = *insert_knot(s, D::U, 1.5, 1);
    const std::size_t n_v = s.v_pole_count();
    // Rows lie one after another, n_v poles each. Here 7 rows of 5 put the last row at index 30,
    // against 25 in the 6 rows of s.
    const std::size_t last = in_u.poles().size() - n_v;
    const std::size_t src_last = s.poles().size() - n_v;
    for (std::size_t b = 0; b < n_v; ++b) {
        EXPECT_TRUE(same_bits(in_u.poles()[b], s.poles()[b]));
        EXPECT_TRUE(same_bits((*in_u.weights())[b], (*s.weights())[b]));
        EXPECT_TRUE(same_bits(in_u.poles()[last + b], s.poles()[src_last + b]));
        EXPECT_TRUE(same_bits((*in_u.weights())[last + b], (*s.weights())[src_last + b]));
    }
    const BSplineSurface up_v = *elevate_degree(s, D::V, 2);
    const std::size_t m = up_v.v_pole_count();
    for (std::size_t a = 0; a < s.u_pole_count(); ++a) {
        // Raising the degree in v leaves both ends of every row in place but lengthens the rows,
        // so row a starts at a * m in the new array and at a * n_v in the old one. Here m is 9:
        // multiplicities 6 + 3 + 6 = 15 less 6.
        EXPECT_TRUE(same_bits(up_v.poles()[a * m], s.poles()[a * n_v]));
        EXPECT_TRUE(same_bits(up_v.poles()[a * m + m - 1], s.poles()[a * n_v + n_v - 1]));
    }
}

// A clamped rational bicubic sheet with the given spans in u and in v.
BSplineSurface sheet(int u_spans, int v_spans) {
    const auto knots = [](int spans) {
        std::vector<double> k;
        std::vector<std::uint32_t> m;
        for (int i = 0; i <= spans; ++i) {
            k.push_back(i);
            // Fourfold end knots clamp the cubic. With n spans the multiplicities sum to 8 + (n -
            // 1), and taking off 4 leaves the n + 3 poles used below: 20 spans give 23.
            m.push_back(i == 0 || i == spans ? 4 : 1);
        }
        return std::pair(k, m);
    };
    const auto [uk, um] = knots(u_spans);
    const auto [vk, vm] = knots(v_spans);
    const std::size_t nu = u_spans + 3;
    const std::size_t nv = v_spans + 3;
    testing_support::Random rng(8);
    std::vector<std::vector<Point3D>> poles(nu);
    std::vector<std::vector<double>> weights(nu);
    for (std::size_t a = 0; a < nu; ++a) {
        for (std::size_t b = 0; b < nv; ++b) {
            poles[a].push_back({double(a), double(b), rng.uniform(-1, 1)});
            weights[a].push_back(rng.uniform(0.5, 2.0));
        }
    }
    // Both knot lists are read once before the sheet is returned, so that anything their first
    // reading allocates is not charged to an edit under measurement.
    auto s = *BSplineSurface::make(3, 3, poles, weights, uk, um, vk, vm, false, false);
    (void)s.u_knots();
    (void)s.v_knots();
    return s;
}

template <class Edit>
long allocations_of(const BSplineSurface& s, Edit&& edit) {
    // The counter is read right before and right after the edit. The EXPECT comes after the second
    // reading, so nothing gtest allocates gets into the difference.
    const long before = allocations_so_far();
    auto r = edit(s);
    const long after = allocations_so_far();
    EXPECT_TRUE(r.has_value());
    return after - before;
}

// An edit allocates the same whatever the number of rows it carries along
// (both sizes beyond the kernels' stack buffers).
TEST(SurfaceEditingAllocations, NothingPerRow) {
    // An edit in v carries along 23 rows on the small sheet and 43 on many_rows, each of 23 poles.
    // One allocation per row would make the counts differ by 20, so exact equality is the test.
    // For edits in u the roles swap, and long_rows varies the length of the rows instead.
    const BSplineSurface small = sheet(20, 20);
    const BSplineSurface many_rows = sheet(40, 20);
    const BSplineSurface long_rows = sheet(20, 40);
    const auto in_v = [](const BSplineSurface& s) { return insert_knot(s, D::V, 2.5, 1); };
    const auto up_v = [](const BSplineSurface& s) { return elevate_degree(s, D::V, 2); };
    const auto cut_v = [](const BSplineSurface& s) { return split_at(s, D::V, 2.5); };
    const auto out_v = [](const BSplineSurface& s) {
        // The inserting step is counted as well. That does no harm, since it happens on both
        // sheets and in_v shows that its count does not depend on the rows.
        return remove_knot(*insert_knot(s, D::V, 2.5, 1), D::V, 2.5, 1, 1e-9);
    };
    EXPECT_EQ(allocations_of(small, in_v), allocations_of(many_rows, in_v));
    EXPECT_EQ(allocations_of(small, up_v), allocations_of(many_rows, up_v));
    EXPECT_EQ(allocations_of(small, cut_v), allocations_of(many_rows, cut_v));
    EXPECT_EQ(allocations_of(small, out_v), allocations_of(many_rows, out_v));
    const auto in_u = [](const BSplineSurface& s) { return insert_knot(s, D::U, 2.5, 1); };
    const auto up_u = [](const BSplineSurface& s) { return elevate_degree(s, D::U, 2); };
    const auto cut_u = [](const BSplineSurface& s) { return split_at(s, D::U, 2.5); };
    EXPECT_EQ(allocations_of(small, in_u), allocations_of(long_rows, in_u));
    EXPECT_EQ(allocations_of(small, up_u), allocations_of(long_rows, up_u));
    EXPECT_EQ(allocations_of(small, cut_u), allocations_of(long_rows, cut_u));
}

TEST(SurfaceEditingAllocations, PeriodicRowsShareTheirWork) {
    // Degree 1 in u over rows - 1 unit spans, a periodic cubic v.
    const auto periodic_rows = [](std::size_t rows) {
        std::vector<double> uk;
        std::vector<std::uint32_t> um;
        for (std::size_t i = 0; i < rows; ++i) {
            uk.push_back(double(i));
            // Double end knots clamp degree 1: the multiplicities sum to rows + 2, and taking off
            // 2 leaves one pole per row. In v, seven simple knots over one period go with 6 poles.
            um.push_back(i == 0 || i + 1 == rows ? 2 : 1);
        }
        std::vector<std::vector<Point3D>> poles(rows);
        for (std::size_t a = 0; a < rows; ++a) {
            for (std::size_t b = 0; b < 6; ++b) poles[a].push_back({double(a), std::cos(b), std::sin(b)});
        }
        auto s = *BSplineSurface::make(1, 3, poles, std::nullopt, uk, um, {0, 1, 2, 3, 4, 5, 6},
                                       std::vector<std::uint32_t>(7, 1), false, true);
        (void)s.u_knots();
        return s;
    };
    const auto up_v = [](const BSplineSurface& s) { return elevate_degree(s, D::V, 1); };
    // Raising a periodic direction must not repeat its allocations for each row: 20 and 40 rows
    // have to give the same count.
    EXPECT_EQ(allocations_of(periodic_rows(20), up_v), allocations_of(periodic_rows(40), up_v));
}

}  // namespace
}  // namespace tavrilon
