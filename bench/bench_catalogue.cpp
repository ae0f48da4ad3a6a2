/*
 * Measures the in-memory catalogue tables with Google Benchmark: the cost of the first call to
 * iconIndex(), then of lookups that hit and that miss, then of one packageInfoMap() call.
 * Benchmarks run in the order they are registered, so the first-read one must stay ahead of the
 * others, whose own iconIndex() calls would otherwise build the map before it is timed.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "icon_index.h"

using namespace orbelin;

// The first read builds the map, so it can be measured only once per process.
static void BM_IconIndexFirstRead(benchmark::State &state)
{
    // Outlives the call, so a repetition of this benchmark ends in an error instead of timing a
    // map that is already built.
    static bool done = false;
    for (auto _ : state) {
        if (done) {
            state.SkipWithError("the first read happens once per process");
            break;
        }
        auto t0 = std::chrono::steady_clock::now();
        const IconIndex &index = iconIndex();
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(&index);
        done = true;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        state.counters["entries"] = double(index.size());
    }
}
BENCHMARK(BM_IconIndexFirstRead)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_IconIndexLookup(benchmark::State &state)
{
    // Every key once, in random order. The callers' keys are fresh texts of
    // their own, so they lie packed in one buffer here rather than scattered
    // over the heap.
    const IconIndex &index = iconIndex();
    std::vector<std::string_view> order;
    for (const auto &e : index)
        order.push_back(e.key);
    // A fixed seed gives the same order on every run of a build, keeping runs comparable.
    std::mt19937 rng(7);
    std::shuffle(order.begin(), order.end(), rng);
    std::string buffer;
    // Offsets, not views, because appending may move the buffer: keys of 3 and 4 bytes give (0, 3)
    // and (3, 4), turned into views once it is complete.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (auto k : order) {
        spans.emplace_back(buffer.size(), k.size());
        buffer += k;
    }
    std::vector<std::string_view> keys;
    for (auto [at, len] : spans)
        keys.emplace_back(buffer.data() + at, len);

    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.find(keys[i]));
        if (++i == keys.size())
            i = 0;
    }
}
BENCHMARK(BM_IconIndexLookup)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void BM_IconIndexMiss(benchmark::State &state)
{
    const IconIndex &index = iconIndex();
    // Made outside the loop so that building the string is not timed.
    const std::string key = "Icons.no_such_icon";
    for (auto _ : state)
        benchmark::DoNotOptimize(index.find(key));
}
BENCHMARK(BM_IconIndexMiss)->Unit(benchmark::kNanosecond);

static void BM_PackageInfoMapFirstRead(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(&packageInfoMap());
}
BENCHMARK(BM_PackageInfoMapFirstRead)->Iterations(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
