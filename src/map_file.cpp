#include "map_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <type_traits>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "console.h"

namespace tagfind {

namespace {

constexpr std::string_view DEFAULT_SUFFIX = ".map";

// A map file read through its descriptor with exact reads and no read-ahead
// buffer, so that nothing after the wall records is taken from the file: where
// the map is a stream shared with what follows it, the rest stays there. A
// stream that would make a read wait (a non-blocking pipe) is waited for, as
// console input is.
class FileMapStream final : public MapStream {
public:
    explicit FileMapStream(int fd) : fd_(fd), descriptor_(fd), reader_(descriptor_) {}
    FileMapStream(const FileMapStream&) = delete;
    FileMapStream& operator=(const FileMapStream&) = delete;
    // The file was only read, so a failed close loses nothing.
    ~FileMapStream() override { static_cast<void>(close_file(fd_)); }

    std::size_t read(unsigned char* buffer, std::size_t size) override {
        std::size_t filled = 0;
        while (filled < size) {
            const std::size_t got = reader_.read_some(buffer + filled, size - filled);
            if (got == 0) {
                break;
            }
            filled += got;
        }
        return filled;
    }

    void skip(std::size_t count) override {
        if (seek_forward(count)) {
            return;
        }
        // A stream that cannot seek, such as a pipe, still has the bytes to pass.
        unsigned char passed[64];
        while (count > 0) {
            const std::size_t got = read(passed, std::min(count, sizeof passed));
            if (got == 0) {
                return;
            }
            count -= got;
        }
    }

    bool is_directory() const {
#ifdef _WIN32
        struct _stat64 info {};
        return _fstat64(fd_, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR;
#else
        struct stat info {};
        return fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode);
#endif
    }

private:
    bool seek_forward(std::size_t count) const {
#ifdef _WIN32
        return _lseeki64(fd_, static_cast<long long>(count), SEEK_CUR) >= 0;
#else
        return ::lseek(fd_, static_cast<off_t>(count), SEEK_CUR) >= 0;
#endif
    }

    static int close_file(int fd) {
#ifdef _WIN32
        return _close(fd);
#else
        return ::close(fd);
#endif
    }

    int fd_;
    SystemDescriptor descriptor_;
    DescriptorSource reader_;
};

int open_for_reading(const std::string& name) {
#ifdef _WIN32
    // Through the UTF-16 call: the narrow one reaches only the names that the
    // ANSI code page can spell.
    const std::optional<std::u16string> units = utf16_from_utf8(name);
    if (!units) {
        return -1;
    }
    const std::wstring wide(units->begin(), units->end());
    return _wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
#else
    int fd = -1;
    do {
        fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
#endif
}

// Reads a whole field; a field the file does not supply in full has no value.
template <std::size_t N>
bool read_field(MapStream& file, std::array<unsigned char, N>& field) {
    return file.read(field.data(), N) == N;
}

// Reads a table's count and then that many records, in one read, into the
// front of `table`. A count that the file does not supply in full, or one
// above the table's capacity, is a bad file and leaves `count` as it was.
// Records the file does not supply are left as they were, zero, a partly
// supplied one included.
template <typename Record, std::size_t Capacity>
bool read_table(MapStream& file, std::array<Record, Capacity>& table, std::int16_t& count) {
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
        static_cast<void>(file.read(reinterpret_cast<unsigned char*>(table.data()),
                                    static_cast<std::size_t>(records) * sizeof(Record)));
    }
    return true;
}

}  // namespace

std::size_t MemoryMapStream::read(unsigned char* buffer, std::size_t size) {
    const std::size_t count = std::min(size, rest_.size());
    if (count > 0) {
        std::memcpy(buffer, rest_.data(), count);
        rest_.remove_prefix(count);
    }
    return count;
}

std::string MapFiles::resolve(std::string_view typed_name) const {
    return resolve_map_name(typed_name);
}

LoadStatus MapFiles::load(const std::string& resolved_name, MapData& map) {
    return open_and_read_map(resolved_name, map);
}

std::string resolve_map_name(std::string_view typed_name) {
    std::string resolved(typed_name);
    if (typed_name.find('.') == std::string_view::npos) {
        resolved += DEFAULT_SUFFIX;
    }
    return resolved;
}

std::string utf8_from_utf16(std::u16string_view name) {
    std::string bytes;
    bytes.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        char32_t value = name[i];
        if (value >= 0xD800 && value <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
            name[i + 1] <= 0xDFFF) {
            value = 0x10000 + ((value - 0xD800) << 10U) + (name[i + 1] - 0xDC00U);
            ++i;
        }
        if (value < 0x80) {
            bytes += static_cast<char>(value);
        } else if (value < 0x800) {
            bytes += static_cast<char>(0xC0U | (value >> 6U));
            bytes += static_cast<char>(0x80U | (value & 0x3FU));
        } else if (value < 0x10000) {
            bytes += static_cast<char>(0xE0U | (value >> 12U));
            bytes += static_cast<char>(0x80U | ((value >> 6U) & 0x3FU));
            bytes += static_cast<char>(0x80U | (value & 0x3FU));
        } else {
            bytes += static_cast<char>(0xF0U | (value >> 18U));
            bytes += static_cast<char>(0x80U | ((value >> 12U) & 0x3FU));
            bytes += static_cast<char>(0x80U | ((value >> 6U) & 0x3FU));
            bytes += static_cast<char>(0x80U | (value & 0x3FU));
        }
    }
    return bytes;
}

