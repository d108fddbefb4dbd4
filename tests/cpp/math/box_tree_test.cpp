#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "allocation_count.hpp"
#include "math/box_tree.hpp"
#include "param_name.hpp"
#include "test_support.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {
namespace {

using Box = BoundingBox3D;
constexpr double kInf = std::numeric_limits<double>::infinity();
using testing_support::kNaN;

// Box k of a test grid: a unit cube shifted by k along x, so leaves are told
// apart by their boxes too.
std::vector<Box> numbered_boxes(std::size_t n) {
    std::vector<Box> boxes;
    for (std::size_t k = 0; k < n; ++k) {
        const double x = static_cast<double>(k);
        boxes.push_back({{x, 0.0, 0.0}, {x + 1.0, 1.0, 1.0}});
    }
    return boxes;
}

// The node list written compactly: "L<box>" for a leaf, "I<first>,<second>"
// for an inner node.
std::vector<std::string> layout(const BoxTree& tree) {
    std::vector<std::string> out;
    for (const BoxTree::Node& node : tree.nodes()) {
        if (const auto* leaf = std::get_if<BoxTree::Leaf>(&node.kind)) {
            out.push_back("L" + std::to_string(leaf->box_index));
        } else {
            const auto& inner = std::get<BoxTree::Inner>(node.kind);
            out.push_back("I" + std::to_string(inner.first) + "," + std::to_string(inner.second));
        }
    }
    return out;
}

struct LayoutCase {
    std::string name;
    std::size_t box_count;
    std::size_t row_length;
    std::vector<std::string> nodes;
    friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

class BoxTreeLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BoxTreeLayout, PreOrderNodesWithLongerSideSplit) {
    const LayoutCase& c = GetParam();
    const std::vector<Box> boxes = numbered_boxes(c.box_count);
    const BoxTree tree = BoxTree::make(boxes, c.row_length);
    EXPECT_EQ(layout(tree), c.nodes);
    ASSERT_EQ(tree.nodes().size(), 2 * c.box_count - 1);

    // A leaf carries its own box; an inner node the union of its children's.
    for (const BoxTree::Node& node : tree.nodes()) {
        if (const auto* leaf = std::get_if<BoxTree::Leaf>(&node.kind)) {
            EXPECT_EQ(node.box, boxes[leaf->box_index]);
        } else {
            const auto& inner = std::get<BoxTree::Inner>(node.kind);
            const Box& a = tree.nodes()[inner.first].box;
            const Box& b = tree.nodes()[inner.second].box;
            EXPECT_EQ(node.box.min,
                      (Point3D{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)}));
            EXPECT_EQ(node.box.max,
                      (Point3D{std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)}));
        }
    }
    const Box& root = tree.nodes()[0].box;
    EXPECT_EQ(root.min.x, 0.0);
    EXPECT_EQ(root.max.x, static_cast<double>(c.box_count));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BoxTreeLayout,
    ::testing::Values(
        LayoutCase{"single_box", 1, 1, {"L0"}},
        // One column of 5: rows split 2 + 3 at the root, then 1 + 1 and 1 + 2.
        LayoutCase{"column_of_5", 5, 1, {"I1,4", "I2,3", "L0", "L1", "I5,6", "L2", "I7,8", "L3", "L4"}},
        // One row of 5: the same shape over columns.
        LayoutCase{"row_of_5", 5, 5, {"I1,4", "I2,3", "L0", "L1", "I5,6", "L2", "I7,8", "L3", "L4"}},
        // 2 x 3: 2 rows < 3 columns, so the root splits columns [0,1) | [1,3);
        // the 2 x 2 block then splits rows on the tie.
        LayoutCase{"grid_2x3", 6, 3, {"I1,4", "I2,3", "L0", "L3", "I5,8", "I6,7", "L1", "L2", "I9,10", "L4", "L5"}},
        LayoutCase{"grid_2x2", 4, 2, {"I1,4", "I2,3", "L0", "L1", "I5,6", "L2", "L3"}},
        LayoutCase{"grid_3x2", 6, 2, {"I1,4", "I2,3", "L0", "L1", "I5,8", "I6,7", "L2", "L3", "I9,10", "L4", "L5"}}),
    testing_support::ParamName());

