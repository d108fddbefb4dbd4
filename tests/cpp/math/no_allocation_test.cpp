// The root solvers work on fixed buffers: none of them may touch the heap.

#include <gtest/gtest.h>

#include <vector>

#include "allocation_count.hpp"
#include "math/linear_solve.hpp"
#include "math/quadratic_solution.hpp"
#include "math/real_roots.hpp"
#include "math/touching_roots.hpp"
#include "math/trig_equation.hpp"

namespace tavrilon {
namespace {

// Takes a reading of the allocation counter, runs the solvers over inputs built beforehand, and
// expects the same reading afterwards. Results go into one running total, since a container of
// them would itself allocate between the readings.
TEST(NoAllocation, RootSolversUseFixedBuffers) {
    // Inputs prepared before counting.
    const std::vector<std::vector<double>> polys{
        {24, -50, 35, -10, 1},          {1, 0, 1}, {0, 0, -1, 1}, {1e-30, 0, 1}, {4, 0, 5, 0, 1}, {-6, 11, -6, 1},
        {2.0e-12, -3e-6, 1, 0.25, -1e6}};
    const SquareMatrix<4> m{{{4, 1, 2, 0}, {1, 5, -1, 1}, {2, -1, 6, 2}, {0, 1, 2, 7}}};
    const std::array<double, 4> rhs{1, 2, 3, 4};
    long seen = 0;
    const long before = allocations_so_far();
    // By reference: copying a vector here would allocate inside the counted stretch and fail the
    // test.
    for (const auto& p : polys) {
        seen += static_cast<long>(real_roots(p, 1e-9).size());
        seen += static_cast<long>(real_roots_touching(p, 1e-9, [](double) { return true; }).size());
    }
    seen += static_cast<long>(solve_trig(0.3, -0.2, 1, 0.5, 0.1, Tolerance{}, [](double) { return true; }).size());
    seen += static_cast<long>(solve_trig(0, 0, 1, 0, 1, Tolerance{}, [](double) { return true; }).size());
    seen += solve_4x4(m, rhs, 1e-12).has_value();
    // x² − 3x + 2 has the separate roots 1 and 2, so this adds 1 to the total.
    seen += QuadraticSolution::solve(1, -3, 2, 1e-12, 1e-7).kind == QuadraticSolution::Kind::Two;
    EXPECT_EQ(allocations_so_far() - before, 0);
    // A total of zero would mean no call found a root or solution, leaving the unchanged count
    // with little to show.
    EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace tavrilon
