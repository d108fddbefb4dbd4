#pragma once
// Homogeneous combination of B-spline poles, written once for every evaluator:
// the basis values (and their derivatives) times the weighted poles, summed in
// pole order, and the quotient rule that turns those sums into the point and
// its derivatives. Also the periodic wrap of pole indices.

#include <array>
#include <cstddef>

#include "bspline/degree_loop.hpp"
#include "bspline/rational_jet.hpp"
#include "values/curve_jet.hpp"
#include "values/platform.hpp"
#include "values/point.hpp"
#include "values/vector.hpp"

namespace tavrilon {

// (w·x, w·y, w·z, w): a pole with its weight, or (x, y, z, 1) without one.
using HomogeneousPoint = std::array<double, 4>;

// Index of a pole counted past the start of a direction's pole list. A periodic
// direction may carry fewer poles than a span needs (p + 1), so the index can
// pass the pole count more than once: it is reduced modulo the count.
inline std::size_t wrap_pole(std::size_t index, std::size_t pole_count, bool periodic) noexcept {
    return periodic && index >= pole_count ? index % pole_count : index;
}

// Row d of the sums: Σ_k c_dk·P_k in x, y, z and Σ_k c_dk in w, where
// c_dk = n_d[k]·w_k (n_d[k] without weights).
template <std::size_t Rows>
using HomogeneousSums = std::array<HomogeneousPoint, Rows>;

// Sums of the basis rows n(d, k) (row d holds the d-th derivatives of the
// basis values) times the poles index(0), ..., index(count - 1), in that
// order, the first term starting each sum. `weights` is null for a curve
// without weights; the w sums are then left unset. `count` is a std::size_t
// or a std::integral_constant (degree_loop.hpp), with which the loop over the
// poles is written out.
template <std::size_t Rows, class Basis, class Count, class PoleIndex>
TAVRILON_FORCE_INLINE HomogeneousSums<Rows> accumulate_poles(const Basis& basis, Count count, const Point3D* poles,
                                                             const double* weights, PoleIndex&& index) noexcept {
    const auto n = [&](std::size_t d, std::size_t k) { return basis(d, k); };
    const auto rest = basis::count_minus<1>(count);
    HomogeneousSums<Rows> s;
    if (weights == nullptr) {
        const Point3D& q = poles[index(0)];
        for (std::size_t d = 0; d < Rows; ++d) s[d] = {n(d, 0) * q.x, n(d, 0) * q.y, n(d, 0) * q.z, 0.0};
        basis::repeat(rest, [&](auto i) {
            const std::size_t k = i + 1;
            const Point3D& r = poles[index(k)];
            for (std::size_t d = 0; d < Rows; ++d) {
                s[d][0] += n(d, k) * r.x;
                s[d][1] += n(d, k) * r.y;
                s[d][2] += n(d, k) * r.z;
            }
        });
        return s;
    }
    {
        const std::size_t i = index(0);
        const Point3D& q = poles[i];
        for (std::size_t d = 0; d < Rows; ++d) {
            const double c = n(d, 0) * weights[i];
            s[d] = {c * q.x, c * q.y, c * q.z, c};
        }
    }
    basis::repeat(rest, [&](auto j) {
        const std::size_t k = j + 1;
        const std::size_t i = index(k);
        const Point3D& q = poles[i];
        for (std::size_t d = 0; d < Rows; ++d) {
            const double c = n(d, k) * weights[i];
            s[d][0] += c * q.x;
            s[d][1] += c * q.y;
            s[d][2] += c * q.z;
            s[d][3] += c;
        }
    });
    return s;
}

// The point and derivatives from the sums. Without weights the sums are the
// result; with weights, the quotient rule of rational_jet.
template <std::size_t Rows>
TAVRILON_FORCE_INLINE CurveJet quotient_rule(const HomogeneousSums<Rows>& s, bool rational) noexcept {
    static_assert(Rows >= 1 && Rows <= 3);
    CurveJet j{};
    if (!rational) {
        j.point = {s[0][0], s[0][1], s[0][2]};
        if constexpr (Rows >= 2) j.first = {s[1][0], s[1][1], s[1][2]};
        if constexpr (Rows >= 3) j.second = {s[2][0], s[2][1], s[2][2]};
        return j;
    }
    const double r = 1.0 / s[0][3];
    const Vector3D c = rational_jet::point(Vector3D{s[0][0], s[0][1], s[0][2]}, r);
    j.point = {c.x, c.y, c.z};
    if constexpr (Rows >= 2) {
        const double w1 = s[1][3];
        j.first = rational_jet::first(Vector3D{s[1][0], s[1][1], s[1][2]}, w1, c, r);
        if constexpr (Rows >= 3) {
            j.second = rational_jet::second(Vector3D{s[2][0], s[2][1], s[2][2]}, w1, j.first, s[2][3], c, r);
        }
    }
    return j;
}

// The curve point of one basis row: Σ n[k]·P_k, or (Σ c_k·P_k)·(1 / Σ c_k).
template <class Count, class PoleIndex>
TAVRILON_FORCE_INLINE Point3D combine_point(const double* n, Count count, const Point3D* poles, const double* weights,
                                            PoleIndex&& index) noexcept {
    const auto basis = [n](std::size_t, std::size_t k) { return n[k]; };
    return quotient_rule<1>(accumulate_poles<1>(basis, count, poles, weights, index), weights != nullptr).point;
}

}  // namespace tavrilon