TEST(BoxTree, UnionIgnoresNaNBounds) {
    const std::vector<Box> boxes{{{kNaN, 0.0, kNaN}, {1.0, kNaN, 2.0}}, {{-1.0, -2.0, kNaN}, {kNaN, 3.0, kNaN}}};
    const BoxTree tree = BoxTree::make(boxes, 1);
    const Box& root = tree.nodes()[0].box;
    EXPECT_EQ(root.min.x, -1.0);
    EXPECT_EQ(root.min.y, -2.0);
    EXPECT_TRUE(std::isnan(root.min.z));  // NaN in both children
    EXPECT_EQ(root.max.x, 1.0);
    EXPECT_EQ(root.max.y, 3.0);
    EXPECT_EQ(root.max.z, 2.0);
}

TEST(BoxTree, BrokenGridsAreAContractViolation) {
    const std::vector<Box> six = numbered_boxes(6);
    EXPECT_THROW(BoxTree::make(six, 0), InternalFailure);
    EXPECT_THROW(BoxTree::make(std::span<const Box>(), 1), InternalFailure);
    EXPECT_THROW(BoxTree::make(six, 4), InternalFailure);
}

const Box kUnitBox{{0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}};

// Random boxes on a grid with jittered extents: distinct distances from a
// random point, so the nearest-first order is fully determined.
struct RandomGrid {
    std::vector<Box> boxes;
    std::vector<Point3D> content;  // one point inside each box: the "exact local work"
    std::size_t row_length;
};

RandomGrid random_grid(std::mt19937& rng, std::size_t rows, std::size_t row_length) {
    std::uniform_real_distribution<double> jitter(0.0, 1.0);
    RandomGrid g{{}, {}, row_length};
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < row_length; ++c) {
            const double x0 = static_cast<double>(r) + 0.6 * jitter(rng) - 0.3;
            const double y0 = static_cast<double>(c) + 0.6 * jitter(rng) - 0.3;
            const double z0 = std::sin(0.3 * static_cast<double>(r + c)) + 0.5 * jitter(rng);
            const Box b{{x0, y0, z0}, {x0 + 0.2 + jitter(rng), y0 + 0.2 + jitter(rng), z0 + 0.1 + jitter(rng)}};
            g.boxes.push_back(b);
            g.content.push_back({b.min.x + (b.max.x - b.min.x) * jitter(rng),
                                 b.min.y + (b.max.y - b.min.y) * jitter(rng),
                                 b.min.z + (b.max.z - b.min.z) * jitter(rng)});
        }
    }
    return g;
}

TEST(NearestFirst, VisitsEveryLeafInAscendingDistanceWhenNeverBounded) {
    std::mt19937 rng(11);
    const RandomGrid g = random_grid(rng, 13, 9);
    const BoxTree tree = BoxTree::make(g.boxes, g.row_length);
    const Point3D p{4.2, 3.7, 0.4};
    std::vector<std::size_t> visited;
    tree.nearest_first(p, [&](std::size_t k) {
        visited.push_back(k);
        return kInf;
    });
    std::vector<std::size_t> expected(g.boxes.size());
    for (std::size_t k = 0; k < expected.size(); ++k) expected[k] = k;
    std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
        return g.boxes[a].distance_ignoring_nan(p) < g.boxes[b].distance_ignoring_nan(p);
    });
    // Boxes containing p all have distance 0: compare distances, then the order
    // of the boxes with positive (distinct) distances.
    ASSERT_EQ(visited.size(), expected.size());
    for (std::size_t k = 0; k < visited.size(); ++k) {
        EXPECT_EQ(g.boxes[visited[k]].distance_ignoring_nan(p), g.boxes[expected[k]].distance_ignoring_nan(p));
        if (g.boxes[expected[k]].distance_ignoring_nan(p) > 0.0) {
            EXPECT_EQ(visited[k], expected[k]);
        }
    }
}

