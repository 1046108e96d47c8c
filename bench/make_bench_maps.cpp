// Writes the maps that bench/run measures into a folder:
//   worst.map        every sector carries lotag 5 and hitag 5
//   typical.map      three sectors carry lotag 5, none hitag 5
//   bad_version.map  worst.map with version 6, refused after its first bytes
#include <cstdio>
#include <string>

#include "bench_maps.h"

namespace {

bool write_file(const std::string& path, const std::string& bytes) {
    if (!tagfind::map_writer::write_file(path, bytes)) {
        std::perror(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using tagfind::bench::full_map;
    using tagfind::bench::Matches;
    if (argc != 2) {
        static_cast<void>(std::fputs("usage: make_bench_maps FOLDER\n", stderr));
        return 2;
    }
    const std::string folder = argv[1];
    const std::string worst = full_map(Matches::every_sector);
    // The version is the first field, so the rest of the file stays as it is.
    const std::string bad_version = tagfind::map_writer::header(6) + worst.substr(tagfind::map_writer::header().size());

    const bool written = write_file(folder + "/worst.map", worst) &&
                         write_file(folder + "/typical.map", full_map(Matches::three_lotags)) &&
                         write_file(folder + "/bad_version.map", bad_version);
    return written ? 0 : 1;
}
