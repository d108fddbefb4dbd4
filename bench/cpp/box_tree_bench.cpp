/*
 * Times BoxTree's nearest-first search and its construction on synthetic boxes that tile a wave.
 * Fixtures come from make_sheet before the timed loop starts, with a fixed seed, so each run sees
 * the same boxes and query points. The search rows hand the tree a visitor whose return value
 * bounds the rest of the search: one tightens it, one leaves it at infinity. The last row times
 * building alone.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "math/box_tree.hpp"

namespace tavrilon {
namespace {

// A 64 x 64 grid of patch-like boxes over a wavy sheet, and query points
// scattered above it.
struct Sheet {
    // Box k and centre k describe the same patch, so the index a search hands to its visitor reads
    // either array.
    std::vector<BoundingBox3D> boxes;
    std::vector<Point3D> centres;
    std::vector<Point3D> queries;
    BoxTree tree;
};

Sheet make_sheet(std::size_t side) {
    Sheet s;
    for (std::size_t r = 0; r < side; ++r) {
        for (std::size_t c = 0; c < side; ++c) {
            const double x = static_cast<double>(r);
            const double y = static_cast<double>(c);
            // Heights at two opposite corners of the patch. For r = c = 0 they are 0 and about
            // 0.98, giving a box from -0.1 to 1.08 and a centre height of 0.49. The wave falls as
            // well as rises, hence the min and max below.
            const double z0 = std::sin(0.2 * x) * std::cos(0.15 * y) * 5.0;
            const double z1 = std::sin(0.2 * (x + 1.0)) * std::cos(0.15 * (y + 1.0)) * 5.0;
            s.boxes.push_back({{x, y, std::min(z0, z1) - 0.1}, {x + 1.0, y + 1.0, std::max(z0, z1) + 0.1}});
            s.centres.push_back({x + 0.5, y + 0.5, 0.5 * (z0 + z1)});
        }
    }
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> coord(-5.0, static_cast<double>(side) + 5.0);
    std::uniform_real_distribution<double> height(-8.0, 8.0);
    for (int k = 0; k < 256; ++k) s.queries.push_back({coord(rng), coord(rng), height(rng)});
    s.tree = BoxTree::make(s.boxes, side);
    return s;
}

void BM_NearestFirst(benchmark::State& state) {
    const Sheet sheet = make_sheet(static_cast<std::size_t>(state.range(0)));
    std::size_t q = 0;
    std::size_t leaves = 0;
    for (auto _ : state) {
        const Point3D& p = sheet.queries[q++ % sheet.queries.size()];
        double best = std::numeric_limits<double>::infinity();
        sheet.tree.nearest_first(p, [&](std::size_t k) {
            ++leaves;
            // Returning the smallest distance so far lets the search tighten as it goes.
            best = std::min(best, distance(p, sheet.centres[k]));
            return best;
        });
        benchmark::DoNotOptimize(best);
    }
    state.counters["boxes"] = static_cast<double>(sheet.boxes.size());
    // The leaf count runs over all iterations, so dividing by them gives the mean per query.
    state.counters["leaves/query"] = static_cast<double>(leaves) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NearestFirst)->Arg(32)->Arg(64)->Arg(128);

// A search that is never bounded visits every leaf: the queue outgrows the
// fixed buffer and lives in storage the caller keeps between searches.
void BM_NearestFirstUnbounded(benchmark::State& state) {
    const Sheet sheet = make_sheet(64);
    BoxTree::QueueStorage storage;
    std::size_t q = 0;
    for (auto _ : state) {
        const Point3D& p = sheet.queries[q++ % sheet.queries.size()];
        std::size_t leaves = 0;
        sheet.tree.nearest_first(
            p,
            [&](std::size_t) {
                ++leaves;
                return std::numeric_limits<double>::infinity();
            },
            storage);
        benchmark::DoNotOptimize(leaves);
    }
}
BENCHMARK(BM_NearestFirstUnbounded);

void BM_BoxTreeMake(benchmark::State& state) {
    const Sheet sheet = make_sheet(64);
    for (auto _ : state) {
        BoxTree tree = BoxTree::make(sheet.boxes, 64);
        benchmark::DoNotOptimize(tree.nodes().data());
    }
}
BENCHMARK(BM_BoxTreeMake);

}  // namespace
}  // namespace tavrilon
