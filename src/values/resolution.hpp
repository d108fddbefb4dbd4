#pragma once
// What doubles resolve, in one vocabulary every search reads. A quantity of
// size s computed one way is known to within k units in the last place of s,
// `ulps(k, s)`; each count below names a way of computing and so how many of
// the last bits rounding may have spoilt. A search names the term it judges
// by and why, rather than a share of its own. All are powers of two, so a
// margin is exact whatever order it is multiplied in.

namespace tavrilon {

// A unit in the last place of 1.
inline constexpr double ULP = 0x1p-52;

// `count` units in the last place of `size`.
constexpr double ulps(double count, double size) noexcept { return count * ULP * size; }

// A coordinate as given or evaluated once: points closer than this cannot be
// told apart, so no confusion is finer.
inline constexpr double RESOLVED_ULPS = 4.0;

// A difference of evaluated points, or a distance, slope or offset worked out
// from a few of them.
inline constexpr double ROUNDING_ULPS = 64.0;

// A point where two evaluated surfaces meet: crossing at a small angle
// magnifies the rounding of either.
inline constexpr double WORKABLE_ULPS = 128.0;

// A coefficient of a polynomial summed from many products of poles (a
// Bernstein form of a curve's position against a frame).
inline constexpr double SUMMED_ULPS = 256.0;

// A coefficient of a product of two such polynomials (the stationary
// polynomials of two curves).
inline constexpr double PRODUCT_ULPS = 4096.0;

// What an iterative search settles a value to, as a share of its size:
// about half the bits of a double and a margin. Two answers of searches that
// agree within it cannot be told apart by searching further.
inline constexpr double SETTLED_SHARE = 0x1p-30;

}  // namespace tavrilon
