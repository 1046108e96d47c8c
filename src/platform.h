// What the console tool needs of the system it runs on: reading and writing
// the process's descriptors, waiting on them, and map files opened by name.
// Declared once, defined for each platform in platform_posix.cpp and
// platform_windows.cpp, of which the build compiles one; the browser page
// compiles neither.
#ifndef TAGFIND_PLATFORM_H
#define TAGFIND_PLATFORM_H

#include <cstddef>

#include "console.h"
#include "map_file.h"

namespace tagfind {

// One of the process's descriptors, by number; it stays open. Reads and
// writes take the bytes as they are, but on Windows a write turns each line
// feed into CR LF, as the platform's text output does.
class SystemDescriptor final : public Descriptor {
public:
    explicit SystemDescriptor(int fd) : fd_(fd) {}
    Transfer read(unsigned char* buffer, std::size_t capacity) override;
    Transfer write(const char* bytes, std::size_t size) override;
    // Waits in poll(2); Windows has nothing to wait with, so there a call that
    // would wait is a failure.
    bool wait(Readiness readiness) override;

private:
    int fd_;
};

namespace platform {

// Readies the process's standard streams before their first use: on Windows
// standard input is read in binary mode, so that an answer is acted on as
// soon as it has arrived, whatever ends it.
void prepare_standard_streams();

// A descriptor reading the file `name` in binary mode, or -1 when it cannot
// be opened for any reason. The name is UTF-8.
int open_for_reading(const MapName& name);
bool is_directory(int fd);
// Moves `count` bytes forward; false where the file cannot seek, as a pipe cannot.
bool seek_forward(int fd, std::size_t count);
void close(int fd);

}  // namespace platform

}  // namespace tagfind

#endif
