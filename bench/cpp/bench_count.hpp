#pragma once
// The timing loop of a benchmark whose call returns a number of results: the
// number the last call returned is shown as the counter `what`, so that a row
// whose answer changes shows it beside its time.

#include <benchmark/benchmark.h>

#include <cstddef>

namespace tavrilon::bench {

template <class Call>
void time_counted(benchmark::State& state, const char* what, Call&& call) {
    std::size_t found = 0;
    for (auto _ : state) {
        found = call();
        benchmark::DoNotOptimize(found);
    }
    state.counters[what] = static_cast<double>(found);
}

}  // namespace tavrilon::bench