TEST(NearestFirst, MatchesBruteForceOverAllBoxes) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coord(-3.0, 30.0);
    for (int grid = 0; grid < 6; ++grid) {
        const std::size_t rows = 1 + grid * 5;
        const std::size_t row_length = grid % 2 == 0 ? 1 : 7 + grid;
        const RandomGrid g = random_grid(rng, rows, row_length);
        const BoxTree tree = BoxTree::make(g.boxes, g.row_length);
        for (int q = 0; q < 40; ++q) {
            const Point3D p{coord(rng), coord(rng) * 0.5, coord(rng) * 0.1};

            // The search, with the leaf keeping the best distance to the
            // content points.
            double best = kInf;
            std::size_t best_box = 0;
            std::vector<std::size_t> visited;
            tree.nearest_first(p, [&](std::size_t k) {
                visited.push_back(k);
                const double d = distance(p, g.content[k]);
                if (d < best) {
                    best = d;
                    best_box = k;
                }
                return best;
            });

            // Brute force: the nearest content point over all boxes, and the
            // visiting order simulated over the boxes sorted by distance.
            double brute_best = kInf;
            std::size_t brute_box = 0;
            for (std::size_t k = 0; k < g.boxes.size(); ++k) {
                if (const double d = distance(p, g.content[k]); d < brute_best) {
                    brute_best = d;
                    brute_box = k;
                }
            }
            EXPECT_EQ(best, brute_best);
            EXPECT_EQ(best_box, brute_box);

            std::vector<std::size_t> order(g.boxes.size());
            for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                return g.boxes[a].distance_ignoring_nan(p) < g.boxes[b].distance_ignoring_nan(p);
            });
            std::vector<std::size_t> simulated;
            double bound = kInf;
            for (std::size_t k : order) {
                if (g.boxes[k].distance_ignoring_nan(p) >= bound) break;
                simulated.push_back(k);
                bound = std::min(bound, distance(p, g.content[k]));
            }
            if (std::all_of(order.begin(), order.end(),
                            [&](std::size_t k) { return g.boxes[k].distance_ignoring_nan(p) > 0.0; })) {
                EXPECT_EQ(visited, simulated) << "grid " << grid << " query " << q;
            } else {
                EXPECT_EQ(visited.size(), simulated.size()) << "grid " << grid << " query " << q;
            }
        }
    }
}

TEST(NearestFirst, SingleBoxCallsTheLeafOnce) {
    const std::vector<Box> one{kUnitBox};
    const BoxTree tree = BoxTree::make(one, 1);
    int calls = 0;
    tree.nearest_first({5.0, 5.0, 5.0}, [&](std::size_t k) {
        EXPECT_EQ(k, 0u);
        ++calls;
        return kInf;
    });
    EXPECT_EQ(calls, 1);
}

TEST(NearestFirst, InsideSeveralBoxesContinuesUntilTheBestReachesZero) {
    // Five nested boxes around the point: all at distance 0.
    std::vector<Box> boxes;
    for (int k = 1; k <= 5; ++k) {
        const double h = k;
        boxes.push_back({{-h, -h, -h}, {h, h, h}});
    }
    const BoxTree tree = BoxTree::make(boxes, 1);
    std::vector<double> reports{2.0, 1.0, 0.0, 0.0, 0.0};
    std::size_t calls = 0;
    tree.nearest_first({0.0, 0.0, 0.0}, [&](std::size_t) { return reports[calls++]; });
    EXPECT_EQ(calls, 3u);  // after the best distance 0, the next popped 0 ends it
}

