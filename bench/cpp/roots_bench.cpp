// Speed of the polynomial and trigonometric root solvers.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "math/real_roots.hpp"
#include "math/scaled.hpp"
#include "math/separated_quartic.hpp"
#include "math/trig_equation.hpp"

namespace tavrilon {
namespace {

// Every input table in this file holds exactly this many entries, so an index taken modulo kCount
// stays in range.
constexpr std::size_t kCount = 1024;

// Quartics from random roots and complex pairs of mixed magnitude.
std::vector<std::array<double, 5>> random_quartics() {
    // The fixed seed gives the same quartics on every run, so timings can be compared.
    std::mt19937_64 rng(2024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::array<double, 5>> out;
    for (std::size_t i = 0; i < kCount; ++i) {
        // Coefficients run from the constant term upward: c[j] belongs to x^j. The product starts
        // as the constant 1.
        std::array<double, 5> c{1, 0, 0, 0, 0};
        int degree = 0;
        // Multiplies c by one quadratic factor. From the start value, b = -3 and q = 2 (roots 1
        // and 2) give {2, -3, 1, 0, 0}. Two calls raise the degree from 0 to 4 and fill the array;
        // a third would write past its end.
        const auto times = [&](double b, double q) {  // (x^2 + b x + q)
            std::array<double, 5> n{};
            for (int j = 0; j <= degree; ++j) {
                n[j] += q * c[j];
                n[j + 1] += b * c[j];
                n[j + 2] += c[j];
            }
            c = n;
            degree += 2;
        };
        for (int f = 0; f < 2; ++f) {
            // The power of ten lies between 0.01 and 100, so a root's size stays within 50.
            const double r1 = (unit(rng) - 0.5) * std::pow(10.0, 4 * unit(rng) - 2);
            const double r2 = (unit(rng) - 0.5) * std::pow(10.0, 4 * unit(rng) - 2);
            if (unit(rng) < 0.7) {
                times(-(r1 + r2), r1 * r2);
            } else {
                // The complex pair r1 ± i r2: with r1 = 1 and r2 = 2 the factor is x^2 - 2x + 5.
                times(-2 * r1, r1 * r1 + r2 * r2);
            }
        }
        out.push_back(c);
    }
    return out;
}

void BM_RealRootsQuartic(benchmark::State& state) {
    // The inputs are built before the loop, so their cost is not timed.
    const auto quartics = random_quartics();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& q = quartics[i++ % kCount];
        benchmark::DoNotOptimize(real_roots(q, 1e-9));
    }
}
BENCHMARK(BM_RealRootsQuartic);

// Quartics with four real roots of mixed magnitude, most far enough apart
// for the short path.
std::vector<std::array<double, 5>> four_real_roots() {
    std::mt19937_64 rng(2026);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::array<double, 5>> out;
    for (std::size_t i = 0; i < kCount; ++i) {
        std::array<double, 5> c{1, 0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            const double r = (unit(rng) - 0.5) * std::pow(10.0, 2 * unit(rng) - 1);
            // Multiplies by (x - r) in place. Going downward keeps c[j - 1] at its old value until
            // it has been used; with r = 2 the constant 1 becomes {-2, 1}.
            for (int j = k + 1; j >= 0; --j) c[j] = (j > 0 ? c[j - 1] : 0.0) - r * c[j];
        }
        out.push_back(c);
    }
    return out;
}

// The general solver and the short path on the same quartics, each
// followed by the polish and merge both share.
void BM_FourRealRootsGeneral(benchmark::State& state) {
    const auto quartics = four_real_roots();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto solved = Scaled::solve(quartics[i++ % kCount], 1e-9);
        benchmark::DoNotOptimize(solved->scaled.finish(solved->roots, 1e-9));
    }
}
BENCHMARK(BM_FourRealRootsGeneral);

void BM_FourRealRootsShortPath(benchmark::State& state) {
    const auto quartics = four_real_roots();
    std::size_t i = 0;
    for (auto _ : state) {
        auto solved = solve_separated_quartic(quartics[i++ % kCount], 1e-9);
        // The index has already advanced, so i - 1 names the quartic the short path just declined.
        // The time of this second solve counts towards the result.
        if (!solved) solved = Scaled::solve(quartics[(i - 1) % kCount], 1e-9);
        benchmark::DoNotOptimize(solved->scaled.finish(solved->roots, 1e-9));
    }
}
BENCHMARK(BM_FourRealRootsShortPath);

void BM_SolveTrig(benchmark::State& state) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> coef(-2.0, 2.0);
    std::vector<std::array<double, 5>> eqs(kCount);
    // Five independent coefficients per equation, drawn before timing starts.
    for (auto& e : eqs) e = {coef(rng), coef(rng), coef(rng), coef(rng), coef(rng)};
    const Tolerance tol{};
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& e = eqs[i++ % kCount];
        // A cheap stand-in for a point-on-shape test.
        benchmark::DoNotOptimize(
            solve_trig(e[0], e[1], e[2], e[3], e[4], tol, [](double theta) { return std::cos(theta) > 0.0; }));
    }
}
BENCHMARK(BM_SolveTrig);

}  // namespace
}  // namespace tavrilon
