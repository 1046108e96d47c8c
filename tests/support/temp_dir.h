// A new empty folder under the system's temporary folder, removed with all it
// holds when it goes; for the tests and the fuzz targets.
#ifndef TAGFIND_TEMP_DIR_H
#define TAGFIND_TEMP_DIR_H

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace tagfind::test {

class TempDir {
public:
    // The name holds no '.', so that a map name made in it without a suffix
    // still gets ".map" added.
    explicit TempDir(const std::string& prefix = "tagfind-test") {
        // Processes running side by side may share a clock reading and a
        // count, so a random part tells them apart and an existing folder is
        // never taken over.
        static std::atomic<unsigned> counter{0};
        std::random_device random;
        do {
            const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
            path_ =
                std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(stamp) + "-" +
                                                          std::to_string(random()) + "-" + std::to_string(counter++));
        } while (!std::filesystem::create_directory(path_));
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace tagfind::test

#endif
