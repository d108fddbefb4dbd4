#include "py/binding/memory_room.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

#include "values/oversized_request.hpp"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace tavrilon::py {

namespace {

// The whole text of a small system file; nothing when it cannot be read.
std::optional<std::string> file_text(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The unsigned number at the start of `text` (after blanks), and the rest.
std::optional<std::uint64_t> leading_number(std::string_view& text) noexcept {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    std::uint64_t value = 0;
    const char* first = text.data() + start;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc{}) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

// The number of kilobytes on the line of /proc/meminfo text that starts
// with `key`.
std::optional<std::uint64_t> meminfo_kilobytes(std::string_view text, std::string_view key) noexcept {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        if (line.starts_with(key)) {
            line.remove_prefix(key.size());
            return leading_number(line);
        }
        at = end + 1;
    }
    return std::nullopt;
}

#if defined(__linux__)

// A soft resource limit and what /proc/self/statm says is used of it (its
// field `field`, in pages), when the limit is set.
void add_rlimit(int resource, std::size_t field, std::string_view statm, std::vector<MemoryBudget>& out) {
    rlimit r{};
    if (getrlimit(resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return;
    std::optional<std::uint64_t> pages;
    for (std::size_t i = 0; i <= field; ++i) {
        pages = leading_number(statm);
        if (!pages) return;
    }
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0) return;
    out.push_back({r.rlim_cur, *pages * static_cast<std::uint64_t>(page)});
}

// The memory limit of this process's control group (version 2) and of each
// group above it that sets one.
void add_cgroup_limits(std::vector<MemoryBudget>& out) {
    const std::optional<std::string> groups = file_text("/proc/self/cgroup");
    if (!groups) return;
    // The line "0::<path>" (its group in the unified hierarchy).
    const std::string lines = "\n" + *groups;
    const std::size_t at = lines.find("\n0::");
    if (at == std::string::npos) return;
    const std::size_t from = at + 4;
    std::string path = lines.substr(from, lines.find('\n', from) - from);
    for (;;) {
        const std::string dir = "/sys/fs/cgroup" + path;
        const std::optional<std::string> max = file_text(dir + "/memory.max");
        const std::optional<std::string> current = file_text(dir + "/memory.current");
        if (max && current) {
            std::string_view m(*max);
            std::string_view c(*current);
            const std::optional<std::uint64_t> limit = leading_number(m);
            const std::optional<std::uint64_t> used = leading_number(c);
            if (limit && used) out.push_back({*limit, *used});
        }
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos || path.size() <= 1) break;
        path.resize(slash == 0 ? 1 : slash);
        if (path == "/") break;
    }
}

#endif

}  // namespace

std::optional<std::uint64_t> meminfo_available(std::string_view text) noexcept {
    const std::optional<std::uint64_t> available = meminfo_kilobytes(text, "MemAvailable:");
    if (!available) return std::nullopt;
    const std::uint64_t swap = meminfo_kilobytes(text, "SwapFree:").value_or(0);
    return (*available + swap) * 1024;
}

MemoryFigures memory_figures() {
    MemoryFigures f;
#if defined(__linux__)
    if (const std::optional<std::string> statm = file_text("/proc/self/statm")) {
        // Fields: total program size, ..., data and stack (the sixth).
        add_rlimit(RLIMIT_AS, 0, *statm, f.budgets);
        add_rlimit(RLIMIT_DATA, 5, *statm, f.budgets);
    }
    add_cgroup_limits(f.budgets);
    if (const std::optional<std::string> meminfo = file_text("/proc/meminfo")) {
        f.available = meminfo_available(*meminfo);
    }
#endif
    return f;
}

std::optional<std::uint64_t> memory_room(const MemoryFigures& figures) noexcept {
    std::optional<std::uint64_t> room = figures.available;
    for (const MemoryBudget& b : figures.budgets) {
        const std::uint64_t left = b.limit > b.used ? b.limit - b.used : 0;
        room = room ? std::min(*room, left) : left;
    }
    return room;
}

void require_memory(std::uint64_t bytes, const char* message) {
    if (bytes < FREE_BYTES) return;
    const std::optional<std::uint64_t> room = memory_room(memory_figures());
    if (room && bytes > *room) throw OversizedRequest(message);
}

}  // namespace tavrilon::py
