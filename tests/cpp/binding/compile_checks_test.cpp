// Checks the binding makes at compile time: a parameter with a default needs a
// C++ type that can be absent, and the refusal text of a shape variant names
// every alternative in order.
#include <gtest/gtest.h>

#include <optional>
#include <variant>

#include "py/binding/define.hpp"
#include "py/binding/variant.hpp"
#include "py/curves/classes.hpp"
#include "py/surfaces/classes.hpp"

namespace tavrilon::py {
namespace testing {

template <FixedString Params, class... Ts>
constexpr bool fits = defaults_fit<ParamList<Params>, Ts...>;

// A default over a type that cannot be absent is refused...
static_assert(!fits<"u, max_error=1e-6", double, double>);
static_assert(!fits<"n=64", std::uint64_t>);
static_assert(!fits<"point, tol=None", const Point3D&, const Tolerance&>);
static_assert(!fits<"a, b=None, c=None", double, const OrNone<double>&, bool>);
// ...and accepted over the types that can.
static_assert(fits<"u, max_error=1e-6", double, std::optional<double>>);
static_assert(fits<"u, max_error=1e-6", const double&, const std::optional<double>&>);
static_assert(fits<"point, tol=None", const Point3D&, const Tol&>);
static_assert(fits<"a, b=None", double, const OrNone<double>&>);
static_assert(fits<"surface=None", const OrNone<Surface>&>);
// Required parameters may be of any type, absent-capable or not.
static_assert(fits<"a, b, c", double, std::optional<double>, const Tol&>);
static_assert(fits<"">);

// Two-alternative stand-ins for a shape variant with a faulty refusal text.
struct SwappedNames {
    using Variant = std::variant<Line2D, Circle2D>;
};
struct MissingName {
    using Variant = std::variant<Line2D, Circle2D>;
};
struct PrefixOnly {
    using Variant = std::variant<Line2D, Circle2D>;
};

}  // namespace testing

template <>
struct ShapeClasses<testing::SwappedNames> {
    static constexpr std::string_view refusal = "expected a tavrilon 2D curve (Circle2D or Line2D)";
};
template <>
struct ShapeClasses<testing::MissingName> {
    static constexpr std::string_view refusal = "expected a tavrilon 2D curve (Line2D)";
};
template <>
struct ShapeClasses<testing::PrefixOnly> {
    static constexpr std::string_view refusal = "expected a tavrilon 2D curve (Line2DX or Circle2Ds)";
};

namespace testing {

static_assert(refusal_names_alternatives<Curve3D>);
static_assert(refusal_names_alternatives<Curve2D>);
static_assert(refusal_names_alternatives<Surface>);
static_assert(!refusal_names_alternatives<SwappedNames>);
static_assert(!refusal_names_alternatives<MissingName>);
static_assert(!refusal_names_alternatives<PrefixOnly>);

// The shape converters run after the others; wrappers of them follow suit.
static_assert(converts_late<Converter<Curve3D>> && converts_late<Converter<Surface>>);
static_assert(converts_late<Converter<OrNone<Curve2D>>> && converts_late<Converter<std::optional<Surface>>>);
static_assert(!converts_late<Converter<Point3D>> && !converts_late<Converter<double>>);

TEST(CompileChecks, HoldAtCompileTime) { SUCCEED(); }

}  // namespace testing
}  // namespace tavrilon::py
