// The hot loops alone: decoding a full map and searching a full table, from
// and to memory, so that a regression shows without process noise.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench_maps.h"
#include "console.h"
#include "map_file.h"
#include "tag_search.h"

namespace tagfind::bench {
namespace {

// read_map over the bytes themselves, so no file system is timed.
bool load_from_memory(const std::string& bytes, MapData& map) {
    MemoryMapStream file(bytes);
    return read_map(file, map).status == LoadStatus::loaded;
}

void read_full_map(benchmark::State& state) {
    const std::string bytes = full_map(Matches::every_sector);
    const auto map = std::make_unique<MapData>();
    for (auto _ : state) {
        if (!load_from_memory(bytes, *map)) {
            state.SkipWithError("the full map did not load");
            break;
        }
        benchmark::DoNotOptimize(map->walls.back());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(read_full_map);

// One lotag search answered with 5, report formatting included.
void search_full_table(benchmark::State& state, Matches matches) {
    std::string bytes = full_map(matches);
    const auto map = std::make_unique<MapData>();
    if (!load_from_memory(bytes, *map)) {
        state.SkipWithError("the full map did not load");
        return;
    }
    for (auto _ : state) {
        MemorySource answer("5\n");
        CharStream in(answer);
        MemorySink out;
        search_tags(*map, SearchMode::lotag_only, in, out);
        benchmark::DoNotOptimize(out.text().data());
    }
}
BENCHMARK_CAPTURE(search_full_table, every_sector_matches, Matches::every_sector);
BENCHMARK_CAPTURE(search_full_table, three_sectors_match, Matches::three_lotags);

}  // namespace
}  // namespace tagfind::bench

BENCHMARK_MAIN();
