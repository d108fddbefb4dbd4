#pragma once
// Everything the kernel takes from a particular compiler, processor or C
// library, each with a fallback in standard C++ that gives the same bits:
//
//   sin_cos              glibc's sincos, whose bits the results are pinned to;
//                        elsewhere std::sin and std::cos.
//   TAVRILON_UNROLL(n)   a request to unroll the next loop (GCC).
//   TAVRILON_RESTRICT    a promise that a pointer aliases nothing else.
//   TAVRILON_FORCE_INLINE  inlining of a small hot function whatever the size
//                        limits of the optimisation level (GCC, Clang).
//   TAVRILON_NOINLINE    a rare path kept out of its caller's hot code.
//   F64x2, Mask64x2      two doubles side by side and a lane mask: the GCC/Clang
//                        vector extension, else a pair in a struct; with the
//                        lane operations that use SSE2 where it exists. The
//                        kernel's one two-lane type; min_ignoring_nan and
//                        max_ignoring_nan take a double or an F64x2, and
//                        min_else_second and max_else_second are the bare
//                        lane instructions for running extremes.
//
// Defining TAVRILON_PORTABLE (the CMake option of that name) takes every
// fallback, so that one machine can build and test both forms. The unrolling
// and inlining requests stay: they are hints that change no result.

#include <cmath>  // also brings in the C library's version macros (__GLIBC__)
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "values/fp.hpp"

#if !defined(TAVRILON_PORTABLE) && defined(__GNUC__)  // GCC, and Clang, which defines it too
#define TAVRILON_HAVE_GNU_VECTORS 1
#endif
#if defined(TAVRILON_HAVE_GNU_VECTORS) && defined(__SSE2__)
#define TAVRILON_HAVE_SSE2 1
#include <emmintrin.h>
#endif
#if !defined(TAVRILON_PORTABLE) && defined(__GLIBC__)
#define TAVRILON_HAVE_GLIBC_SINCOS 1
#endif

// The unrolling request, for GCC, whose unroller the counts were chosen for,
// and only where it optimizes. Clang takes the count as an order even for
// loops of run-time length, which multiplies code size and compile time; its
// own heuristics already unroll the loops of fixed length.
#define TAVRILON_PRAGMA(text) _Pragma(#text)
#if defined(__GNUC__) && !defined(__clang__) && defined(__OPTIMIZE__)
#define TAVRILON_UNROLL(n) TAVRILON_PRAGMA(GCC unroll n)
#else
#define TAVRILON_UNROLL(n)
#endif

// No function is compiled a second time for AVX2 (target_clones): 256-bit
// code leaves the upper halves of the vector registers dirty for the SSE code
// that runs after it in the same process, which then runs up to four times
// slower (a line x torus after a discretization: 2.2 us against 0.6 us), and
// the discretization itself is faster in SSE code alone.

#if !defined(TAVRILON_PORTABLE) && (defined(__GNUC__) || defined(_MSC_VER))
#define TAVRILON_RESTRICT __restrict
#else
#define TAVRILON_RESTRICT
#endif

// The fixed-degree evaluators are written as several small templates; without
// this, -O2 keeps some of them out of line and the straight-line code they are
// written for never forms.
#if defined(__GNUC__)
#define TAVRILON_FORCE_INLINE inline __attribute__((always_inline))
#define TAVRILON_LAMBDA_INLINE __attribute__((always_inline))
#define TAVRILON_NOINLINE __attribute__((noinline))
#else
#define TAVRILON_FORCE_INLINE inline
#define TAVRILON_LAMBDA_INLINE
#define TAVRILON_NOINLINE
#endif

namespace tavrilon::platform {

struct SinCos {
    double s = 0.0;
    double c = 0.0;
};

// Sine and cosine of one angle.
inline SinCos sin_cos(double angle) noexcept {
    SinCos r;
#if defined(TAVRILON_HAVE_GLIBC_SINCOS)
    ::sincos(angle, &r.s, &r.c);
#else
    r.s = std::sin(angle);
    r.c = std::cos(angle);
#endif
    return r;
}

#if defined(TAVRILON_HAVE_GNU_VECTORS)

// Lane i of every operation is the scalar operation on lane i; a comparison
// gives a mask lane of all ones (true) or zero.
using F64x2 = double __attribute__((vector_size(16)));
using Mask64x2 = decltype(F64x2{} < F64x2{});

inline F64x2 select(Mask64x2 m, F64x2 a, F64x2 b) noexcept { return m ? a : b; }

inline F64x2 fabs(F64x2 x) noexcept {
    constexpr long long magnitude = 0x7fffffffffffffffLL;
    return reinterpret_cast<F64x2>(reinterpret_cast<Mask64x2>(x) & Mask64x2{magnitude, magnitude});
}

#else

// The same lanes as a pair in a struct: every operator applies the scalar
// operator to each lane, so the results are those of the vector extension.
struct Mask64x2 {
    std::int64_t m[2];

    constexpr std::int64_t operator[](std::size_t i) const noexcept { return m[i]; }
    friend constexpr Mask64x2 operator~(Mask64x2 a) noexcept { return {{~a.m[0], ~a.m[1]}}; }
    friend constexpr Mask64x2 operator&(Mask64x2 a, Mask64x2 b) noexcept {
        return {{a.m[0] & b.m[0], a.m[1] & b.m[1]}};
    }
    friend constexpr Mask64x2 operator|(Mask64x2 a, Mask64x2 b) noexcept {
        return {{a.m[0] | b.m[0], a.m[1] | b.m[1]}};
    }
};

struct F64x2 {
    double v[2];

    F64x2() = default;
    // A scalar operand stands for both lanes, as with the vector extension.
    constexpr F64x2(double x) noexcept : v{x, x} {}
    constexpr F64x2(double a, double b) noexcept : v{a, b} {}

