// The derivative-order contract every analytic surface enforces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "analytic_surface_samples.hpp"
#include "surfaces/surface.hpp"
#include "surfaces/surface_support.hpp"
#include "test_support.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// Returns the failure text, or an empty string when the call succeeds. It calls the shape inside
// the variant directly, so each shape's own check is exercised; any other exception type escapes
// and fails the test.
std::string order_failure(const Surface& s, std::uint32_t du, std::uint32_t dv) {
    try {
        std::visit([&](const auto& shape) { (void)shape.eval_derivative(0.3, 0.4, du, dv); }, s.variant());
    } catch (const InternalFailure& e) {
        return e.what();
    }
    return "";
}

TEST(DerivativeOrder, OutsideTheContractIsAnInternalFailure) {
    for (const Surface& s : sample_surfaces()) {
        EXPECT_EQ(order_failure(s, 0, 0),
                  "eval_derivative: du + dv must be >= 1 (use eval_point for the (0, 0) order)");
        EXPECT_EQ(order_failure(s, 2, 1), "eval_derivative: order du=2, dv=1 is not supported (du + dv must be <= 2)");
        // The sum is taken without wrapping around.
        EXPECT_EQ(order_failure(s, 4294967295u, 1),
                  "eval_derivative: order du=4294967295, dv=1 is not supported (du + dv must be <= 2)");
        // These five are the complete set of orders with du + dv equal to 1 or 2.
        for (auto [du, dv] : {std::pair{1u, 0u}, {0u, 1u}, {2u, 0u}, {1u, 1u}, {0u, 2u}}) {
            EXPECT_EQ(order_failure(s, du, dv), "");
        }
    }
}

}  // namespace
}  // namespace tavrilon
