/*
 * Guards the derivative orders, with separate messages for order zero and for orders above two.
 */
#include "surfaces/surface_support.hpp"

#include <string>

#include "values/internal_failure.hpp"

namespace tavrilon {

void check_derivative_order(std::uint32_t du, std::uint32_t dv) {
    // Summed in 64 bits: in 32 bits, du = 4294967295 with dv = 2 would wrap to 1 and pass.
    const std::uint64_t sum = std::uint64_t{du} + dv;
    if (sum == 0) {
        throw InternalFailure("eval_derivative: du + dv must be >= 1 (use eval_point for the (0, 0) order)");
    }
    if (sum > 2) {
        throw InternalFailure("eval_derivative: order du=" + std::to_string(du) + ", dv=" + std::to_string(dv) +
                              " is not supported (du + dv must be <= 2)");
    }
}

}  // namespace tavrilon
