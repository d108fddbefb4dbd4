#pragma once
// Domain: the parameter interval of a curve or of one direction of a surface,
// from `start` to `end` (infinite ends for unbounded directions). Structured
// bindings read it as `auto [start, end]`.

namespace tavrilon {

struct Domain {
    double start = 0.0;
    double end = 0.0;
    friend bool operator==(const Domain&, const Domain&) = default;
};

}  // namespace tavrilon
