/*
 * Tests a slot that builds its value on first request and hands out the same object afterwards.
 * Counting builders and compared addresses show whether a value was rebuilt, copied or moved,
 * including when two threads ask at once and when a builder throws.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "math/lazy.hpp"

namespace tavrilon {
namespace {

struct Payload {
    std::vector<int> data;
};

TEST(Lazy, BuildsOnceOnFirstDemand) {
    Lazy<Payload> slot;
    EXPECT_FALSE(slot.has_value());
    EXPECT_EQ(slot.get(), nullptr);
    int builds = 0;
    const auto build = [&] {
        ++builds;
        return Payload{{1, 2, 3}};
    };
    const Payload& first = slot.get_or_init(build);
    const Payload& second = slot.get_or_init(build);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(slot.get(), &first);
    EXPECT_EQ(first.data, (std::vector<int>{1, 2, 3}));
}

TEST(Lazy, TwoThreadsAskingAtOnceShareOneBuild) {
    for (int round = 0; round < 20; ++round) {
        Lazy<Payload> slot;
        std::atomic<int> builds{0};
        std::atomic<bool> second_asking{false};
        // Each thread writes only its own element, and the joins below make both writes visible
        // before they are read.
        const Payload* seen[2] = {nullptr, nullptr};

        // The first builder holds the build open until the other thread is
        // asking too, so the second caller meets a build under way.
        std::thread first([&] {
            seen[0] = &slot.get_or_init([&] {
                ++builds;
                while (!second_asking.load()) std::this_thread::yield();
                // The flag is raised just before the second thread calls get_or_init, so this
                // pause gives that call time to arrive while the build is still open.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return Payload{{round}};
            });
        });
        std::thread second([&] {
            while (builds.load() == 0) std::this_thread::yield();
            // This must come before the call below: a caller waiting on the open build could not
            // raise the flag that build is waiting for.
            second_asking.store(true);
            seen[1] = &slot.get_or_init([&] {
                ++builds;
                // A payload of -1 would show up in the data check if this builder ever ran.
                return Payload{{-1}};
            });
        });
        first.join();
        second.join();
        EXPECT_EQ(builds.load(), 1);
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(seen[0]->data, (std::vector<int>{round}));
    }
}

TEST(Lazy, CopyCarriesTheValueOnlyWhenBuilt) {
    Lazy<Payload> empty;
    Lazy<Payload> empty_copy(empty);
    EXPECT_FALSE(empty_copy.has_value());
    int builds = 0;
    empty_copy.get_or_init([&] {
        ++builds;
        return Payload{{7}};
    });
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(empty.has_value());  // the copy built its own

    Lazy<Payload> built;
    built.get_or_init([] { return Payload{{4, 5}}; });
    Lazy<Payload> built_copy(built);
    ASSERT_TRUE(built_copy.has_value());
    EXPECT_NE(built_copy.get(), built.get());  // owned, not shared
    // This builder would both raise the count and return empty data, so a rebuild fails either
    // check below.
    const Payload& carried = built_copy.get_or_init([&] {
        ++builds;
        return Payload{};
    });
    EXPECT_EQ(builds, 1);  // not rebuilt
    EXPECT_EQ(carried.data, (std::vector<int>{4, 5}));

    Lazy<Payload> assigned;
    assigned = built;
    ASSERT_TRUE(assigned.has_value());
    EXPECT_EQ(assigned.get()->data, (std::vector<int>{4, 5}));
    // Assigning from an empty slot must drop the value already held, not keep it.
    assigned = empty;
    EXPECT_FALSE(assigned.has_value());
}

TEST(Lazy, MoveTakesTheValue) {
    Lazy<Payload> built;
    const Payload* address = &built.get_or_init([] { return Payload{{9}}; });
    Lazy<Payload> moved(std::move(built));
    // The same address means the payload object itself changed owner, so pointers to it survive
    // the move.
    EXPECT_EQ(moved.get(), address);
    Lazy<Payload> target;
    target = std::move(moved);
    EXPECT_EQ(target.get(), address);
}

TEST(Lazy, FailedBuildLeavesTheSlotEmpty) {
    Lazy<Payload> slot;
    // The explicit return type is needed because a lambda that only throws would deduce void.
    EXPECT_THROW(slot.get_or_init([]() -> Payload { throw std::runtime_error("no"); }), std::runtime_error);
    EXPECT_FALSE(slot.has_value());
    EXPECT_EQ(slot.get_or_init([] { return Payload{{1}}; }).data, (std::vector<int>{1}));
}

}  // namespace
}  // namespace tavrilon
