// Files and folders for the tests, made fresh and removed afterwards.
#ifndef TAGFIND_TEST_FILES_H
#define TAGFIND_TEST_FILES_H

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "map_file.h"
#include "temp_dir.h"

namespace tagfind::test {

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed ASSERT_TRUE returns from this function only; the calling test runs on.
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// A file that cannot be opened reads as an empty string, with no failure reported.
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct FileCloser {
    void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};

// Reads a map from an anonymous file that holds `bytes`.
inline LoadStatus read_map_bytes(const std::string& bytes, MapData& map) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
    EXPECT_NE(file, nullptr);
    // EXPECT_NE does not return, so a null file has to be turned away here.
    if (!file) {
        return LoadStatus::cannot_open;
    }
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
    // Needed both to start at the first byte and because a stream open for update must be
    // repositioned or flushed between writing and reading.
    std::rewind(file.get());
    return read_map(file.get(), map);
}

}  // namespace tagfind::test

#endif
