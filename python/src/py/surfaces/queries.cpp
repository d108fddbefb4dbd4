/*
 * Decides whether a pair of derivative orders may go on to the library, and leaves a Python
 * ValueError set when it may not.
 */
#include "py/surfaces/queries.hpp"

namespace tavrilon::py {

bool check_surface_order(std::uint32_t du, std::uint32_t dv) {
    // Widening `du` first matters: in 32 bits, 4294967295 + 2 would wrap to 1 and be accepted.
    const std::uint64_t sum = std::uint64_t{du} + dv;
    if (sum == 1 || sum == 2) return true;
    if (sum == 0) {
        raise_value_error("du + dv must be >= 1 (use eval_point for the (0, 0) order)");
    } else {
        raise_value_error("order du=" + std::to_string(du) + ", dv=" + std::to_string(dv) +
                          " is not supported (du + dv must be <= 2)");
    }
    return false;
}

}  // namespace tavrilon::py