TEST(NearestFirst, BoxAtExactlyTheBestDistanceIsNotVisited) {
    const std::vector<Box> boxes{{{1.0, -1.0, -1.0}, {1.5, 1.0, 1.0}}, {{2.0, -1.0, -1.0}, {3.0, 1.0, 1.0}}};
    const BoxTree tree = BoxTree::make(boxes, 1);
    for (const auto& [best, expected_calls] : {std::pair{2.0, 1u}, std::pair{std::nextafter(2.0, 3.0), 2u}}) {
        std::vector<std::size_t> visited;
        tree.nearest_first({0.0, 0.0, 0.0}, [&](std::size_t k) {
            visited.push_back(k);
            return best;
        });
        ASSERT_EQ(visited.size(), expected_calls) << best;
        EXPECT_EQ(visited[0], 0u);
    }
}

TEST(NearestFirst, NaNPointSeesEveryBoxAtDistanceZero) {
    const std::vector<Box> boxes = numbered_boxes(7);
    const BoxTree tree = BoxTree::make(boxes, 1);
    std::size_t calls = 0;
    tree.nearest_first({kNaN, kNaN, kNaN}, [&](std::size_t) {
        ++calls;
        return 1.0;  // any positive best: zero-distance boxes keep coming
    });
    EXPECT_EQ(calls, 7u);
}

TEST(NearestFirst, QueueKeysFollowTheTotalOrderAndGiveTheDistanceBack) {
    const double values[] = {-kNaN,     -kInf,     -1e300, -1.0,  -0x1p-1074, -0.0, 0.0,
                             0x1p-1074, 0x1p-1022, 1.0,    1e300, kInf,       kNaN};
    for (const double a : values) {
        const std::uint64_t key = detail::total_order_key(a);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(detail::from_total_order_key(key)), std::bit_cast<std::uint64_t>(a));
        for (const double b : values) {
            EXPECT_EQ(key < detail::total_order_key(b), total_order_less(a, b)) << a << " " << b;
        }
    }
}

// The boxes of a wavy sheet of side x side patches, and the nearest-first
// search over them with the leaf keeping the best distance to the patch
// centres, as a projection does.
struct Sheet {
    std::vector<Box> boxes;
    std::vector<Point3D> centres;
    std::size_t side;
};

Sheet wavy_sheet(std::size_t side) {
    Sheet s{{}, {}, side};
    for (std::size_t r = 0; r < side; ++r) {
        for (std::size_t c = 0; c < side; ++c) {
            const double x = static_cast<double>(r);
            const double y = static_cast<double>(c);
            const double z0 = std::sin(0.2 * x) * std::cos(0.15 * y) * 5.0;
            const double z1 = std::sin(0.2 * (x + 1.0)) * std::cos(0.15 * (y + 1.0)) * 5.0;
            s.boxes.push_back({{x, y, std::min(z0, z1) - 0.1}, {x + 1.0, y + 1.0, std::max(z0, z1) + 0.1}});
            s.centres.push_back({x + 0.5, y + 0.5, 0.5 * (z0 + z1)});
        }
    }
    return s;
}

TEST(NearestFirst, AllocatesNothingPerSearch) {
    std::mt19937 rng(17);
    for (const std::size_t side : {1u, 8u, 64u, 128u}) {
        const Sheet sheet = wavy_sheet(side);
        const BoxTree tree = BoxTree::make(sheet.boxes, side);
        std::uniform_real_distribution<double> coord(-5.0, static_cast<double>(side) + 5.0);
        std::uniform_real_distribution<double> height(-8.0, 8.0);
        std::vector<Point3D> queries;
        for (int k = 0; k < 200; ++k) queries.push_back({coord(rng), coord(rng), height(rng)});
        queries.push_back({kNaN, kNaN, kNaN});  // every box at distance 0: a depth-first walk
        double total = 0.0;
        const long before = allocations_so_far();
        for (const Point3D& p : queries) {
            double best = kInf;
            tree.nearest_first(p, [&](std::size_t k) {
                best = std::min(best, distance(p, sheet.centres[k]));
                return best;
            });
            total += best;
        }
        EXPECT_EQ(allocations_so_far() - before, 0) << side;
        EXPECT_GT(total, 0.0);
    }
}

