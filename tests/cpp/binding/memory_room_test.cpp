#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <optional>

#include "py/binding/memory_room.hpp"

namespace tavrilon::py::testing {
namespace {

constexpr std::uint64_t GB = std::uint64_t{1} << 30;

struct RoomCase {
    const char* name;
    MemoryFigures figures;
    std::optional<std::uint64_t> room;
};

void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }

class Room : public ::testing::TestWithParam<RoomCase> {};

// The room is the least that any limit leaves or that the machine has; a
// limit already exceeded leaves none.
TEST_P(Room, IsTheLeastLeft) { EXPECT_EQ(memory_room(GetParam().figures), GetParam().room); }

INSTANTIATE_TEST_SUITE_P(
    Figures, Room,
    ::testing::Values(RoomCase{"nothing known", {{}, std::nullopt}, std::nullopt},
                      RoomCase{"machine only", {{}, 16 * GB}, 16 * GB},
                      RoomCase{"address space tighter", {{{4 * GB, 1 * GB}}, 16 * GB}, 3 * GB},
                      RoomCase{"machine tighter", {{{64 * GB, 1 * GB}}, 2 * GB}, 2 * GB},
                      RoomCase{"limit without machine figure", {{{8 * GB, 5 * GB}}, std::nullopt}, 3 * GB},
                      RoomCase{"group below address space", {{{8 * GB, 1 * GB}, {3 * GB, 2 * GB}}, 16 * GB}, 1 * GB},
                      RoomCase{"limit exceeded", {{{1 * GB, 2 * GB}}, 16 * GB}, 0}));

struct MeminfoCase {
    const char* text;
    std::optional<std::uint64_t> bytes;
};

class Meminfo : public ::testing::TestWithParam<MeminfoCase> {};

// MemAvailable and SwapFree, in kilobytes, make what the machine has.
TEST_P(Meminfo, AvailableWithSwap) { EXPECT_EQ(meminfo_available(GetParam().text), GetParam().bytes); }

INSTANTIATE_TEST_SUITE_P(
    Texts, Meminfo,
    ::testing::Values(MeminfoCase{"MemTotal:       24000000 kB\nMemFree:        100 kB\nMemAvailable:   16000000 kB\n"
                                  "SwapTotal:      0 kB\nSwapFree:       0 kB\n",
                                  std::uint64_t{16000000} * 1024},
                      MeminfoCase{"MemAvailable: 1000 kB\nSwapFree: 24 kB\n", std::uint64_t{1024} * 1024},
                      MeminfoCase{"MemAvailable:   7 kB", std::uint64_t{7} * 1024},
                      MeminfoCase{"MemFree:        100 kB\nSwapFree:       5 kB\n", std::nullopt},
                      MeminfoCase{"", std::nullopt}));

// A small request is never refused, whatever the system says; an impossible
// one always is, with the text given.
TEST(RequireMemory, SmallPassesImpossibleIsRefused) {
    EXPECT_NO_THROW(require_memory(FREE_BYTES - 1, "never"));
    try {
        require_memory(~std::uint64_t{0}, "no room");
        if (memory_room(memory_figures())) ADD_FAILURE() << "refusal expected";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "no room");
    }
}

}  // namespace
}  // namespace tavrilon::py::testing
