// The error tables: the row check refuses a table whose rows do not follow
// the enum, every error is one byte, its sentinel has no text, and every text
// is the lower-case phrase Python users see in ValueError. Which value a path
// returns is checked where the path is tested; each text is written only in
// its table.

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "bspline/bspline_errors.hpp"
#include "curves/analytic/circle.hpp"
#include "curves/analytic/ellipse.hpp"
#include "curves/analytic/hyperbola.hpp"
#include "curves/analytic/line.hpp"
#include "curves/analytic/parabola.hpp"
#include "curves/conversion_error.hpp"
#include "curves/trimmed_curve.hpp"
#include "discretization/discretization.hpp"
#include "parametrize/closed_form.hpp"
#include "surfaces/analytic/cone.hpp"
#include "surfaces/analytic/cylinder.hpp"
#include "surfaces/analytic/plane.hpp"
#include "surfaces/analytic/sphere.hpp"
#include "surfaces/analytic/torus.hpp"
#include "values/error_messages.hpp"
#include "values/frame_error.hpp"

namespace tavrilon {
namespace {

// ---- the row check, on faulty stand-in tables ----

enum class Sample : std::uint8_t { First, Second, Third, Count };

constexpr ErrorText<Sample> in_order[] = {
    {Sample::First, "first"}, {Sample::Second, "second"}, {Sample::Third, "third"}};
constexpr ErrorText<Sample> swapped[] = {
    {Sample::Second, "second"}, {Sample::First, "first"}, {Sample::Third, "third"}};
constexpr ErrorText<Sample> missing[] = {{Sample::First, "first"}, {Sample::Second, "second"}};
constexpr ErrorText<Sample> repeated[] = {{Sample::First, "first"}, {Sample::First, "first"}, {Sample::Third, "third"}};
constexpr ErrorText<Sample> extra[] = {
    {Sample::First, "first"}, {Sample::Second, "second"}, {Sample::Third, "third"}, {Sample::Count, "none"}};
constexpr ErrorText<Sample> untexted[] = {{Sample::First, "first"}, {Sample::Second, ""}, {Sample::Third, "third"}};

static_assert(rows_follow_the_enum(in_order));
static_assert(!rows_follow_the_enum(swapped));
static_assert(!rows_follow_the_enum(missing));
static_assert(!rows_follow_the_enum(repeated));
static_assert(!rows_follow_the_enum(extra));
static_assert(!rows_follow_the_enum(untexted));
static_assert(error_text<in_order>(Sample::Second) == "second");
static_assert(error_text<in_order>(Sample::Count).empty());

// ---- every table of the library ----

template <class... E>
struct Enums {};

using ErrorEnums =
    Enums<BSplineConstructionError, KnotInsertionError, KnotRemovalError, BSplineSplitError, DegreeElevationError,
          CircleConstructionError, BSplineConversionError, EllipseConstructionError, HyperbolaConstructionError,
          LineConstructionError, ParabolaConstructionError, TrimmedCurveConstructionError, DiscretizationCriteriaError,
          FrameConstructionError, ParametrizeError, ConeConstructionError, CylinderConstructionError,
          PlaneConstructionError, SphereConstructionError, TorusConstructionError>;

// A fixed lower-case phrase: starts with a lower-case letter, no closing
// full stop, no leading, trailing or doubled space.
bool plain_phrase(std::string_view text) {
    return !text.empty() && std::islower(static_cast<unsigned char>(text.front())) && text.back() != '.' &&
           text.back() != ' ' && text.find("  ") == std::string_view::npos;
}

template <class E>
void expect_table_shape() {
    static_assert(std::is_same_v<std::underlying_type_t<E>, std::uint8_t>, "every error is one byte");
    EXPECT_EQ(message(E::Count), "");
    for (std::size_t i = 0; i < static_cast<std::size_t>(E::Count); ++i) {
        const std::string_view text = message(static_cast<E>(i));
        EXPECT_TRUE(plain_phrase(text)) << "value " << i << ": \"" << text << "\"";
    }
}

template <class... E>
void expect_tables(Enums<E...>) {
    (expect_table_shape<E>(), ...);
}

TEST(ErrorMessages, EveryTableHasOneByteValuesAndPlainPhrases) { expect_tables(ErrorEnums{}); }

}  // namespace
}  // namespace tavrilon
