// The platform's calls on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform.h"

namespace tagfind {

namespace {

// What read(2) or write(2) returned, as a Transfer: a count, or the failure's errno.
Transfer transferred(ssize_t result) {
    if (result < 0) {
        return {0, errno};
    }
    return {static_cast<std::size_t>(result), 0};
}

#ifdef PATH_MAX
constexpr std::size_t LONGEST_PATH = PATH_MAX;
#else
constexpr std::size_t LONGEST_PATH = 4096;
#endif

}  // namespace

// Standard input and output go through their descriptors rather than stdio:
// a stdio stream takes a non-blocking descriptor's "try again" for a failure
// that it cannot be told to wait out, and tells a failed write only at a
// later flush, where the sink must know at once; its buffer would only be
// copied through again besides.
Transfer SystemDescriptor::read(unsigned char* buffer, std::size_t capacity) {
    return transferred(::read(fd_, buffer, capacity));
}

Transfer SystemDescriptor::write(const char* bytes, std::size_t size) {
    return transferred(::write(fd_, bytes, size));
}

bool SystemDescriptor::wait(Readiness readiness) {
    pollfd ready{fd_, static_cast<short>(readiness == Readiness::readable ? POLLIN : POLLOUT), 0};
    for (;;) {
        const int count = ::poll(&ready, 1, -1);
        // Ready, hung up or failed: the next read or write tells which.
        if (count > 0) {
            return true;
        }
        if (count < 0 && errno != EINTR) {
            return false;
        }
    }
}

namespace platform {

void prepare_standard_streams() {}

int open_for_reading(const MapName& name) {
    // The name and its suffix joined in storage of their own, not on the
    // heap, so that no name, however long, needs memory that may not be
    // there: one that does not fit is longer than any path the system opens.
    static char path[LONGEST_PATH];
    const std::size_t size = name.typed.size() + name.suffix.size();
    if (size >= sizeof path) {
        return -1;
    }
    name.suffix.copy(path + name.typed.copy(path, name.typed.size()), name.suffix.size());
    path[size] = '\0';
    int fd = -1;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool is_directory(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

bool seek_forward(int fd, std::size_t count) {
    return ::lseek(fd, static_cast<off_t>(count), SEEK_CUR) >= 0;
}

void close(int fd) {
    static_cast<void>(::close(fd));
}

}  // namespace platform

}  // namespace tagfind
