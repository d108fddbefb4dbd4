#pragma once
// The tests' own source of reproducible samples: xoshiro256** seeded through
// splitmix64, with its own mapping to doubles and to integers. The standard
// library's distributions may map the same engine output to different values
// in another standard library; these mappings are fixed here, so a seed names
// the same inputs everywhere.

#include <array>
#include <cstdint>

#include "values/point.hpp"
#include "values/vector.hpp"

namespace tavrilon::testing_support {

class SampleSource {
public:
    explicit SampleSource(std::uint64_t seed) noexcept {
        std::uint64_t s = seed;
        for (std::uint64_t& word : state_) word = splitmix64(s);
    }

    // The next 64 random bits.
    std::uint64_t bits() noexcept {
        const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 45);
        return result;
    }
    // Uniform in [0, 1): the top 53 bits as a binary fraction, exact.
    double unit() noexcept { return static_cast<double>(bits() >> 11) * 0x1p-53; }
    // Uniform in [lo, hi).
    double uniform(double lo, double hi) noexcept { return lo + (hi - lo) * unit(); }
    // Uniform in 0 .. n - 1, n >= 1.
    std::uint64_t below(std::uint64_t n) noexcept { return (bits() >> 32) * n >> 32; }
    // True with probability p.
    bool chance(double p) noexcept { return unit() < p; }

    Point3D point(double r) noexcept {
        const double x = uniform(-r, r);
        const double y = uniform(-r, r);
        const double z = uniform(-r, r);
        return {x, y, z};
    }
    Vector3D vector(double r) noexcept {
        const double x = uniform(-r, r);
        const double y = uniform(-r, r);
        const double z = uniform(-r, r);
        return {x, y, z};
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) noexcept { return (x << k) | (x >> (64 - k)); }
    static std::uint64_t splitmix64(std::uint64_t& s) noexcept {
        std::uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    std::array<std::uint64_t, 4> state_{};
};

}  // namespace tavrilon::testing_support