    constexpr double& operator[](std::size_t i) noexcept { return v[i]; }
    constexpr double operator[](std::size_t i) const noexcept { return v[i]; }

    friend constexpr F64x2 operator-(F64x2 a) noexcept { return {-a.v[0], -a.v[1]}; }
    friend constexpr F64x2 operator+(F64x2 a, F64x2 b) noexcept { return {a.v[0] + b.v[0], a.v[1] + b.v[1]}; }
    friend constexpr F64x2 operator-(F64x2 a, F64x2 b) noexcept { return {a.v[0] - b.v[0], a.v[1] - b.v[1]}; }
    friend constexpr F64x2 operator*(F64x2 a, F64x2 b) noexcept { return {a.v[0] * b.v[0], a.v[1] * b.v[1]}; }
    friend constexpr F64x2 operator/(F64x2 a, F64x2 b) noexcept { return {a.v[0] / b.v[0], a.v[1] / b.v[1]}; }
    constexpr F64x2& operator+=(F64x2 b) noexcept { return *this = *this + b; }
    constexpr F64x2& operator-=(F64x2 b) noexcept { return *this = *this - b; }
    constexpr F64x2& operator*=(F64x2 b) noexcept { return *this = *this * b; }
    constexpr F64x2& operator/=(F64x2 b) noexcept { return *this = *this / b; }

    friend constexpr Mask64x2 operator<(F64x2 a, F64x2 b) noexcept { return lanes(a.v[0] < b.v[0], a.v[1] < b.v[1]); }
    friend constexpr Mask64x2 operator>(F64x2 a, F64x2 b) noexcept { return lanes(a.v[0] > b.v[0], a.v[1] > b.v[1]); }
    friend constexpr Mask64x2 operator<=(F64x2 a, F64x2 b) noexcept {
        return lanes(a.v[0] <= b.v[0], a.v[1] <= b.v[1]);
    }
    friend constexpr Mask64x2 operator>=(F64x2 a, F64x2 b) noexcept {
        return lanes(a.v[0] >= b.v[0], a.v[1] >= b.v[1]);
    }
    friend constexpr Mask64x2 operator==(F64x2 a, F64x2 b) noexcept {
        return lanes(a.v[0] == b.v[0], a.v[1] == b.v[1]);
    }
    friend constexpr Mask64x2 operator!=(F64x2 a, F64x2 b) noexcept {
        return lanes(a.v[0] != b.v[0], a.v[1] != b.v[1]);
    }

private:
    static constexpr Mask64x2 lanes(bool a, bool b) noexcept { return {{-std::int64_t{a}, -std::int64_t{b}}}; }
};

inline F64x2 select(Mask64x2 m, F64x2 a, F64x2 b) noexcept {
    return {m[0] != 0 ? a[0] : b[0], m[1] != 0 ? a[1] : b[1]};
}

inline F64x2 fabs(F64x2 x) noexcept { return {std::fabs(x[0]), std::fabs(x[1])}; }

#endif

// x in every lane of T, for code written once for double and F64x2.
template <class T>
constexpr T in_lanes(double x) noexcept {
    if constexpr (std::is_same_v<T, double>) {
        return x;
    } else {
        return T{x, x};
    }
}

inline F64x2 sqrt(F64x2 x) noexcept {
#if defined(TAVRILON_HAVE_SSE2)
    return _mm_sqrt_pd(x);
#else
    return {std::sqrt(x[0]), std::sqrt(x[1])};
#endif
}

// The scalar minimum and maximum that ignore NaN, under the same names as
// their lane forms below, for code written once for double and F64x2.
using ::tavrilon::max_ignoring_nan;
using ::tavrilon::min_ignoring_nan;

// Per lane: b when a is NaN, a when b is NaN, otherwise the larger (smaller)
// with b on ties, as the scalar max_ignoring_nan and min_ignoring_nan.
#if defined(TAVRILON_HAVE_SSE2)
// maxpd(a, b) and minpd(a, b) already give b when either lane is NaN; only a
// NaN b beside a number a needs a.
inline F64x2 max_ignoring_nan(F64x2 a, F64x2 b) noexcept {
    const __m128d keep_a = _mm_andnot_pd(_mm_cmpunord_pd(a, a), _mm_cmpunord_pd(b, b));
    return _mm_or_pd(_mm_and_pd(keep_a, a), _mm_andnot_pd(keep_a, _mm_max_pd(a, b)));
}
inline F64x2 min_ignoring_nan(F64x2 a, F64x2 b) noexcept {
    const __m128d keep_a = _mm_andnot_pd(_mm_cmpunord_pd(a, a), _mm_cmpunord_pd(b, b));
    return _mm_or_pd(_mm_and_pd(keep_a, a), _mm_andnot_pd(keep_a, _mm_min_pd(a, b)));
}
#else
inline F64x2 max_ignoring_nan(F64x2 a, F64x2 b) noexcept {
    return select(a != a, b, select(b != b, a, select(a > b, a, b)));
}
inline F64x2 min_ignoring_nan(F64x2 a, F64x2 b) noexcept {
    return select(a != a, b, select(b != b, a, select(a < b, a, b)));
}
#endif

// Per lane: a when a < b (a > b), else b, so b when either is NaN: one
// minimum (maximum) instruction. For a running extreme b that is never NaN,
// a NaN a never enters; where either operand may be NaN, take the
// *_ignoring_nan forms.
inline F64x2 min_else_second(F64x2 a, F64x2 b) noexcept { return select(a < b, a, b); }
inline F64x2 max_else_second(F64x2 a, F64x2 b) noexcept { return select(a > b, a, b); }

}  // namespace tavrilon::platform
