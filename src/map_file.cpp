#include "map_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <type_traits>

#include "console.h"

namespace tagfind {

namespace {

constexpr std::string_view DEFAULT_SUFFIX = ".map";

// Reads a whole field; a field the file does not supply in full has no value.
template <std::size_t N>
bool read_field(std::FILE* file, std::array<unsigned char, N>& field) {
    return std::fread(field.data(), 1, N, file) == N;
}

void skip_bytes(std::FILE* file, long count) {
    if (std::fseek(file, count, SEEK_CUR) == 0) {
        return;
    }
    // A stream that cannot seek, such as a pipe, still has the bytes to pass.
    for (long i = 0; i < count && std::fgetc(file) != EOF; ++i) {
    }
}

// Reads a table's count and then that many records, in one read, into the
// front of `table`. A count that the file does not supply in full, or one
// above the table's capacity, is a bad file and leaves `count` as it was.
// Records the file does not supply are left as they were, zero, a partly
// supplied one included.
template <typename Record, std::size_t Capacity>
bool read_table(std::FILE* file, std::array<Record, Capacity>& table, std::int16_t& count) {
    // A record holds its file bytes and nothing else, so the table's storage
    // is laid out as the file's records are and takes them as they come.
    static_assert(std::is_trivially_copyable_v<Record> && sizeof(table) == Capacity * sizeof(Record{}.bytes));
    std::array<unsigned char, COUNT_SIZE> count_field{};
    if (!read_field(file, count_field)) {
        return false;
    }
    const std::int16_t records = le16_at<0>(count_field);
    if (records > static_cast<long>(Capacity)) {
        return false;
    }
    count = records;
    if (records > 0) {
        // Short reads are not an error: the missing part stays zero.
        static_cast<void>(std::fread(table.data(), 1, static_cast<std::size_t>(records) * sizeof(Record), file));
    }
    return true;
}

bool is_directory(std::FILE* file) {
    struct stat info {};
    return fstat(fileno(file), &info) == 0 && (info.st_mode & S_IFMT) == S_IFDIR;
}

struct FileCloser {
    // The file was only read, so a failed close loses nothing.
    void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};

}  // namespace

std::string resolve_map_name(std::string_view typed_name) {
    std::string resolved(typed_name);
    if (typed_name.find('.') == std::string_view::npos) {
        resolved += DEFAULT_SUFFIX;
    }
    return resolved;
}

LoadStatus read_map(std::FILE* file, MapData& map) {
    std::array<unsigned char, VERSION_SIZE> version{};
    if (!read_field(file, version) || le32_at<0>(version) != MAP_VERSION) {
        return LoadStatus::bad_file;
    }
    skip_bytes(file, static_cast<long>(SKIPPED_HEADER_SIZE));
    if (!read_table(file, map.sectors, map.num_sectors) || !read_table(file, map.walls, map.num_walls)) {
        return LoadStatus::bad_file;
    }
    return LoadStatus::loaded;
}

LoadStatus open_and_read_map(const std::string& resolved_name, MapData& map) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(resolved_name.c_str(), "rb"));
    if (!file || is_directory(file.get())) {
        return LoadStatus::cannot_open;
    }
    return read_map(file.get(), map);
}

std::string load_failure_message(LoadStatus status, std::string_view resolved_name) {
    switch (status) {
        case LoadStatus::cannot_open:
            return "Cannot open that file";
        case LoadStatus::bad_file:
            return "Bad File: " + std::string(resolved_name);
        case LoadStatus::loaded:
            break;
    }
    return {};
}

bool load_map(std::string_view typed_name, MapData& map, TextSink& out) {
    const std::string resolved = resolve_map_name(typed_name);
    const LoadStatus status = open_and_read_map(resolved, map);
    if (status == LoadStatus::loaded) {
        return true;
    }
    out.write(load_failure_message(status, resolved));
    return false;
}

}  // namespace tagfind
