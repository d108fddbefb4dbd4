#pragma once
// From homogeneous sums to Cartesian derivatives (the quotient rule), written
// once for curves and surfaces. With A the weighted coordinate sums, W the
// weight sum and r = 1 / W (one reciprocal, then products):
//
//   C    = A·r
//   C'   = (A' - C·W')·r
//   C''  = ((A'' - C'·(W' + W')) - C·W'')·r
//   C_uv = (((A_uv - C_v·W_u) - C_u·W_v) - C·W_uv)·r
//
// V is any vector type with V - V and V * double (Vector3D, or double per
// coordinate); the parentheses fix the order of the operations, so every
// caller gets the same bits. The point also takes lanes (V and R both
// platform::F64x2, two points side by side).

namespace tavrilon::rational_jet {

template <class V, class R>
constexpr V point(const V& a, R r) noexcept {
    return a * r;
}

template <class V>
constexpr V first(const V& a1, double w1, const V& c, double r) noexcept {
    return (a1 - c * w1) * r;
}

template <class V>
constexpr V second(const V& a2, double w1, const V& c1, double w2, const V& c, double r) noexcept {
    return ((a2 - c1 * (w1 + w1)) - c * w2) * r;
}

template <class V>
constexpr V mixed(const V& a_uv, double w_u, const V& c_v, double w_v, const V& c_u, double w_uv, const V& c,
                  double r) noexcept {
    return (((a_uv - c_v * w_u) - c_u * w_v) - c * w_uv) * r;
}

}  // namespace tavrilon::rational_jet
