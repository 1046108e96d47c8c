#include "console_tool.h"

#include "platform.h"

namespace tagfind {

namespace {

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
    ~FileMapStream() override { platform::close(fd_); }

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
        if (platform::seek_forward(fd_, count)) {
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

private:
    int fd_;
    SystemDescriptor descriptor_;
    DescriptorSource reader_;
};

// Every name of a run whose map name was lost cannot be opened.
class LostMapName final : public MapSource {
public:
    MapName resolve(std::string_view typed_name) const override { return {typed_name, {}}; }
    LoadResult load(const MapName& /*name*/, MapData& /*map*/) override { return {LoadStatus::cannot_open}; }
};

}  // namespace

LoadResult MapFiles::load(const MapName& name, MapData& map) {
    const int fd = platform::open_for_reading(name);
    if (fd < 0) {
        return {LoadStatus::cannot_open};
    }
    FileMapStream file(fd);
    if (platform::is_directory(fd)) {
        return {LoadStatus::cannot_open};
    }
    return read_map(file, map);
}

CharStream& standard_input() {
    static SystemDescriptor descriptor(0);
    static DescriptorSource source(descriptor);
    // Not on the heap: there the run aborts with bad_alloc under a 1.5 MiB address-space limit (time is the same).
    static CharStream::Buffer buffer;
    static CharStream stream(source, buffer);
    return stream;
}

TextSink& standard_output() {
    static SystemDescriptor descriptor(1);
    static DescriptorSink sink(descriptor);
    return sink;
}

int run_process(const CommandLine& line, bool name_lost) {
    platform::prepare_standard_streams();
    // The process's one map, in static storage, where it starts as zeros at no cost:
    // the bundled example runs in 0.82 ms so, in 1.24 ms with a map cleared on the stack.
    static MapData map;
    if (name_lost) {
        LostMapName lost;
        return run(line, lost, map, standard_input(), standard_output()).status;
    }
    MapFiles files;
    return run(line, files, map, standard_input(), standard_output()).status;
}

}  // namespace tagfind
