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

struct FileCloser {
    // The stream was only read, so a failed close loses nothing.
    void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};

// read_map over a stream on the bytes themselves, so no file system is timed.
bool load_from_memory(std::string& bytes, MapData& map) {
    const std::unique_ptr<std::FILE, FileCloser> file(fmemopen(bytes.data(), bytes.size(), "rb"));
    return file && read_map(file.get(), map) == LoadStatus::loaded;
}

void read_full_map(benchmark::State& state) {
    std::string bytes = full_map(Matches::every_sector);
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
