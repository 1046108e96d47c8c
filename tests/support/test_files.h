// Files and folders for the tests, made fresh and removed afterwards.
#ifndef TAGFIND_TEST_FILES_H
#define TAGFIND_TEST_FILES_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console_tool.h"
#include "map_file.h"
#include "map_writer.h"
#include "temp_dir.h"

namespace tagfind::test {

inline void write_file(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(map_writer::write_file(path, bytes)) << "cannot write " << path;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a map from a file that holds `bytes`, through the tool's own file
// reader. A file of the test's own rather than tmpfile(): on Windows tmpfile()
// picks names that test processes running side by side can both pick.
inline LoadResult read_map_bytes(const std::string& bytes, MapData& map) {
    const TempDir dir;
    const std::string path = dir.file("map");
    write_file(path, bytes);
    MapFiles files;
    return files.load({path, {}}, map);
}

}  // namespace tagfind::test

#endif