std::optional<std::u16string> utf16_from_utf8(std::string_view name) {
    std::u16string units;
    units.reserve(name.size());
    std::size_t i = 0;
    while (i < name.size()) {
        const auto lead = static_cast<unsigned char>(name[i]);
        // How many bytes follow the lead, and the least value that needs them
        // all: a longer form than a value needs is not UTF-8.
        std::size_t follow = 0;
        char32_t least = 0;
        char32_t value = lead;
        if (lead >= 0xC0 && lead <= 0xDF) {
            follow = 1;
            least = 0x80;
            value = lead & 0x1FU;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            least = 0x800;
            value = lead & 0x0FU;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            least = 0x10000;
            value = lead & 0x07U;
        } else if (lead >= 0x80) {
            return std::nullopt;
        }
        if (follow >= name.size() - i) {
            return std::nullopt;
        }
        for (std::size_t k = 1; k <= follow; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            if ((next & 0xC0U) != 0x80U) {
                return std::nullopt;
            }
            value = (value << 6U) | (next & 0x3FU);
        }
        if (value < least || value > 0x10FFFF) {
            return std::nullopt;
        }
        if (value >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10U));
            units += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FFU));
        } else {
            units += static_cast<char16_t>(value);
        }
        i += follow + 1;
    }
    return units;
}

LoadStatus read_map(MapStream& file, MapData& map) {
    std::array<unsigned char, VERSION_SIZE> version{};
    if (!read_field(file, version) || le32_at<0>(version) != MAP_VERSION) {
        return LoadStatus::bad_file;
    }
    file.skip(SKIPPED_HEADER_SIZE);
    if (!read_table(file, map.sectors, map.num_sectors) || !read_table(file, map.walls, map.num_walls)) {
        return LoadStatus::bad_file;
    }
    return LoadStatus::loaded;
}

LoadStatus open_and_read_map(const std::string& resolved_name, MapData& map) {
    const int fd = open_for_reading(resolved_name);
    if (fd < 0) {
        return LoadStatus::cannot_open;
    }
    FileMapStream file(fd);
    if (file.is_directory()) {
        return LoadStatus::cannot_open;
    }
    return read_map(file, map);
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

bool load_map(std::string_view typed_name, MapSource& maps, MapData& map, TextSink& out) {
    const std::string resolved = maps.resolve(typed_name);
    const LoadStatus status = maps.load(resolved, map);
    if (status == LoadStatus::loaded) {
        return true;
    }
    out.write(load_failure_message(status, resolved));
    return false;
}

}  // namespace tagfind
