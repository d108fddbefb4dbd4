#pragma once
// A rectangle of a surface's parameters: u from u_start to u_end, v from
// v_start to v_end.

namespace tavrilon {

struct ParameterRect {
    double u_start = 0.0;
    double u_end = 0.0;
    double v_start = 0.0;
    double v_end = 0.0;
};

}  // namespace tavrilon