TEST(NearestFirst, SpansOfACurveAllocateNothing) {
    // One column of span boxes along a helix, queried from all around it.
    std::vector<Box> boxes;
    for (int k = 0; k < 4000; ++k) {
        const double a = 0.01 * k;
        const double b = 0.01 * (k + 1);
        boxes.push_back({{std::min(std::cos(a), std::cos(b)), std::min(std::sin(a), std::sin(b)), 0.001 * k},
                         {std::max(std::cos(a), std::cos(b)), std::max(std::sin(a), std::sin(b)), 0.001 * (k + 1)}});
    }
    const BoxTree tree = BoxTree::make(boxes, 1);
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> coord(-2.0, 2.0);
    std::uniform_real_distribution<double> height(-1.0, 5.0);
    std::size_t visited = 0;
    const long before = allocations_so_far();
    for (int q = 0; q < 200; ++q) {
        const Point3D p{coord(rng), coord(rng), height(rng)};
        double best = kInf;
        tree.nearest_first(p, [&](std::size_t k) {
            ++visited;
            const Box& b = boxes[k];
            best = std::min(
                best, distance(p, Point3D{(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2, (b.min.z + b.max.z) / 2}));
            return best;
        });
    }
    EXPECT_EQ(allocations_so_far() - before, 0);
    EXPECT_GT(visited, 200u);
}

// A search that is never bounded queues far more nodes than the fixed buffer
// holds: the queue moves to the caller's storage, the order stays nearest
// first (ties by node index), and once the storage has grown, repeating the
// search allocates nothing.
TEST(NearestFirst, LongQueuesMoveToTheCallersStorage) {
    std::mt19937 rng(29);
    const RandomGrid g = random_grid(rng, 100, 100);
    const BoxTree tree = BoxTree::make(g.boxes, g.row_length);
    const Point3D p{50.0, 50.0, 10.0};  // above every box: distinct distances
    const auto search = [&](auto&&... storage) {
        std::vector<std::size_t> visited;
        visited.reserve(g.boxes.size());
        tree.nearest_first(
            p,
            [&](std::size_t k) {
                visited.push_back(k);
                return kInf;
            },
            storage...);
        return visited;
    };
    std::vector<std::size_t> expected(g.boxes.size());
    for (std::size_t k = 0; k < expected.size(); ++k) expected[k] = k;
    std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
        return g.boxes[a].distance_ignoring_nan(p) < g.boxes[b].distance_ignoring_nan(p);
    });

    EXPECT_EQ(search(), expected);
    BoxTree::QueueStorage storage;
    EXPECT_EQ(search(storage), expected);
    EXPECT_GT(storage.entries.size(), BoxTree::QUEUE_BUFFER);  // the queue did outgrow the buffer

    std::vector<std::size_t> visited;
    visited.reserve(g.boxes.size());
    const long before = allocations_so_far();
    for (int repeat = 0; repeat < 3; ++repeat) {
        visited.clear();
        tree.nearest_first(
            p,
            [&](std::size_t k) {
                visited.push_back(k);
                return kInf;
            },
            storage);
    }
    EXPECT_EQ(allocations_so_far() - before, 0);
    EXPECT_EQ(visited, expected);
}

TEST(NearestFirst, EqualDistancesLeaveInNodeOrder) {
    // Every box the same: every node at the same distance, so the queue yields
    // them by node index, and the leaves come in pre-order, that is by box
    // number, however many there are.
    const std::vector<Box> boxes(300, Box{{1.0, 1.0, 1.0}, {2.0, 2.0, 2.0}});
    const BoxTree tree = BoxTree::make(boxes, 1);
    std::vector<std::size_t> visited;
    tree.nearest_first({0.0, 0.0, 0.0}, [&](std::size_t k) {
        visited.push_back(k);
        return kInf;
    });
    ASSERT_EQ(visited.size(), boxes.size());
    for (std::size_t k = 0; k < visited.size(); ++k) EXPECT_EQ(visited[k], k);
}

}  // namespace
}  // namespace tavrilon
